# The value-grid control hosted offscreen over the grid control: a 1,000,000 x 20 SQLite query
# (first screen, Page Down with the batch reads, Ctrl+End and Ctrl+A, Ctrl+C), a placeholder
# grid of 1,000,000 x 10 (put, scroll steps, Ctrl+End) and Ctrl+C of 50,000 x 20, each beside a
# plain QTableView over the same values or the C API reading the same rows.
add_executable(valuegridcontrol_bench valuegridcontrol_bench.cpp paired_timing.h qt_bench_main.h sqlite_rows_fixture.h
  value_grid_floor.h)
target_link_libraries(valuegridcontrol_bench PRIVATE anagrid_valuegridcontrol valuegridimpl anagrid_valuegrids
  SQLite::SQLite3 benchmark::benchmark)
target_include_directories(valuegridcontrol_bench PRIVATE ${PROJECT_SOURCE_DIR}/platform/dao/sqliterowset)
target_compile_definitions(valuegridcontrol_bench PRIVATE SQLITE_ROWSET_MODULE="$<TARGET_FILE:SQLiteRowset>"
  ANAGRID_MODULE="$<TARGET_FILE:Anagrid>" DATADEF_MODULE="$<TARGET_FILE:DataDefModel>")
add_dependencies(valuegridcontrol_bench SQLiteRowset Anagrid DataDefModel)
