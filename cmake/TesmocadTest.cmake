# tesmocad_add_test(NAME name SOURCES ... LIBS ...)
# One GoogleTest program per folder; it links the shared test main, which owns the
# QApplication on the offscreen platform so that no test needs a display.
function(tesmocad_add_test)
  if(NOT TESMOCAD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  # Semicolons inside one ENVIRONMENT value must survive the discovery script.
  set(_env
    "QT_QPA_PLATFORM=offscreen"
    "TESMOCAD_APP_DIR=${TESMOCAD_DATA_DIR}"
    "ASAN_OPTIONS=detect_leaks=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/.ci/lsan.supp"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  string(REPLACE ";" "\\;" _env "${_env}")
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tesmocad_test_main GTest::gtest GTest::gmock)
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "${_env}"
    DISCOVERY_TIMEOUT 60)
endfunction()
