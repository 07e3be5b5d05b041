# The open and save dialog: opening on a folder of 10,000 files until its first screen is
# listed, the Web Folders view showing a folder of 10,000 documents of the loopback server
# (enumeration included), and the preview of a 1 MiB report.
add_executable(file_dialog_bench file_dialog_bench.cpp qt_bench_main.h)
target_link_libraries(file_dialog_bench PRIVATE cs cs_filedialog docsummary_testing webdav_test_server
  benchmark::benchmark Qt6::Widgets)
