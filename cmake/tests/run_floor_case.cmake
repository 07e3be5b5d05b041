# Configures the floors fixture for one CASE and checks what CMake generated; with BUILD, builds
# it too and checks what its objects read:
#   cmake -DFIXTURE=... -DBINARY=... -DCASE=... -DFLOORS_MODULE=... -DPYTHON=... -DCHECKS=...
#         -DCOMPILER=... -DPLATFORM=... [-DBUILD=ON] -P run_floor_case.cmake
# The compiler is detected once for every case: the first case to come configures the project
# COMPILER (which enables the fixture's languages) into PLATFORM, and each case starts from the
# platform files it wrote, as a second configure of a build folder does.
file(LOCK ${PLATFORM}.lock GUARD PROCESS TIMEOUT 600)
set(_detected ${PLATFORM}/CMakeFiles/${CMAKE_VERSION})
if(NOT EXISTS ${_detected}/CMakeCXXCompiler.cmake)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${COMPILER} -B ${PLATFORM} -G Ninja RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "The compiler was not detected")
  endif()
endif()
file(LOCK ${PLATFORM}.lock RELEASE)
if(NOT EXISTS ${BINARY}/CMakeCache.txt)
  file(COPY ${_detected}/ DESTINATION ${BINARY}/CMakeFiles/${CMAKE_VERSION} FILES_MATCHING PATTERN "*.cmake"
       PATTERN CompilerId* EXCLUDE)
  # Without this entry, configure takes the platform files for stale ones and detects again.
  file(WRITE ${BINARY}/CMakeCache.txt "CMAKE_PLATFORM_INFO_INITIALIZED:INTERNAL=1\n")
endif()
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
