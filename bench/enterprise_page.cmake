# The repository page: a logon (the password's hash included), and the page opening a folder
# of 10,000 documents from a double-click to the browser's list filled; each beside its floor.
add_executable(enterprise_page_bench enterprise_page_bench.cpp qt_bench_main.h)
target_include_directories(enterprise_page_bench PRIVATE ${PROJECT_SOURCE_DIR}/clients/ui_controls/com/Vaultpick
  ${PROJECT_SOURCE_DIR}/platform/repository)
target_link_libraries(enterprise_page_bench PRIVATE repository_interfaces repository_store uilib tesmocom
  benchmark::benchmark Qt6::Widgets)
target_compile_definitions(enterprise_page_bench PRIVATE VAULTPICK_MODULE="$<TARGET_FILE:Vaultpick>"
  REPOSITORY_MODULE="$<TARGET_FILE:Repository>")
add_dependencies(enterprise_page_bench Vaultpick Repository)
