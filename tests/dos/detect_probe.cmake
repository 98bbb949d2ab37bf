# DETPROBE: the hardware detectors of TAM-SET, run from the command line.
add_dos_program(detect_probe OUTPUT DETPROBE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/detect_probe.cpp
          ${CMAKE_SOURCE_DIR}/setup/detect/dsp_fm.cpp
          ${CMAKE_SOURCE_DIR}/setup/detect/probe_port.cpp
          ${CMAKE_SOURCE_DIR}/setup/detect/probe_irq.cpp
          ${CMAKE_SOURCE_DIR}/setup/detect/probe_dma.cpp
  OBJECTS dosrt)
