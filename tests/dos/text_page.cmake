# TEXTPAGE, a program that shows another display page of a text mode and
# waits for a key, for the pop-up's tests over it.
add_dos_program(text_page OUTPUT TEXTPAGE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_page.cpp OBJECTS dosrt)
