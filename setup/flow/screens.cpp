/*
 * Draws the text screens by writing character and attribute cells into video memory, and runs the
 * boxes and menus that wait for keys. A Composer assembles a line in the shared line_buffer, and
 * screen_write copies it to the screen before the next line is composed. The starting values suit
 * a colour display, so detect_display has to run before the first write on a monochrome one. The
 * width show_box returns lets menu_choose place its highlight over the box. The INT 24h handler
 * draws through this code from inside DOS, so nothing here may call DOS.
 */
#include "setup/flow/screens.h"

#include "runtime/bda.h"
#include "runtime/far.h"
#include "runtime/format.h"
#include "runtime/io.h"
#include "runtime/regs.h"
#include "runtime/string.h"

uint16_t text_segment = 0xB800;
uint16_t display_status_port = 0x3DA;
uint16_t saved_cursor_shape;
char line_buffer[LINE_BUFFER_SIZE];

namespace {

constexpr uint8_t WORK_AREA_FIRST_ROW = 8;
constexpr uint8_t SCREEN_ROWS = 25;
constexpr uint8_t BOX_TOP_ROW = 8;
constexpr uint8_t KEY_HELP_ROW = 24;
// Centres the 27-character prompt: (80 - 27) / 2 = 26. The narrowest waiting box spans columns 21
// to 56, so the prompt stays inside its frame.
constexpr int ENTER_PROMPT_COLUMN = 26;

// The widest box whose lines, with the shadow and its attribute escape,
// still fit in line_buffer and on the screen.
constexpr int MAX_BOX_WIDTH = 76;

constexpr char CH_VERTICAL = (char)0xB3;
constexpr char CH_TOP_LEFT = (char)0xDA, CH_HORIZONTAL = (char)0xC4, CH_TOP_RIGHT = (char)0xBF;
constexpr char CH_BOTTOM_LEFT = (char)0xC0, CH_BOTTOM_RIGHT = (char)0xD9;
constexpr char CH_WAIT_LEFT = (char)0xD4, CH_DOUBLE = (char)0xCD, CH_WAIT_RIGHT = (char)0xBE;
constexpr char CH_HDR_TOP_LEFT = (char)0xC9, CH_HDR_TOP_RIGHT = (char)0xBB;
constexpr char CH_HDR_BOTTOM_LEFT = (char)0xC8, CH_HDR_BOTTOM_RIGHT = (char)0xBC;
constexpr char CH_HDR_VERTICAL = (char)0xBA;

constexpr const char* HEADER_TITLE = "Tambrel Pro Environment Setup Program   Version %d.%02d";
constexpr const char* HEADER_NOTICE =
    "Records the card's I/O address, interrupt and DMA channel in AUTOEXEC.BAT";
constexpr const char* ENTER_PROMPT = " Press [Enter] to continue ";
constexpr const char* KEY_HELP = "\x18\x19\x1B\x1A - change option [Enter] - select  [Esc] - exit";

// Puts a screen line together in line_buffer, never past its end.
struct Composer {
    uint16_t n;
    void put(char c) {
        // The last byte is kept for the zero done() writes; characters beyond that are dropped
        // silently.
        if (n < LINE_BUFFER_SIZE - 1) line_buffer[n++] = c;
    }
    void repeat(char c, int count) {
        for (int i = 0; i < count; ++i) put(c);
    }
    // The text left-aligned in `width` columns: padded with blanks, cut when
    // longer.
    void padded(const char* text, int width) {
        int i = 0;
        for (; i < width && text[i]; ++i) put(text[i]);
        repeat(' ', width - i);
    }
    const char* done() {
        line_buffer[n] = 0;
        return line_buffer;
    }
};

inline bool is_title(const char* line) { return line[0] == '~'; }

// The display answers with bit 0 (display enable off) or bit 3 (vertical
// retrace) when a cell can be written without snow. The poll is bounded so
// that a missing or silent status port cannot stop the program.
inline void wait_for_display() {
    for (uint16_t tries = 0xFFFF; tries && (inb(display_status_port) & 0x09) == 0; --tries) {
    }
}

inline void put_cell(uint16_t offset, char character, uint8_t attribute) {
    wait_for_display();
    // Without the uint8_t cast a signed character such as B3h would extend to FFB3h and overwrite
    // the attribute.
    far_write16(text_segment, offset, (uint16_t)((attribute << 8) | (uint8_t)character));
}

// The row is in the high byte and the column in the low one, two bytes to a cell: row 8, column 21
// gives (8 * 80 + 21) * 2 = 1322.
inline uint16_t cell_offset(uint16_t position) {
    return (uint16_t)(((position >> 8) * 80 + (position & 0xFF)) * 2);
}

// B3h, three blanks, the text in `inner` columns, three blanks, B3h, and the
// shadow in the two columns after the frame.
const char* compose_box_line(const char* text, int inner) {
    Composer c{0};
    c.put(CH_VERTICAL);
    c.repeat(' ', 3);
    c.padded(text, inner);
    c.repeat(' ', 3);
    c.put(CH_VERTICAL);
    c.put(ATTR_ESCAPE);
    c.put((char)ATTR_PLAIN);
    c.repeat(CH_SHADE, 2);
    return c.done();
}

void write_frame_row(uint8_t row, char left, char middle, char right, uint8_t attribute) {
    Composer c{0};
    c.put(left);
    c.repeat(middle, 78);
    c.put(right);
    screen_write(screen_pos(row, 0), c.done(), attribute);
}

void write_framed_text(uint8_t row, const char* text, uint8_t attribute) {
    Composer c{0};
    c.put(CH_HDR_VERTICAL);
    c.put(' ');
    c.padded(text, 76);
    c.put(' ');
    c.put(CH_HDR_VERTICAL);
    screen_write(screen_pos(row, 0), c.done(), attribute);
}

// The menu's highlight of one option: "> text <", or the same with blanks
// in place of the marks.
const char* compose_highlight(const char* text, int inner, bool marked) {
    Composer c{0};
    c.put(marked ? '>' : ' ');
    c.put(' ');
    c.padded(text, inner);
    c.put(' ');
    c.put(marked ? '<' : ' ');
    return c.done();
}

}  // namespace

// The BIOS keeps the CRTC base port, 3D4h for colour and 3B4h for monochrome; memory segment and
// status port follow from it.
void detect_display() {
    if (bda_crtc_port() >= 0x3D0) {
        text_segment = 0xB800;
        display_status_port = 0x3DA;
    } else {
        text_segment = 0xB000;
        display_status_port = 0x3BA;
    }
}

// ATTR_ESCAPE takes no cell: the byte after it becomes the attribute for the rest of this call.
// Nothing is clipped, so text that passes column 79 goes on in the next row.
void screen_write(uint16_t position, const char* text, uint8_t attribute) {
    uint16_t offset = cell_offset(position);
    for (const char* p = text; *p; ++p) {
        if (*p == ATTR_ESCAPE) {
            if (*++p == 0) return;
            attribute = (uint8_t)*p;
            continue;
        }
        put_cell(offset, *p, attribute);
        offset = (uint16_t)(offset + 2);
    }
}

void fill_line(uint8_t row, uint8_t attribute, char character) {
    uint16_t offset = cell_offset(screen_pos(row, 0));
    for (int column = 0; column < 80; ++column) {
        put_cell(offset, character, attribute);
        offset = (uint16_t)(offset + 2);
    }
}

void fill_lines(uint8_t first_row, uint8_t end_row, char character, uint8_t attribute) {
    for (uint8_t row = first_row; row < end_row; ++row) fill_line(row, attribute, character);
}

// Covers rows 8 to 24, the key help row included, so the help has to be drawn after it.
void clear_work_area() { fill_lines(WORK_AREA_FIRST_ROW, SCREEN_ROWS, CH_SHADE, ATTR_BACKGROUND); }

void draw_header(uint8_t clear_attribute, uint8_t header_attribute) {
    Regs r = regs_init();
    r.ax = 0x0600;  // scroll up, AL = 0: clear the window
    r.bh = clear_attribute;
    r.cx = 0x0000;
    r.dx = screen_pos(24, 79);
    intcall(0x10, &r, &r);

    fill_lines(0, 3, ' ', header_attribute);
    write_frame_row(0, CH_HDR_TOP_LEFT, CH_DOUBLE, CH_HDR_TOP_RIGHT, header_attribute);
    char title[64];
    rt_format(title, sizeof title, HEADER_TITLE, VERSION_MAJOR, VERSION_MINOR);
    write_framed_text(1, title, header_attribute);
    write_framed_text(2, HEADER_NOTICE, header_attribute);
    write_frame_row(3, CH_HDR_BOTTOM_LEFT, CH_DOUBLE, CH_HDR_BOTTOM_RIGHT, header_attribute);
    place_cursor(screen_pos(4, 0));
}

// Returns the frame width. Lines go down one row each from row 10, or from row 9 when the first is
// a title, because a title takes the current row without moving on; one placed after an ordinary
// line would cover it. The rows are not checked: without a title the shadow lands on row 12 +
// count, so 12 lines are the most that fit on the screen.
int show_box(const char* const* lines, int count, bool wait, uint8_t attribute) {
    int widest = wait ? 28 : 0;  // a waiting box has room for the Enter prompt
    for (int i = 0; i < count; ++i) {
        int len = rt_strlen(lines[i]);
        if (len > widest) widest = len;
    }
    int w = widest + 8;
    if (w > MAX_BOX_WIDTH) w = MAX_BOX_WIDTH;
    const int inner = w - 8;
    // One column left of centre, to leave room for the shadow: at w = 76 the frame takes columns 1
    // to 76 and the shadow 77 and 78.
    const uint8_t left = (uint8_t)((80 - w) / 2 - 1);

    Composer top{0};
    top.put(CH_TOP_LEFT);
    top.repeat(CH_HORIZONTAL, w - 2);
    top.put(CH_TOP_RIGHT);
    screen_write(screen_pos(BOX_TOP_ROW, left), top.done(), attribute);

    uint8_t row = BOX_TOP_ROW + 1;
    screen_write(screen_pos(row, left), compose_box_line("", inner), attribute);
    for (int i = 0; i < count; ++i) {
        const char* line = lines[i];
        if (is_title(line)) {
            // The title takes the current row, on a red band inside the frame.
            screen_write(screen_pos(row, left), compose_box_line("", inner), attribute);
            Composer band{0};
            band.repeat(' ', w - 2);
            screen_write(screen_pos(row, (uint8_t)(left + 1)), band.done(), ATTR_TITLE);
            const char* title = line + 1;
            int len = rt_strlen(title);
            if (len > w - 2) len = w - 2;
            Composer text{0};
            text.padded(title, len);
            screen_write(screen_pos(row, (uint8_t)(left + (w - len) / 2)), text.done(), ATTR_TITLE);
        } else {
            ++row;
            screen_write(screen_pos(row, left), compose_box_line(line, inner), attribute);
        }
    }
    ++row;
    screen_write(screen_pos(row, left), compose_box_line("", inner), attribute);

    ++row;
    const uint8_t bottom_row = row;
    Composer bottom{0};
    bottom.put(wait ? CH_WAIT_LEFT : CH_BOTTOM_LEFT);
    bottom.repeat(wait ? CH_DOUBLE : CH_HORIZONTAL, w - 2);
    bottom.put(wait ? CH_WAIT_RIGHT : CH_BOTTOM_RIGHT);
    bottom.put(ATTR_ESCAPE);
    bottom.put((char)ATTR_PLAIN);
    bottom.repeat(CH_SHADE, 2);
    screen_write(screen_pos(bottom_row, left), bottom.done(), attribute);

    Composer shadow{0};
    shadow.repeat(CH_SHADE, w);
    screen_write(screen_pos((uint8_t)(bottom_row + 1), (uint8_t)(left + 2)), shadow.done(), ATTR_PLAIN);

    if (!wait) return w;

    // Keys typed before the box appeared must not dismiss it.
    empty_key_buffer();
    screen_write(screen_pos(bottom_row, ENTER_PROMPT_COLUMN), ENTER_PROMPT, attribute);
    while (read_key() != KEY_ENTER) {
    }
    return w;
}

int clear_and_show_box(const char* const* lines, int count, bool wait, uint8_t attribute) {
    clear_work_area();
    return show_box(lines, count, wait, attribute);
}

// Expects a '~' title in lines[0], a line that is no option in lines[1] and options from lines[2]
// on, so count is at least 3. Only with that title does lines[i] stand on row 9 + i, where the
// highlight goes. Options count from 1, for initial_option and the result alike; Esc gives 0.
int menu_choose(const char* const* lines, int count, int initial_option) {
    const int w = clear_and_show_box(lines, count, false);
    draw_key_help();
    const int inner = w - 8;
    // Two columns right of the frame's edge, so the text after mark and blank covers the same text
    // in the box: at w = 36 the frame starts at 21, the highlight at 23, the text at 25.
    const uint8_t column = (uint8_t)((80 - w) / 2 + 1);

    int i = initial_option + 1;
    for (;;) {
        const uint16_t position = screen_pos((uint8_t)(BOX_TOP_ROW + 1 + i), column);
        screen_write(position, compose_highlight(lines[i], inner, true), ATTR_HIGHLIGHT);
        const uint16_t key = read_key();
        screen_write(position, compose_highlight(lines[i], inner, false), ATTR_BOX);
        // Wraps within the options: with count = 5, up from 2 goes to 4 and down from 4 to 2.
        if (key == KEY_UP || key == KEY_LEFT) {
            if (--i < 2) i = count - 1;
        } else if (key == KEY_DOWN || key == KEY_RIGHT) {
            if (++i == count) i = 2;
        } else if (key == KEY_ENTER) {
            break;
        } else if (key == KEY_ESC) {
            i = 1;
            break;
        }
    }
    clear_work_area();
    return i - 1;
}

void draw_key_help() {
    fill_line(KEY_HELP_ROW, ATTR_HIGHLIGHT, ' ');
    screen_write(screen_pos(KEY_HELP_ROW, 1), KEY_HELP, ATTR_HIGHLIGHT);
}
