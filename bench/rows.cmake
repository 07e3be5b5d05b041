# One room, unit or network row saved by its key in a table of 50,000 rows, beside the SQLite
# C API with prepared statements.
add_executable(rows_bench rows_bench.cpp paired_timing.h)
target_link_libraries(rows_bench PRIVATE dao SQLite::SQLite3 benchmark::benchmark)
target_compile_definitions(rows_bench PRIVATE
  TESMOCAD_PROJECTS_SCHEMA="${PROJECT_SOURCE_DIR}/data/sql/progetti/schema.sql")
