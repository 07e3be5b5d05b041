# Module resources made at build time from a small description, one line each:
#   STRING <id> "<text>"          a string-table entry (UTF-8; \" \\ and \n escapes)
#   <TYPE> <id-or-name> <file>     a file's bytes, e.g. REGISTRY 101 anagrid.rgs
#   VERSION <a>, <b>, <c>, <d>     satellites only: the value GetResDllVersion returns
# Lines starting with # are comments. File names are relative to the description.
# Functions are global but variables are not: the paths come from this file's own folder.
macro(_com_resource_paths)
  set(COM_RESOURCE_SCRIPT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/make_resources.cmake)
  set(COM_INCLUDE_DIR ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/..)
endmacro()

function(_com_resource_source description output)
  _com_resource_paths()
  get_filename_component(desc ${description} ABSOLUTE)
  get_filename_component(folder ${desc} DIRECTORY)
  set(depends ${desc} ${COM_RESOURCE_SCRIPT})
  file(STRINGS ${desc} lines ENCODING UTF-8)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*([A-Z_]+)[ \t]+([^ \t]+)[ \t]+([^\" \t][^ \t]*)[ \t]*$" AND NOT CMAKE_MATCH_1 STREQUAL "STRING"
       AND NOT CMAKE_MATCH_1 STREQUAL "VERSION")
      list(APPEND depends ${folder}/${CMAKE_MATCH_3})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DIN=${desc} -DOUT=${output} -P ${COM_RESOURCE_SCRIPT}
    DEPENDS ${depends}
    COMMENT "Resources of ${description}")
endfunction()

# Adds the resource table described by `description` to `target`.
function(com_add_resources target description)
  _com_resource_paths()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  _com_resource_source(${description} ${output})
  target_sources(${target} PRIVATE ${output})
  target_include_directories(${target} PRIVATE ${COM_INCLUDE_DIR})
endfunction()

# A satellite language library: resources only, named <file_name>.so in <folder>.
function(com_add_satellite target file_name folder description)
  _com_resource_paths()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  _com_resource_source(${description} ${output})
  add_library(${target} MODULE ${output})
  target_include_directories(${target} PRIVATE ${COM_INCLUDE_DIR})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${file_name}
    LIBRARY_OUTPUT_DIRECTORY ${folder} CXX_VISIBILITY_PRESET hidden)
endfunction()
