# Plan printing: the 10,000-entity sheet at 1:100 printed to a PDF page, and its preview.
add_executable(plan_print_bench plan_print_bench.cpp)
target_link_libraries(plan_print_bench PRIVATE tesmocad_printing benchmark::benchmark)
target_compile_definitions(plan_print_bench PRIVATE
  GRVOCX_BLOCK_LIBRARY="${PROJECT_SOURCE_DIR}/data/Blocchi/Blocchi.dxf")
