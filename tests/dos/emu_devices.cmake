# Programs the emulator's device tests run: CARDTEST (the sound card's
# chips and the DMA controller, directly), MOUSETST (the mouse driver) and
# GFXDEMO (a graphics mode with a picture, waiting for keys).
add_dos_program(card_test OUTPUT CARDTEST
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/card_test.cpp OBJECTS dosrt)
add_dos_program(gfx_demo OUTPUT GFXDEMO
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_demo.cpp OBJECTS dosrt)
add_dos_program(mouse_test OUTPUT MOUSETST
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mouse_test.cpp OBJECTS dosrt)
# FONTROWS (a text font loaded through the video BIOS: 28, 50 or 25 rows).
add_dos_program(font_rows OUTPUT FONTROWS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_rows.cpp OBJECTS dosrt)
