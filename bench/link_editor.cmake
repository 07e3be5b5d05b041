# Link editor: 200 tables of 20 fields and 400 links on a full-HD surface: a repaint, the hit
# test of a click, automatic layout (with the repaints it causes), smart linking.
add_executable(link_editor_bench link_editor_bench.cpp qt_bench_main.h self_timed_pairs.h)
target_link_libraries(link_editor_bench PRIVATE anagrid_linkeditorcontrol anagrid_linkschemamodel SQLite::SQLite3
  benchmark::benchmark)
