# The floors of the source tree: a target may use targets of its own floor or lower ones,
# never a higher one, so that each layer can be built, tested and understood without those
# above it. tesmocad_set_floors(folder floor ...) names the top-level folders and their floors;
# tesmocad_check_floors() fails configure when a target lies in a folder the table does not
# name, and asks CMake for the code model that cmake/check_floors.py reads: what each target,
# command and test of the generated build links, runs and reads, however it was written.
# cmake/check_include_floors.py checks what the compiler read for each object.

function(tesmocad_set_floors)
  set(_pairs ${ARGN})
  set_property(GLOBAL PROPERTY TESMOCAD_FLOOR_FOLDERS "")
  while(_pairs)
    list(POP_FRONT _pairs _folder _floor)
    set_property(GLOBAL APPEND PROPERTY TESMOCAD_FLOOR_FOLDERS ${_folder})
    set_property(GLOBAL PROPERTY TESMOCAD_FLOOR_OF_${_folder} ${_floor})
  endwhile()
endfunction()

# Whether the top-level folder `folder` is added to a build that stops at floor `top`
# (an empty `top` adds every floor). A folder missing from the table is added, so that the
# check below names it.
function(tesmocad_floor_wanted folder top out)
  get_property(_floor GLOBAL PROPERTY TESMOCAD_FLOOR_OF_${folder})
  if(top STREQUAL "" OR _floor STREQUAL "" OR NOT _floor GREATER top)
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

# The floor of the folder a target was declared in, or "" when its folder has no floor.
function(_tesmocad_floor_of target out)
  get_target_property(_dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_dir})
  string(REGEX REPLACE "/.*" "" _top "${_rel}")
  set(_floor "")
  if(NOT _top STREQUAL "")
    get_property(_floor GLOBAL PROPERTY TESMOCAD_FLOOR_OF_${_top})
  endif()
  set(${out} "${_floor}" PARENT_SCOPE)
  set(${out}_folder "${_top}" PARENT_SCOPE)
endfunction()

function(_tesmocad_targets_below dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    _tesmocad_targets_below(${_sub} _below)
    list(APPEND _targets ${_below})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# The arguments of check_floors.py and check_include_floors.py: FOLDER=FLOOR for each folder.
function(tesmocad_floor_arguments out)
  get_property(_folders GLOBAL PROPERTY TESMOCAD_FLOOR_FOLDERS)
  set(_pairs "")
  foreach(_folder IN LISTS _folders)
    get_property(_floor GLOBAL PROPERTY TESMOCAD_FLOOR_OF_${_folder})
    list(APPEND _pairs ${_folder}=${_floor})
  endforeach()
  set(${out} ${_pairs} PARENT_SCOPE)
endfunction()

function(tesmocad_check_floors)
  _tesmocad_targets_below(${PROJECT_SOURCE_DIR} _targets)
  set(_unfloored "")
  foreach(_target IN LISTS _targets)
    _tesmocad_floor_of(${_target} _floor)
    if(_floor STREQUAL "")
      string(APPEND _unfloored "\n  ${_target} (in ${_floor_folder}/)")
    endif()
  endforeach()
  if(_unfloored)
    message(FATAL_ERROR "A target is declared in a folder that has no floor (name the folder in "
                        "tesmocad_set_floors):${_unfloored}")
  endif()
  # CMake reads the queries when configure starts and answers them once it has generated the
  # build: a new build folder gets its code model from its second configure, or from its first
  # when the query is written before it (scripts/test does).
  file(WRITE ${CMAKE_BINARY_DIR}/.cmake/api/v1/query/codemodel-v2 "")
endfunction()
