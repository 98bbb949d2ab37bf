# SETSCR: TAM-SET's screens and its AUTOEXEC.BAT update, run from the command
# line until the setup dialogue drives them.
add_dos_program(set_screens OUTPUT SETSCR
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/set_screens.cpp
          ${CMAKE_SOURCE_DIR}/setup/flow/screens.cpp
          ${CMAKE_SOURCE_DIR}/setup/flow/record_settings.cpp
          ${CMAKE_SOURCE_DIR}/setup/startup_file/autoexec.cpp
          ${CMAKE_SOURCE_DIR}/setup/startup_file/dos_file.cpp
          ${CMAKE_SOURCE_DIR}/setup/startup_file/env_line.cpp
          ${CMAKE_SOURCE_DIR}/setup/startup_file/later_setting.cpp
          ${CMAKE_SOURCE_DIR}/setup/startup_file/save_names.cpp
          ${CMAKE_SOURCE_DIR}/setup/startup_file/shown_line.cpp
          ${CMAKE_SOURCE_DIR}/setup/startup_file/pattern.cpp
          ${CMAKE_SOURCE_DIR}/setup/startup_file/text_buffer.cpp
          ${CMAKE_SOURCE_DIR}/setup/startup_file/text_mode.cpp
  OBJECTS dosrt)

# FARBLK: the runtime's far blocks (TAM-SET's start-up text) on DOS.
add_dos_program(set_far_block OUTPUT FARBLK
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/set_far_block.cpp OBJECTS dosrt)
