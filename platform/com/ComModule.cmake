# add_com_module(<target> [MODULE] [OUTPUT_NAME <name>] [RESOURCES <description>] SOURCES ...)
#
# An in-process server as clients and registrations know it: a shared library with no "lib"
# prefix (`Anagrid.so`), its resource table (`resources.txt` unless RESOURCES names another,
# see ComResources.cmake), and no exported symbol of ours but the entry points of com/export.h
# and the resource table: its own code is hidden, and so is the code of the static libraries
# linked into it, so that two modules carrying the same library never bind to each other's copy. MODULE makes a library
# that can only be loaded, never linked.
function(add_com_module target)
  cmake_parse_arguments(M "MODULE" "OUTPUT_NAME;RESOURCES" "SOURCES" ${ARGN})
  if(M_MODULE)
    add_library(${target} MODULE ${M_SOURCES})
  else()
    add_library(${target} SHARED ${M_SOURCES})
  endif()
  set_target_properties(${target} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(M_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${M_OUTPUT_NAME})
  endif()
  target_link_options(${target} PRIVATE "LINKER:--exclude-libs,ALL")
  if(NOT M_RESOURCES)
    set(M_RESOURCES resources.txt)
  endif()
  com_add_resources(${target} ${M_RESOURCES})
endfunction()
