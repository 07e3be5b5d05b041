cmake_minimum_required(VERSION 3.25)
# Script mode: cmake -DIN=<description> -DOUT=<source> -P make_resources.cmake
# Writes the C++ source of a resource table (see ComResources.cmake for the format).
get_filename_component(folder ${IN} DIRECTORY)
file(STRINGS ${IN} lines ENCODING UTF-8)
set(arrays "")
set(rows "")
set(version_function "")
set(index 0)

function(_bytes hex result)
  string(REGEX REPLACE "([0-9a-fA-F][0-9a-fA-F])" "0x\\1," bytes "${hex}")
  set(${result} "${bytes}" PARENT_SCOPE)
endfunction()

foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  if(line MATCHES "^VERSION[ \t]+(.+)$")
    string(REGEX MATCHALL "[0-9]+" numbers "${CMAKE_MATCH_1}")
    set(packed 0)
    foreach(n IN LISTS numbers)
      math(EXPR packed "(${packed} << 8) | (${n} & 255)")
    endforeach()
    list(LENGTH numbers count)
    math(EXPR shift "8 * (4 - ${count})")
    math(EXPR packed "${packed} << ${shift}" OUTPUT_FORMAT HEXADECIMAL)
    set(version_function "extern \"C\" __attribute__((visibility(\"default\"))) uint32_t GetResDllVersion() { return ${packed}u; }\n")
    continue()
  endif()
  if(line MATCHES "^STRING[ \t]+([0-9]+)[ \t]+\"(.*)\"$")
    set(type STRING)
    set(key ${CMAKE_MATCH_1})
    set(text "${CMAKE_MATCH_2}")
    string(REPLACE "\\\\" "@TESMOCAD_BACKSLASH@" text "${text}")
    string(REPLACE "\\\"" "\"" text "${text}")
    string(REPLACE "\\n" "\n" text "${text}")
    string(REPLACE "@TESMOCAD_BACKSLASH@" "\\" text "${text}")
    string(HEX "${text}" hex)
  elseif(line MATCHES "^([A-Z_]+)[ \t]+([^ \t]+)[ \t]+(.+)$")
    set(type ${CMAKE_MATCH_1})
    set(key ${CMAKE_MATCH_2})
    file(READ ${folder}/${CMAKE_MATCH_3} hex HEX)
  else()
    message(FATAL_ERROR "${IN}: cannot read the line: ${line}")
  endif()
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  _bytes("${hex}" bytes)
  string(APPEND arrays "const unsigned char resource${index}[] = {${bytes}0x00};\n")
  if(key MATCHES "^[0-9]+$")
    string(APPEND rows "    {\"${type}\", ${key}u, nullptr, resource${index}, ${size}u},\n")
  else()
    string(APPEND rows "    {\"${type}\", 0u, \"${key}\", resource${index}, ${size}u},\n")
  endif()
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE ${OUT}.tmp "// Generated from ${IN}; do not edit.
#include \"com/resources.h\"

#include <cstdint>

namespace
{
${arrays}}

extern \"C\" __attribute__((visibility(\"default\"))) const com::ResourceEntry tesmocad_resource_table[] = {
${rows}    {nullptr, 0u, nullptr, nullptr, 0u},
};
${version_function}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
