# Import project of 2 layers x 500 / 1,000 / 2,000 units into a database of 20 other projects.
# The source project folder is made by the import tests' own helper.
add_executable(import_bench import_bench.cpp qt_bench_main.h
  ${PROJECT_SOURCE_DIR}/tesmocad/core/import/tests/source_folder.h
  ${PROJECT_SOURCE_DIR}/tesmocad/core/import/tests/source_folder.cpp)
target_link_libraries(import_bench PRIVATE tesmocad_core tesmocad_drawing tesmocad_plan benchmark::benchmark)
target_compile_definitions(import_bench PRIVATE TESMOCAD_APP_DIR="${TESMOCAD_APP_DIR}")
add_dependencies(import_bench app_data)
