# Configures the include names fixture for one CASE and lists the includes its sources name
# other than from its root:
#   cmake -DFIXTURE=... -DBINARY=... -DCASE=... -DPYTHON=... -DSCRIPT=... -P run_include_names_case.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${BINARY} -G Ninja -DCASE=${CASE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The fixture did not configure")
endif()
execute_process(COMMAND ${PYTHON} ${SCRIPT} --source ${FIXTURE} --build ${BINARY} --root . RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The include names check failed")
endif()
