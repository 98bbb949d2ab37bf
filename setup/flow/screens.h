// TAM-SET's text-screen toolkit: the header, the background, boxes with a
// red title band and a shadow, menus with a moving highlight, the key help
// line, and the few BIOS cursor and keyboard calls the program makes.
//
// Every box and menu is drawn in the work area (rows 8 to 24), starting at
// row 8 and centred; drawing one first repaints the work area, so only one
// is on the screen at a time. Cells go straight into video memory, each
// after a poll of the display's status port.
#pragma once
#include <stdint.h>

// A screen position in one word: row in the high byte, column in the low.
constexpr uint16_t screen_pos(uint8_t row, uint8_t column) { return (uint16_t)((row << 8) | column); }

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

constexpr uint16_t CURSOR_HIDDEN = 0x2020;

// Program version shown in the header.
constexpr int VERSION_MAJOR = 1;
constexpr int VERSION_MINOR = 3;

extern uint16_t text_segment;         // B800h, or B000h on a monochrome display
extern uint16_t display_status_port;  // 3DAh, or 3BAh on a monochrome display
extern uint8_t box_attr;              // frames, box lines and the Enter prompt
extern bool box_wait;                 // the wait the testing boxes are shown with
extern uint16_t saved_cursor_shape;   // the shape found at program start

// Where every screen line is put together before it is written: a full row
// of 80 cells and the terminator.
constexpr uint16_t LINE_BUFFER_SIZE = 81;
extern char line_buffer[LINE_BUFFER_SIZE];

// The content of a box or menu. Entries may point at the caller's own
// buffers. A first line that begins with "~" is the title (the "~" is not
// shown).
struct LineList {
    const char** lines;
    int count;
};

void detect_display();

void screen_write(uint16_t position, const char* text, uint8_t attribute);
void fill_line(uint8_t row, uint8_t attribute, char character);
void fill_lines(uint8_t first_row, uint8_t end_row, char character, uint8_t attribute);
void clear_work_area();
void draw_header(uint8_t clear_attribute, uint8_t header_attribute);

// Both return the box's width.
int show_box(const char* const* lines, int count, bool wait);
int clear_and_show_box(const char* const* lines, int count, bool wait);
inline int show_box(const LineList& list, bool wait) { return show_box(list.lines, list.count, wait); }
inline int clear_and_show_box(const LineList& list, bool wait) {
    return clear_and_show_box(list.lines, list.count, wait);
}

// lines[0] is the title, lines[1] a blank line, the rest the options.
// Returns the chosen option (1 for the first) or 0 for Esc.
int menu_choose(const char* const* lines, int count, int initial_option);
inline int menu_choose(const LineList& list, int initial_option) {
    return menu_choose(list.lines, list.count, initial_option);
}

void draw_key_help();

// BIOS calls.
void set_video_mode(uint8_t mode);
void set_cursor_pos(uint16_t position);
uint16_t set_cursor_shape(uint16_t shape);  // returns the old shape
uint16_t key_ready();                       // 0: no key waiting; else the key, left waiting
uint16_t get_key();
