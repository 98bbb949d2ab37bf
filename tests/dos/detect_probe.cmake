# DETPROBE: the hardware detectors of TAM-SET, run from the command line.
file(GLOB DETECT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/setup/detect/*.cpp)
add_dos_program(detect_probe OUTPUT DETPROBE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/detect_probe.cpp ${DETECT_SOURCES}
  OBJECTS dosrt)
