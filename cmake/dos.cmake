# Real-mode DOS programs built by the host g++ with -m16 in the tiny model:
# one 64 KiB segment, CS = DS = ES = SS, code at offset 100h.
set(DOS_OUT_DIR ${CMAKE_BINARY_DIR}/dos)
file(MAKE_DIRECTORY ${DOS_OUT_DIR})

set(DOS_CXX_FLAGS
  -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic
  -fno-asynchronous-unwind-tables -fno-stack-protector -nostdlib
  -fno-threadsafe-statics -fno-jump-tables
  -ffunction-sections -fdata-sections
  -mno-red-zone -mpreferred-stack-boundary=2 -freg-struct-return -mregparm=3 -malign-data=abi -fomit-frame-pointer -g
  ${TAM_WARNINGS})
set(DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/cmake/com.ld)

# Objects compiled for DOS. add_dos_objects(<name> <sources...>) makes an
# OBJECT library that DOS programs can link.
function(add_dos_objects name)
  add_library(${name} OBJECT ${ARGN})
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${DOS_CXX_FLAGS}> $<$<COMPILE_LANGUAGE:ASM>:-m16 -g>)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PUBLIC TAM_DOS=1)
  set_target_properties(${name} PROPERTIES TAM_DOS_TARGET ON)
endfunction()

# The objects of DOS object libraries; a library with the TAM_DOS_PARTS
# property (the runtime, dosrt) stands for its parts.
function(dos_objects_of out)
  set(objs)
  foreach(lib ${ARGN})
    get_target_property(parts ${lib} TAM_DOS_PARTS)
    if(NOT parts)
      set(parts ${lib})
    endif()
    foreach(part ${parts})
      list(APPEND objs $<TARGET_OBJECTS:${part}>)
    endforeach()
  endforeach()
  set(${out} ${objs} PARENT_SCOPE)
endfunction()

# add_dos_startup_library(<name> SOURCES <...> OBJECTS <object libs...>)
# A resident program's start-up code as a static library of its own: every
# section of it is renamed .transient.<name> once it is built, which the
# program's linker script gathers into the part given back on going resident
# (mixer/tam_mix.ld), whatever the objects' paths or names.
function(add_dos_startup_library name)
  cmake_parse_arguments(P "" "" "SOURCES;OBJECTS" ${ARGN})
  dos_objects_of(objs ${P_OBJECTS})
  add_library(${name} STATIC ${P_SOURCES} ${objs})
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${DOS_CXX_FLAGS}> $<$<COMPILE_LANGUAGE:ASM>:-m16 -g>)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE TAM_DOS=1)
  set_target_properties(${name} PROPERTIES TAM_DOS_TARGET ON)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND objcopy --prefix-alloc-sections=.transient $<TARGET_FILE:${name}>
    VERBATIM)
endfunction()

# add_dos_program(<target> <OUTPUT BASENAME> SOURCES <...> OBJECTS <object libs...>
#                 [STARTUP <start-up library>] [LINKER_SCRIPT <file>])
# Builds ${DOS_OUT_DIR}/<BASENAME>.elf and the flat <BASENAME>.COM beside it,
# laid out by cmake/com.ld unless another script is given.
function(add_dos_program target)
  cmake_parse_arguments(P "" "OUTPUT;LINKER_SCRIPT;STARTUP" "SOURCES;OBJECTS" ${ARGN})
  if(NOT P_LINKER_SCRIPT)
    set(P_LINKER_SCRIPT ${DOS_LINKER_SCRIPT})
  endif()
  dos_objects_of(objs ${P_OBJECTS})
  add_executable(${target} ${P_SOURCES} ${objs})
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${DOS_CXX_FLAGS}> $<$<COMPILE_LANGUAGE:ASM>:-m16 -g>)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE TAM_DOS=1)
  set_target_properties(${target} PROPERTIES
    TAM_DOS_TARGET ON
    OUTPUT_NAME ${P_OUTPUT}.elf SUFFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${DOS_OUT_DIR}
    LINK_DEPENDS ${P_LINKER_SCRIPT})
  # Link with ld directly: no host start files or libraries.
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
  target_link_options(${target} PRIVATE
    -m16 -nostdlib -nostartfiles -static -Wl,-m,elf_i386 -Wl,-T,${P_LINKER_SCRIPT}
    -Wl,--gc-sections -Wl,-Map,${DOS_OUT_DIR}/${P_OUTPUT}.map -Wl,--no-warn-rwx-segments -Wl,--build-id=none -Wl,-z,noexecstack)
  if(P_STARTUP)
    target_link_libraries(${target} PRIVATE ${P_STARTUP})
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND objcopy -O binary $<TARGET_FILE:${target}> ${DOS_OUT_DIR}/${P_OUTPUT}.COM
    BYPRODUCTS ${DOS_OUT_DIR}/${P_OUTPUT}.COM
    VERBATIM)
endfunction()
