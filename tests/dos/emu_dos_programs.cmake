# Small programs the emulator's DOS tests run (tests/system/emu_dos_*.cpp):
# EMUTSR, a resident program that hooks INT 08h and INT 2Fh and removes
# itself by the terminate-address route; EMUWAIT, waiting in a console read;
# EMUDISK, a file write that goes through a (slow) disk; EMUFIND, a
# directory search with a resident program's own search in between; EMUCRIT,
# a critical-error handler that answers as the user says; EMUWATCH, a
# resident program that notes the file calls going by on INT 21h.
foreach(prog tsr wait disk find crit watch)
  string(TOUPPER ${prog} up)
  add_dos_program(dosprog_${prog} OUTPUT EMU${up}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/emu_dos_${prog}.cpp OBJECTS dosrt)
endforeach()
