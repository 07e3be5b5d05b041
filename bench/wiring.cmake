# Wiring diagram: the window on a layer of 2,000 units and 300 networks, from the database to
# the first paint.
add_executable(wiring_bench wiring_bench.cpp)
target_link_libraries(wiring_bench PRIVATE tesmocad_wiring tesmocad_core tesmocad_drawing tesmocad_plan
  benchmark::benchmark)
target_compile_definitions(wiring_bench PRIVATE TESMOCAD_APP_DIR="${TESMOCAD_APP_DIR}")
add_dependencies(wiring_bench app_data)
