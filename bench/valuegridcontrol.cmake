# The value-grid control hosted offscreen over the grid control: a 1,000,000 x 20 SQLite query
# (first screen, Page Down with the batch reads, Ctrl+End and Ctrl+A, Ctrl+C beside the C API
# floor), a placeholder grid of 1,000,000 x 10 (put, scroll steps, Ctrl+End) and Ctrl+C of
# 50,000 x 20.
add_executable(valuegridcontrol_bench valuegridcontrol_bench.cpp paired_timing.h qt_bench_main.h sqlite_rows_fixture.h)
target_link_libraries(valuegridcontrol_bench PRIVATE anagrid_valuegridcontrol valuegridimpl anagrid_valuegrids
  SQLite::SQLite3 benchmark::benchmark)
target_include_directories(valuegridcontrol_bench PRIVATE ${PROJECT_SOURCE_DIR}/platform/dao/sqliterowset)
target_compile_definitions(valuegridcontrol_bench PRIVATE SQLITE_ROWSET_MODULE="$<TARGET_FILE:SQLiteRowset>"
  ANAGRID_MODULE="$<TARGET_FILE:Anagrid>" DATADEF_MODULE="$<TARGET_FILE:DataDefModel>")
add_dependencies(valuegridcontrol_bench SQLiteRowset Anagrid DataDefModel)
