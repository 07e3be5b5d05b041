# Web folders on a loopback WebDAV server: 100 MB downloaded and uploaded beside curl on the
# same file, the memory the process grows by, and a folder of 10,000 documents listed beside
# curl fetching the same PROPFIND.
add_executable(webdav_bench webdav_bench.cpp paired_timing.h)
target_link_libraries(webdav_bench PRIVATE cs webdav_test_server benchmark::benchmark)
