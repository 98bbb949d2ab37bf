# cmake -DIN=<assembly text> -DOUT=<include file> -P asm_offsets.cmake
# Turns the "->NAME value" lines the compiler wrote for runtime/asm_offsets.cpp
# into assembler symbols (.set), in upper case, for the .S files to include.
file(STRINGS ${IN} lines REGEX "->[A-Za-z0-9_]+ -?[0-9]+")
set(text "/* Made by the build from runtime/asm_offsets.cpp: do not edit. */\n")
set(count 0)
foreach(line IN LISTS lines)
  string(REGEX MATCH "->([A-Za-z0-9_]+) (-?[0-9]+)" _ "${line}")
  string(TOUPPER "${CMAKE_MATCH_1}" name)
  string(APPEND text "        .set    ${name}, ${CMAKE_MATCH_2}\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no offsets found in ${IN}")
endif()
file(WRITE ${OUT} "${text}")
