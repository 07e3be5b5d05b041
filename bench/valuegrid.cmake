# Value grids: 250,000 rows of 20 columns from SQLite read through the value grid over the
# SQLite rowset, beside a loop of the SQLite C API reading the same rows into VARIANTs.
add_executable(valuegrid_bench valuegrid_bench.cpp paired_timing.h sqlite_rows_fixture.h)
target_link_libraries(valuegrid_bench PRIVATE valuegridimpl SQLite::SQLite3 benchmark::benchmark)
target_include_directories(valuegrid_bench PRIVATE ${PROJECT_SOURCE_DIR}/platform/dao/sqliterowset)
target_compile_definitions(valuegrid_bench PRIVATE SQLITE_ROWSET_MODULE="$<TARGET_FILE:SQLiteRowset>")
add_dependencies(valuegrid_bench SQLiteRowset)
