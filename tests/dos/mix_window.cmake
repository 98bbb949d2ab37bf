# MIXWIN: TAM-MIX's pop-up window run straight from the DOS prompt, without
# the resident core, for trying the window on its own.
file(GLOB MIXWIN_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/mixer/screen/*.cpp
  ${CMAKE_SOURCE_DIR}/mixer/popup/*.cpp)
list(FILTER MIXWIN_SOURCES EXCLUDE REGEX "main_window_stub\\.cpp$")
add_dos_program(mix_window OUTPUT MIXWIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mix_window.cpp ${MIXWIN_SOURCES}
  OBJECTS dosrt)
