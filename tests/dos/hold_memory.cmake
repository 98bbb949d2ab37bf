# HOLDMEM, a resident program that keeps so much memory that the largest
# free block left is the number of paragraphs it is given: the programs'
# tests on a PC with little memory start it first.
add_dos_program(hold_memory OUTPUT HOLDMEM
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hold_memory.cpp OBJECTS dosrt)
