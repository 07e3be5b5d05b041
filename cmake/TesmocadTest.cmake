# What the address sanitizer is told in every test run. Leaks are checked at exit. The sanitizer's
# own bookkeeping of dynamic TLS (`__tls_get_addr`) is off: it guesses a block's bounds from a
# header older C libraries put before it, and on this one it sometimes reads a bogus range and its
# leak tracer crashes at exit after every case passed (seen with modules that have thread-local
# data loaded many times over). Dynamic TLS blocks are heap blocks the C library's own tables point
# to, so what they hold is still scanned for leaks.
set(TESMOCAD_ASAN_OPTIONS "detect_leaks=1:intercept_tls_get_addr=0")

# A build may leave out the test programs of the lower floors: -DTESMOCAD_TESTS_ABOVE_FLOOR=2
# builds and runs only those of floors 3 and up. The test command sets it for the whole tree
# after it has built and run floors 1-2 in a tree of their own.
set(TESMOCAD_TESTS_ABOVE_FLOOR "" CACHE STRING
  "Build and run only the test programs of floors above this one (empty: every floor)")

# Whether the test programs of the folder being configured are wanted (see above).
function(tesmocad_tests_wanted out)
  set(${out} ON PARENT_SCOPE)
  if(NOT TESMOCAD_TESTS_ABOVE_FLOOR STREQUAL "")
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" _top "${_rel}")
    get_property(_floor GLOBAL PROPERTY TESMOCAD_FLOOR_OF_${_top})
    if(NOT _floor STREQUAL "" AND NOT _floor GREATER TESMOCAD_TESTS_ABOVE_FLOOR)
      set(${out} OFF PARENT_SCOPE)
    endif()
  endif()
endfunction()

# tesmocad_add_test(NAME name SOURCES ... LIBS ...)
# One GoogleTest program per folder, run by CTest as one test; it links the shared test main,
# which owns the QApplication on the offscreen platform so that no test needs a display.
function(tesmocad_add_test)
  if(NOT TESMOCAD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  # A program of a floor whose tests were already run elsewhere is declared, so that its folder's
  # further settings still apply, but neither built nor run.
  tesmocad_tests_wanted(_wanted)
  if(_wanted)
    add_executable(${T_NAME} ${T_SOURCES})
  else()
    add_executable(${T_NAME} EXCLUDE_FROM_ALL ${T_SOURCES})
  endif()
  set(_env
    "QT_QPA_PLATFORM=offscreen"
    "ASAN_OPTIONS=${TESMOCAD_ASAN_OPTIONS}"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/.ci/lsan.supp"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    # Properties run over the same generated input every time, so that a failure repeats;
    # run the program by hand with another RC_PARAMS seed to explore further.
    "RC_PARAMS=seed=20261214")
  # The data folders are made on the data's floor: only tests on that floor or above are handed
  # them (TESMOCAD_APP_DIR, and the same folder built in for a run by hand), so that a lower
  # floor's test never reads what a higher floor makes.
  _tesmocad_floor_of(${T_NAME} _floor)
  get_property(_data_floor GLOBAL PROPERTY TESMOCAD_FLOOR_OF_data)
  if(NOT _floor STREQUAL "" AND NOT _data_floor STREQUAL "" AND NOT _floor LESS _data_floor)
    list(APPEND _env "TESMOCAD_APP_DIR=${TESMOCAD_DATA_DIR}")
    target_compile_definitions(${T_NAME} PRIVATE TESMOCAD_TEST_APP_DIR="${TESMOCAD_DATA_DIR}")
  endif()
  # held_locks counts the locks each thread holds (platform/com/tests/held_locks.h).
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tesmocad_test_main GTest::gtest GTest::gmock
    rapidcheck rapidcheck_gtest held_locks)
  # One CTest entry per program: every test program runs its cases in one process. Starting a
  # sanitized Qt program per case cost more than the cases themselves; the program's own output
  # names the case that failed.
  if(NOT _wanted)
    return()
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    ENVIRONMENT "${_env}"
    TIMEOUT 1500)
endfunction()
