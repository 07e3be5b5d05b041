# Web folders on a loopback WebDAV server: 100 MB downloaded and uploaded, a folder of 10,000
# documents listed, each beside libcurl doing the same in process (the floor) and the curl
# program, and a listing just under its cap; the memory the process grows by.
find_package(CURL REQUIRED)
add_executable(webdav_bench webdav_bench.cpp paired_timing.h)
target_link_libraries(webdav_bench PRIVATE cs webdav_test_server CURL::libcurl benchmark::benchmark)
