# The report repository's store: 100,000 objects found by CUID and by name in a folder, a
# folder of 10,000 documents listed (through the info store's Query, as a client asks), and
# 100 MB stored and fetched beside a plain file copy.
add_executable(repository_bench repository_bench.cpp paired_timing.h)
target_link_libraries(repository_bench PRIVATE repository_server repository_store benchmark::benchmark)
