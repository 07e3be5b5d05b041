# A plan of 2,000 units over a background DXF of 30 MB (BACKGROUND_MB for others): opening it
# beside one parse of the file, a zoomed repaint, a redraw in the plan's view.
add_executable(background_bench background_bench.cpp plan_sheet.h paired_timing.h qt_bench_main.h)
target_link_libraries(background_bench PRIVATE grvocx_view Qt6::Widgets benchmark::benchmark)
target_compile_definitions(background_bench PRIVATE
  GRVOCX_BLOCK_LIBRARY="${PROJECT_SOURCE_DIR}/data/Blocchi/Blocchi.dxf")
