# add_com_module(<target> [MODULE] [OUTPUT_NAME <name>] [RESOURCES <description>] SOURCES ...)
#
# An in-process server as clients and registrations know it: a shared library with no "lib"
# prefix (`Anagrid.so`), its resource table (`resources.txt` unless RESOURCES names another,
# see ComResources.cmake), and no exported symbol of ours but the entry points of com/export.h
# and the resource table: its own code is hidden, and so is the code of the static libraries
# linked into it, so that two modules carrying the same library never bind to each other's copy. MODULE makes a library
# that can only be loaded, never linked.
#
# Every module made so is listed in the global property TESMOCAD_COM_MODULES, so that a test
# over all modules (the table of members that call clients) finds a new one by itself.
function(add_com_module target)
  cmake_parse_arguments(M "MODULE" "OUTPUT_NAME;RESOURCES" "SOURCES" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY TESMOCAD_COM_MODULES ${target})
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

# tesmocad_list_com_modules(<test target>)
#
# Writes built_modules.h into the test target's build folder, naming every module add_com_module made (as builtmodules::modules, each
# its target's name and its built file), and has <test target> build after them. Called
# deferred at the end of the top directory, once every module of the tree is declared.
function(tesmocad_list_com_modules test)
  get_target_property(folder ${test} BINARY_DIR)
  get_property(modules GLOBAL PROPERTY TESMOCAD_COM_MODULES)
  list(REMOVE_DUPLICATES modules)
  list(SORT modules)
  set(lines "")
  foreach(module ${modules})
    string(APPEND lines "    {\"${module}\", \"$<TARGET_FILE:${module}>\"},\n")
  endforeach()
  file(GENERATE OUTPUT ${folder}/built_modules.h CONTENT
"// Written by the build: every module add_com_module made, and its file.
#pragma once

namespace builtmodules
{
struct Module {
    const char* target;
    const char* file;
};
inline constexpr Module modules[] = {
${lines}};
} // namespace builtmodules
")
  add_dependencies(${test} ${modules})
endfunction()
