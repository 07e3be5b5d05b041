# Grid engine of Anagrid: repaints of a 1920 x 1080 view of 100,000 x 20 cells beside the
# QPainter floor and a QTableView, layout and shape changes, scrolling and hit-testing, each
# beside its floor (the same rows kept the plainest way).
add_executable(grid_bench grid_bench.cpp painter_floor.h paired_timing.h plain_grid_floor.h)
target_link_libraries(grid_bench PRIVATE anagrid_gridengine Qt6::Widgets benchmark::benchmark)
