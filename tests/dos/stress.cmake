# Stress programs (tests/system/stress_*.cpp): STRESREG, the register soak
# under a resident TAM-MIX; STRESMIX, a program that mixes DOS calls, slow
# disk calls, console waits and soaks while the hot key comes.
add_dos_program(stress_regs OUTPUT STRESREG
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stress_regs.cpp ${CMAKE_CURRENT_LIST_DIR}/stress_regs_soak.S
  OBJECTS dosrt)
add_dos_program(stress_mix OUTPUT STRESMIX
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stress_mix.cpp ${CMAKE_CURRENT_LIST_DIR}/stress_regs_soak.S
  OBJECTS dosrt)
