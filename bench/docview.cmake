# Document view: one panning tick with its mark repainted on a 1920 x 1080 view, beside the
# view's own repaint (the application's drawing).
add_executable(docview_bench docview_bench.cpp qt_bench_main.h paired_timing.h)
target_link_libraries(docview_bench PRIVATE cs_docview benchmark::benchmark)
target_include_directories(docview_bench PRIVATE ${PROJECT_SOURCE_DIR}/libs/cpp/cs/docview/tests)
