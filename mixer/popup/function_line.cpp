#include "mixer/popup/function_line.h"

#include "mixer/popup/line_adjusters.h"
#include "mixer/popup/main_window.h"
#include "mixer/popup/menu.h"
#include "mixer/screen/keyboard.h"
#include "mixer/screen/text_screen.h"
#include "runtime/far.h"

namespace {

// The label starts on the colon's cell: its leading blank leaves the colon
// standing under exclusive-or.
constexpr int16_t LINE_TEXT_COLUMN = 1;
constexpr int16_t LINE_LABEL_COLUMN = 18;
constexpr uint8_t ATTR_LINE_TEXT = 0x06;
constexpr uint8_t ATTR_LINE_LABEL = 0x09;

constexpr char LINE_TEXT[] = "TAM-MIX function : ";
// Columns 0-38 in mode 13h, where nothing can be taken away by drawing it
// again: the label and every value field lie inside.
constexpr char LINE_BLANKS[] = "                                       ";
static_assert(sizeof LINE_BLANKS - 1 == 39, "the blanks cover columns 0 to 38");

// Drawing it a second time takes it away again.
void toggle_label() {
    draw_text_bios(LINE_ROW, LINE_LABEL_COLUMN, menu_labels[current_item], ATTR_LINE_LABEL);
}

// The input test has no adjuster on the line: it is stepped over both ways.
void move_to(int16_t entry) {
    toggle_label();
    current_item = entry;
    toggle_label();
}

void move_up() {
    int16_t entry = current_item > 0 ? (int16_t)(current_item - 1) : 0;
    if (entry == MENU_ADC_TEST) entry = MENU_ADC_TEST - 1;
    move_to(entry);
    line_adjusters[current_item]();
}

void move_down() {
    int16_t entry = current_item < MENU_EXIT ? (int16_t)(current_item + 1) : MENU_EXIT;
    if (entry == MENU_ADC_TEST) entry = MENU_ADC_TEST + 1;
    move_to(entry);
    line_adjusters[current_item]();
}

void go_to_exit() { move_to(MENU_EXIT); }

void blank_line(uint8_t mode) {
    if (mode == MODE_256_COLOURS) draw_text_bios(LINE_ROW, 0, LINE_BLANKS, ATTR_LINE_TEXT);
}

// Where the BIOS does not draw by exclusive-or, drawing a text again takes
// nothing away: in the text modes 0-2 (row 24 of the page shown, 40 or 80
// cells) and in mode 13h (pixel rows 192-199). There the line keeps what it
// covers in the window's screen buffer, which nothing uses on this path, and
// puts it back when it closes. In the other modes nothing is copied: the
// line takes its texts away by drawing them again.
constexpr uint8_t LAST_CGA_TEXT_MODE = 2;
constexpr uint16_t BDA_SEGMENT = 0x40;
constexpr uint16_t BDA_PAGE_START = 0x4E;  // of the page shown, which the line is drawn on

enum class Copy { keep, give_back };

void copy_covered(uint8_t mode, Copy direction) {
    uint16_t seg = 0xB800, off, bytes;
    if (mode == MODE_256_COLOURS) {
        seg = 0xA000;
        bytes = 8 * 320;
        off = 192 * 320;
    } else if (mode <= LAST_CGA_TEXT_MODE) {
        bytes = mode < 2 ? 40 * 2 : 80 * 2;
        off = (uint16_t)(far_read16(BDA_SEGMENT, BDA_PAGE_START) + LINE_ROW * bytes);
    } else {
        return;
    }
    if (direction == Copy::keep)
        far_copy_in(screen_save, seg, off, bytes);
    else
        far_copy_out(seg, off, screen_save, bytes);
}
static_assert(8 * 320 <= SAVE_BUFFER_BYTES, "the screen buffer holds what the line covers");

}  // namespace

void function_line(uint8_t mode) {
    copy_covered(mode, Copy::keep);
    blank_line(mode);
    draw_text_bios(LINE_ROW, LINE_TEXT_COLUMN, LINE_TEXT, ATTR_LINE_TEXT);
    current_item = MENU_EXIT;
    toggle_label();
    bool finished = false;
    for (;;) {
        // An adjuster has just returned: go where the key that left it says.
        if (current_item != MENU_EXIT && is_leaving_key(line_key)) {
            switch (line_key) {
            case LINE_KEY_ENTER:
                line_adjusters[current_item]();
                break;
            case LINE_KEY_ESC:
                go_to_exit();
                break;
            case LINE_KEY_UP:
                move_up();
                break;
            default:
                move_down();
                break;
            }
            continue;
        }
        // On Exit the line reads the keyboard itself. Keys typed after Enter
        // are handled first; the line closes once Exit shows and none waits.
        if (key_waiting()) {
            switch (leaving_code(read_key())) {
            case LINE_KEY_ESC:
                go_to_exit();
                break;
            case LINE_KEY_ENTER:
                line_adjusters[current_item]();
                if (current_item == MENU_EXIT) finished = true;
                break;
            case LINE_KEY_UP:
                move_up();
                break;
            case LINE_KEY_DOWN:
                move_down();
                break;
            default:
                break;  // consumed
            }
            continue;
        }
        if (finished) break;
    }
    // Drawn again, the texts go away where the BIOS draws by exclusive-or;
    // elsewhere what they covered is put back over them. The cursor ends
    // where the last of these texts leaves it, in every mode.
    toggle_label();
    draw_text_bios(LINE_ROW, LINE_TEXT_COLUMN, LINE_TEXT, ATTR_LINE_TEXT);
    blank_line(mode);
    copy_covered(mode, Copy::give_back);
}
