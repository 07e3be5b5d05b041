# Grid window: a mouse move over a 1,000,000-row grid (hit tests and cursor), one auto-scroll
# step of a selection drag (scroll, selection, repaint), one column-resize drag step with its
# bar painted.
add_executable(gridwindow_bench gridwindow_bench.cpp qt_bench_main.h)
target_link_libraries(gridwindow_bench PRIVATE anagrid_gridwindow benchmark::benchmark)
