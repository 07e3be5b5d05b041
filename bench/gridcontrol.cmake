# Grid control: a new grid's 100,000 x 20 SetCellValue calls by vtable and by Invoke; deferred
# cells read and fitted, each asked of the client inside the guard of the control's call outs,
# and a scroll to a new full-HD screen of a 100,000-row control whose cells are all deferred,
# from a value model that answers at once, each beside the same with no guard nor paint ahead
# and beside a QTableView.
add_executable(gridcontrol_bench gridcontrol_bench.cpp qt_bench_main.h self_timed_pairs.h two_floors_timing.h)
target_link_libraries(gridcontrol_bench PRIVATE anagrid_gridcontrol benchmark::benchmark)
