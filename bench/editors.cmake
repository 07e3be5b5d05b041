# Anagrid's editors: 10,000 browse values of a field-range model put into a value box's
# drop-down list as it opens; an item editor of 1,000 items rebuilt and its selection asked
# and set.
add_executable(editors_bench editors_bench.cpp qt_bench_main.h)
target_link_libraries(editors_bench PRIVATE anagrid_editors uilib Qt6::Widgets benchmark::benchmark)
target_compile_definitions(editors_bench PRIVATE ANAGRID_MODULE="$<TARGET_FILE:Anagrid>")
add_dependencies(editors_bench Anagrid)
