# A plan sheet of 10k/100k/1M drawing records: loading it in a fresh process, closing the plan.
add_executable(sheet_bench sheet_bench.cpp layer_bench_fixture.h paired_timing.h)
target_link_libraries(sheet_bench PRIVATE tesmocad_plan_window tesmocad_core benchmark::benchmark)
target_compile_definitions(sheet_bench PRIVATE TESMOCAD_APP_DIR="${TESMOCAD_APP_DIR}")
add_dependencies(sheet_bench app_data)
