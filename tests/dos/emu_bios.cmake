# EMUKEYS: keys read through INT 16h behind a keyboard hook that chains to
# the BIOS (tests/system/emu_bios_keys_program.cpp).
add_dos_program(dosprog_keys OUTPUT EMUKEYS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/emu_bios_keys.cpp OBJECTS dosrt)
