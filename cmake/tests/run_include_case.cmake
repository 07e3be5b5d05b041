# Builds the floors fixture with Ninja for one CASE, then checks what its objects read:
#   cmake -DFIXTURE=... -DBINARY=... -DCASE=... -DFLOORS_MODULE=... -DCHECKER=... -DPYTHON=... -P
execute_process(COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${BINARY} -G Ninja -DCASE=${CASE}
                        -DFLOORS_MODULE=${FLOORS_MODULE} RESULT_VARIABLE failed)
if(NOT failed)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} RESULT_VARIABLE failed)
endif()
if(failed)
  message(FATAL_ERROR "The fixture did not build")
endif()
execute_process(COMMAND ${PYTHON} ${CHECKER} --source ${FIXTURE} --build ${BINARY} low=1 high=2
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The include check failed")
endif()
