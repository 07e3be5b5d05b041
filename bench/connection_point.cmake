# A connection point: advising and unadvising one sink among 100,000 others, beside the same on
# an empty point.
add_executable(connection_point_bench connection_point_bench.cpp paired_timing.h)
target_link_libraries(connection_point_bench PRIVATE tesmocom benchmark::benchmark)
