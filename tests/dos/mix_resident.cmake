# Programs the resident core's system tests run beside TAM-MIX:
# MIXPROBE, an interrupted program that watches its own DOS context, makes
# disk and multiplex calls and reports what it got back; MIXHOOK, another
# resident program that takes over INT 08h after TAM-MIX.
add_dos_program(mix_probe OUTPUT MIXPROBE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mix_probe.cpp OBJECTS dosrt)
add_dos_program(mix_hook OUTPUT MIXHOOK
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mix_hook.cpp OBJECTS dosrt)
# KEYLAG, a resident INT 09h hook in front of TAM-MIX that reads port 60h
# and takes its time before passing a chosen byte on.
add_dos_program(key_lag OUTPUT KEYLAG
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/key_lag.cpp OBJECTS dosrt)
