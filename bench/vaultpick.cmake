# Vaultpick's support library: a new error object and setting the thread's error with the
# log off, and a wildcard match of 200 characters against 20 stars; each beside its floor.
add_executable(vaultpick_bench vaultpick_bench.cpp)
target_link_libraries(vaultpick_bench PRIVATE cs benchmark::benchmark)
