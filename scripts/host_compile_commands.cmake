# Writes OUT, a compile_commands.json holding only the host entries of IN
# (those without -m16): the DOS objects are compiled for 16-bit real mode
# and are not for the host's analysis tools.
#   cmake -DIN=build/compile_commands.json -DOUT=dir/compile_commands.json -P this
file(READ "${IN}" db)
string(JSON count LENGTH "${db}")
set(out "[")
set(sep "")
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last})
  string(JSON entry GET "${db}" ${i})
  string(JSON command ERROR_VARIABLE no_command GET "${entry}" command)
  if(no_command)
    string(JSON command GET "${entry}" arguments)
  endif()
  if(NOT command MATCHES "-m16")
    string(APPEND out "${sep}\n${entry}")
    set(sep ",")
  endif()
endforeach()
string(APPEND out "\n]\n")
file(WRITE "${OUT}" "${out}")
