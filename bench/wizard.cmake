# Plant wizard: a centralised plant of 2,000 units (a super master and 1,999 fan coils) in 10
# zones created with scripted dialogs on a new layer, and saved.
add_executable(wizard_bench wizard_bench.cpp)
target_link_libraries(wizard_bench PRIVATE tesmocad_core tesmocad_drawing tesmocad_plan benchmark::benchmark)
target_compile_definitions(wizard_bench PRIVATE TESMOCAD_APP_DIR="${TESMOCAD_APP_DIR}")
add_dependencies(wizard_bench app_data)
