# The paired timing checked on a program that allocates three times its floor's memory: the
# printed ratio must match each side timed alone in a process of its own, within 5%.
add_executable(paired_timing_check paired_timing_check.cpp paired_timing.h)
target_link_libraries(paired_timing_check PRIVATE benchmark::benchmark)
