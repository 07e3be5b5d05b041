# A user's file saved through the one writer into a folder of 100,000 other files beside the
# same save into an empty folder and the plain write of the same bytes.
add_executable(user_file_bench user_file_bench.cpp paired_timing.h bench_folder.h)
target_link_libraries(user_file_bench PRIVATE user_file benchmark::benchmark)
