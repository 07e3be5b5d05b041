# Plan window: opening the 2,000-unit layer up to its first paint, one click with its redraw;
# opening layers of drawn rooms up to their first paint.
add_executable(plan_window_bench plan_window_bench.cpp layer_bench_fixture.h drawn_rooms_floor.h)
target_link_libraries(plan_window_bench PRIVATE tesmocad_plan_window tesmocad_core benchmark::benchmark)
target_compile_definitions(plan_window_bench PRIVATE TESMOCAD_APP_DIR="${TESMOCAD_APP_DIR}")
add_dependencies(plan_window_bench app_data)
