# Web folders on a loopback WebDAV server: 100 MB downloaded and uploaded, a folder of 10,000
# documents listed, each beside libcurl doing the same in process (the floor; a listing read
# into entries by libxml2) and the curl program, and a listing just under its cap; the memory
# the process grows by.
find_package(CURL REQUIRED)
find_package(LibXml2 REQUIRED)
add_executable(webdav_bench webdav_bench.cpp paired_timing.h webdav_listing_floor.h)
target_link_libraries(webdav_bench PRIVATE cs webdav_test_server CURL::libcurl LibXml2::LibXml2 benchmark::benchmark)
