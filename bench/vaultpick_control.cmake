# The file dialog control: Open with ten client pages on a folder of 10,000 files, from the
# call until the dialog is shown with its places and pages and its first screen listed.
set(VAULTPICK_TESTS ${PROJECT_SOURCE_DIR}/clients/ui_controls/com/Vaultpick/tests)
add_executable(vaultpick_control_bench vaultpick_control_bench.cpp qt_bench_main.h ${VAULTPICK_TESTS}/vaultpick_pages.cpp)
target_include_directories(vaultpick_control_bench PRIVATE ${VAULTPICK_TESTS}/..
  ${PROJECT_SOURCE_DIR}/clients/repository)
target_link_libraries(vaultpick_control_bench PRIVATE tesmocom uilib repository_interfaces benchmark::benchmark
  Qt6::Widgets)
target_compile_definitions(vaultpick_control_bench PRIVATE VAULTPICK_MODULE="$<TARGET_FILE:Vaultpick>")
add_dependencies(vaultpick_control_bench Vaultpick)
