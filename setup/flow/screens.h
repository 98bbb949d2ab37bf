// TAM-SET's text-screen toolkit: the header, the background, boxes with a
// red title band and a shadow, menus with a moving highlight, the key help
// line. The keyboard and the video BIOS are reached through the runtime
// (runtime/keyboard.h, runtime/video.h).
//
// Every box and menu is drawn in the work area (rows 8 to 24), starting at
// row 8 and centred; drawing one first repaints the work area, so only one
// is on the screen at a time. Cells go straight into video memory, each
// after a poll of the display's status port.
#pragma once
#include <stdint.h>

#include "runtime/keyboard.h"
#include "runtime/video.h"

// In a text for screen_write, this byte followed by an attribute switches
// the attribute for what follows.
constexpr char ATTR_ESCAPE = 0x01;

// Attributes.
constexpr uint8_t ATTR_BACKGROUND = 0x38;  // dark grey on cyan
constexpr uint8_t ATTR_RESULT = 0x1E;      // yellow on blue
constexpr uint8_t ATTR_BOX = 0x1F;         // bright white on blue
constexpr uint8_t ATTR_TITLE = 0x4F;       // bright white on red
constexpr uint8_t ATTR_HIGHLIGHT = 0x70;   // black on light grey
constexpr uint8_t ATTR_PLAIN = 0x07;       // light grey on black
constexpr uint8_t ATTR_REBOOT = 0x4E;      // yellow on red

// Characters (code page 437).
constexpr char CH_SHADE = (char)0xB0;

// Key words: scan code in the high byte, character in the low.
constexpr uint16_t KEY_UP = 0x4800;
constexpr uint16_t KEY_DOWN = 0x5000;
constexpr uint16_t KEY_LEFT = 0x4B00;
constexpr uint16_t KEY_RIGHT = 0x4D00;
constexpr uint16_t KEY_ENTER = 0x1C0D;
constexpr uint16_t KEY_ESC = 0x011B;

// Start line 20h is below the cell: no cursor shows.
constexpr uint16_t CURSOR_HIDDEN = 0x2020;

// Program version shown in the header.
constexpr int VERSION_MAJOR = 1;
constexpr int VERSION_MINOR = 3;

extern uint16_t text_segment;         // B800h, or B000h on a monochrome display
extern uint16_t display_status_port;  // 3DAh, or 3BAh on a monochrome display
extern uint16_t saved_cursor_shape;   // the shape found at program start

// Where every screen line is put together before it is written: a full row
// of 80 cells and the terminator.
constexpr uint16_t LINE_BUFFER_SIZE = 81;
extern char line_buffer[LINE_BUFFER_SIZE];

void detect_display();

void screen_write(uint16_t position, const char* text, uint8_t attribute);
void fill_line(uint8_t row, uint8_t attribute, char character);
void fill_lines(uint8_t first_row, uint8_t end_row, char character, uint8_t attribute);
void clear_work_area();
void draw_header(uint8_t clear_attribute, uint8_t header_attribute);

// A box of the lines, at row 8 and centred; entries may point at the
// caller's own buffers, and a first line that begins with "~" is the title
// (the "~" is not shown). The frame, the lines and the Enter prompt are in
// `attribute`. With `wait` the box asks for Enter and returns once it was
// pressed. Both return the box's width.
int show_box(const char* const* lines, int count, bool wait, uint8_t attribute = ATTR_BOX);
int clear_and_show_box(const char* const* lines, int count, bool wait, uint8_t attribute = ATTR_BOX);

// lines[0] is the title, lines[1] a blank line, the rest the options.
// Returns the chosen option (1 for the first) or 0 for Esc.
int menu_choose(const char* const* lines, int count, int initial_option);

void draw_key_help();
