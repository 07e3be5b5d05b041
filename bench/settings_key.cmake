# Anagrid's settings key holding 10,000 and 100,000 keys in chains 84 levels deep: built, saved
# to XML and loaded back, beside plain nodes and libxml2 doing the same; time and memory.
find_package(LibXml2 REQUIRED)
add_executable(settings_key_bench settings_key_bench.cpp paired_timing.h self_timed_pairs.h heap_in_use.h)
target_link_libraries(settings_key_bench PRIVATE ruzo_zedu tesmocom LibXml2::LibXml2 benchmark::benchmark)
target_compile_definitions(settings_key_bench PRIVATE ANAGRID_MODULE="$<TARGET_FILE:Anagrid>")
add_dependencies(settings_key_bench Anagrid)
