# Configures the floors fixture for one CASE and checks what CMake generated; with BUILD, builds
# it too and checks what its objects read:
#   cmake -DFIXTURE=... -DBINARY=... -DCASE=... -DFLOORS_MODULE=... -DPYTHON=... -DCHECKS=...
#         [-DBUILD=ON] -P run_floor_case.cmake
# The code model is asked for before the first configure, as scripts/test does.
file(MAKE_DIRECTORY ${BINARY}/.cmake/api/v1/query)
file(TOUCH ${BINARY}/.cmake/api/v1/query/codemodel-v2)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${BINARY} -G Ninja -DCASE=${CASE}
                        -DFLOORS_MODULE=${FLOORS_MODULE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The fixture did not configure")
endif()
execute_process(COMMAND ${PYTHON} ${CHECKS}/check_floors.py --source ${FIXTURE} --build ${BINARY} low=1 high=2
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The check of what CMake generated failed")
endif()
if(BUILD)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "The fixture did not build")
  endif()
  execute_process(COMMAND ${PYTHON} ${CHECKS}/check_include_floors.py --source ${FIXTURE} --build ${BINARY}
                          low=1 high=2 RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "The include check failed")
  endif()
endif()
