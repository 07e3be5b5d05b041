# The open and save dialog: opening on a folder of 10,000 files until its first screen is
# listed, the Web Folders view showing a folder of 10,000 documents of the loopback server
# (enumeration included) beside libcurl and libxml2 into a QTreeWidget, and the preview of a
# 1 MiB report beside its summary's bytes read and its picture drawn by QPainter.
find_package(CURL REQUIRED)
find_package(LibXml2 REQUIRED)
add_executable(file_dialog_bench file_dialog_bench.cpp qt_bench_main.h painter_floor.h webdav_listing_floor.h)
target_link_libraries(file_dialog_bench PRIVATE cs cs_filedialog docsummary_testing webdav_test_server
  CURL::libcurl LibXml2::LibXml2 benchmark::benchmark Qt6::Widgets)
