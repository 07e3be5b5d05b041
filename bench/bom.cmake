# Printed bill of materials: the report tables and the report to PDF for a 2,000-unit layer.
add_executable(bom_bench bom_bench.cpp layer_bench_fixture.h)
target_link_libraries(bom_bench PRIVATE tesmocad_bom tesmocad_core tesmocad_drawing tesmocad_plan report
                      benchmark::benchmark)
target_compile_definitions(bom_bench PRIVATE TESMOCAD_APP_DIR="${TESMOCAD_APP_DIR}")
add_dependencies(bom_bench app_data)
