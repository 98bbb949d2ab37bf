// The volume panel of the six volume entries: vertical bars in a small
// window at the top left, moved by the arrow keys or dragged with the
// mouse. Every single step goes to the mixer at once; there is no cancel.
//
// The panel works on depths (15 - level): depth 0 is the loudest setting
// and a full bar. Eight screen rows show sixteen depths with half blocks.
#include "mixer/popup/adc_test.h"
#include "mixer/popup/card.h"
#include "mixer/popup/main_window.h"
#include "mixer/popup/panel_mouse.h"
#include "mixer/popup/panels.h"
#include "mixer/screen/keyboard.h"
#include "mixer/screen/mouse.h"
#include "mixer/screen/text_screen.h"
#include "runtime/video.h"

namespace {

constexpr PanelArea PANEL_AREA(1, 1, 21, 24);

constexpr int16_t LEFT_BAR = 4;
constexpr int16_t MIDDLE_BAR = 11;
constexpr int16_t RIGHT_BAR = 18;
constexpr int16_t BAR_STRIDE = 7;  // columns from one bar to the next

constexpr int16_t BAR_TOP_ROW = 8;  // rows 8-15 hold the bar
constexpr int16_t BAR_BOTTOM_ROW = 15;
constexpr int16_t MARKER_ROW = 7;   // the bar frame's top edge
constexpr int16_t LETTER_ROW = 16;  // its bottom edge
constexpr int16_t LABEL_ROW = 18;

constexpr int16_t DEEPEST = 15;

constexpr uint8_t ATTR_OUTER_FRAME = 0x14;
constexpr uint8_t ATTR_INNER_FRAME = 0x34;
constexpr uint8_t ATTR_TITLE = 0x1B;
constexpr uint8_t ATTR_OK = 0x1E;
constexpr uint8_t ATTR_BAR_FRAME = 0x74;  // frames, letters, labels, markers not selected
constexpr uint8_t ATTR_SELECTED = 0xE4;
constexpr uint8_t ATTR_EMPTY = 0x71;
constexpr uint8_t ATTR_FILLED = 0x79;

constexpr char FULL_BLOCK[] = "\xDB";
constexpr char LOWER_HALF_BLOCK[] = "\xDC";
constexpr char MARKER[] = "\xC4";

struct VolumePanel {
    uint8_t reg;
    bool mic;     // microphone scale 0-7
    bool stereo;  // three bars; CD and microphone show the middle one only
    int16_t left_depth, right_depth, middle_depth;
    int16_t column;  // the selected bar: 4, 11 or 18
    uint16_t dragging;
    uint16_t has_mouse;
    uint16_t tick_counter;
};

int16_t clamp_depth(int16_t d) { return d < 0 ? 0 : (d > DEEPEST ? DEEPEST : d); }

int16_t& depth_of(VolumePanel& p, int16_t column) {
    if (column == LEFT_BAR) return p.left_depth;
    if (column == RIGHT_BAR) return p.right_depth;
    return p.middle_depth;
}

// The two channels as the register holds them. The microphone's 3-bit level
// becomes an even value on the 0-15 scale.
void take_register(VolumePanel& p, uint8_t v) {
    if (p.mic) {
        uint8_t w = (uint8_t)(v << 1);
        p.left_depth = (int16_t)(DEEPEST - (w >> 4));
        p.right_depth = (int16_t)(DEEPEST - (w & 0x0F));
        p.middle_depth = p.right_depth;
    } else {
        p.left_depth = (int16_t)(DEEPEST - (v >> 4));
        p.right_depth = (int16_t)(DEEPEST - (v & 0x0F));
        p.middle_depth = (int16_t)((p.left_depth + p.right_depth) / 2);
    }
}

uint8_t register_value(const VolumePanel& p) {
    int16_t left = (int16_t)(DEEPEST - p.left_depth), right = (int16_t)(DEEPEST - p.right_depth);
    if (p.mic) {
        left /= 2;
        right /= 2;
    }
    return (uint8_t)((left << 4) | right);
}

// Rows `first` to `last` of the bar in `column` as a bar of depth d shows
// them: empty above the top cell, a full or half block on top, full blocks
// below. The second column keeps its dash throughout.
void draw_bar_rows(const VolumePanel& p, int16_t column, int16_t d, int16_t first, int16_t last) {
    int16_t top = (int16_t)(BAR_TOP_ROW + d / 2);
    for (int16_t row = first; row <= last; ++row) {
        if (row < top)
            draw_text(row, column, p.mic ? " _" : " -", ATTR_EMPTY);
        else if (row == top && (d & 1))
            draw_text(row, column, LOWER_HALF_BLOCK, ATTR_FILLED);
        else
            draw_text(row, column, FULL_BLOCK, ATTR_FILLED);
    }
}

// Stereo and CD show the level, "15" to " 0"; the microphone its own level
// 0-7 followed by an underscore.
void draw_label(const VolumePanel& p, int16_t column, int16_t d) {
    int16_t level = (int16_t)(DEEPEST - d);
    char text[3];
    if (p.mic) {
        text[0] = (char)('0' + level / 2);
        text[1] = '_';
    } else {
        text[0] = level >= 10 ? '1' : ' ';
        text[1] = (char)('0' + level % 10);
    }
    text[2] = 0;
    draw_text(LABEL_ROW, column, text, ATTR_BAR_FRAME);
}

// A bar that moved from depth `from` to its current depth: only the rows
// between the two top cells change.
void redraw_bar(VolumePanel& p, int16_t column, int16_t from) {
    int16_t d = depth_of(p, column);
    int16_t a = (int16_t)(BAR_TOP_ROW + from / 2), b = (int16_t)(BAR_TOP_ROW + d / 2);
    if (a > b) {
        int16_t t = a;
        a = b;
        b = t;
    }
    draw_bar_rows(p, column, d, a, b);
    draw_label(p, column, d);
}

void draw_marker(int16_t column, uint8_t attribute) {
    draw_text(MARKER_ROW, (int16_t)(column + 1), MARKER, attribute);
}

void draw_panel(VolumePanel& p) {
    save_rect(PANEL_AREA);
    draw_box(5, 1, 20, 22, ATTR_OUTER_FRAME);
    draw_box(6, 2, 19, 21, ATTR_INNER_FRAME);
    for (int16_t c = LEFT_BAR; c <= RIGHT_BAR; c = (int16_t)(c + BAR_STRIDE))
        if (p.stereo || c == MIDDLE_BAR)
            draw_box(MARKER_ROW, (int16_t)(c - 1), LETTER_ROW, (int16_t)(c + 2), ATTR_BAR_FRAME);
    draw_text(5, 3, "< VOLUME CONTROL >", ATTR_TITLE);
    draw_text(20, 9, "< OK >", ATTR_OK);
    // Left, right, then middle, each with its label and letter.
    static const int16_t bars[] = {LEFT_BAR, RIGHT_BAR, MIDDLE_BAR};
    static const char* const letters[] = {"L", "R", "M"};
    for (int16_t i = 0; i < 3; ++i) {
        int16_t c = bars[i];
        if (!p.stereo && c != MIDDLE_BAR) continue;
        int16_t d = depth_of(p, c);
        // Empty first: the second column keeps the dash of the empty cells.
        draw_bar_rows(p, c, 2 * (BAR_BOTTOM_ROW - BAR_TOP_ROW + 1), BAR_TOP_ROW, BAR_BOTTOM_ROW);
        draw_bar_rows(p, c, d, BAR_TOP_ROW, BAR_BOTTOM_ROW);
        draw_label(p, c, d);
        draw_text(LETTER_ROW, c, letters[i], ATTR_BAR_FRAME);
    }
    draw_marker(MIDDLE_BAR, ATTR_SELECTED);
}

// One level up (direction -1) or down (+1) on the selected bar, written to
// the mixer even when the bar was already at its end. The middle bar moves
// both channels, so their balance holds until one of them reaches an end;
// a channel's bar sets the middle to the channels' mean.
void step(VolumePanel& p, int16_t direction) {
    int16_t& selected = depth_of(p, p.column);
    int16_t old_middle = p.middle_depth, old_left = p.left_depth, old_right = p.right_depth;
    selected = clamp_depth((int16_t)(selected + direction));
    if (p.column == MIDDLE_BAR) {
        p.left_depth = clamp_depth((int16_t)(p.left_depth + direction));
        p.right_depth = clamp_depth((int16_t)(p.right_depth + direction));
        redraw_bar(p, MIDDLE_BAR, old_middle);
        if (p.stereo) {
            redraw_bar(p, LEFT_BAR, old_left);
            redraw_bar(p, RIGHT_BAR, old_right);
        }
    } else {
        redraw_bar(p, p.column, p.column == LEFT_BAR ? old_left : old_right);
        p.middle_depth = (int16_t)((p.left_depth + p.right_depth) / 2);
        redraw_bar(p, MIDDLE_BAR, old_middle);
    }
    mixer_write(p.reg, register_value(p), MIXER_NO_PAUSE);
}

void move_selection(VolumePanel& p, int16_t by) {
    draw_marker(p.column, ATTR_BAR_FRAME);
    int16_t c = (int16_t)(p.column + by);
    p.column = c < LEFT_BAR ? LEFT_BAR : (c > RIGHT_BAR ? RIGHT_BAR : c);
    draw_marker(p.column, ATTR_SELECTED);
}

// The bar whose click zone holds the column, or 0. The left zone is three
// columns wide, the others two.
int16_t bar_at(const VolumePanel& p, int16_t column) {
    if (p.stereo && column >= 3 && column <= 5) return LEFT_BAR;
    if (column >= 11 && column <= 12) return MIDDLE_BAR;
    if (p.stereo && column >= 18 && column <= 19) return RIGHT_BAR;
    return 0;
}

// The hidden pointer is held to the bar's two columns; rows 8-23 map to the
// sixteen depths, two rows for each row of the bar.
void start_drag(VolumePanel& p, int16_t column) {
    p.dragging = 1;
    draw_marker(p.column, ATTR_BAR_FRAME);
    mou_limit_x((int16_t)(column * 8), (int16_t)(column * 8 + 8));
    mou_limit_y(56, 184);
    p.column = column;
    mou_move((int16_t)(column * 8), (int16_t)((depth_of(p, column) + 8) * 8));
    mou_hide();
    draw_marker(p.column, ATTR_SELECTED);
}

// The pointer comes back on the bar's top cell, free in the panel again.
void end_drag(VolumePanel& p) {
    mou_limit_x(24, 160);
    mou_limit_y(48, 160);
    mou_move((int16_t)(p.column * 8), (int16_t)((depth_of(p, p.column) / 2 + 8) * 8));
    mou_show();
    p.dragging = 0;
}

enum class Poll { stay, close };

// One look at the mouse. A drag follows the pointer one step per poll, and
// the pointer is put back next to the level, however fast the mouse moves.
Poll poll_mouse(VolumePanel& p) {
    if (mou_releases(MOUSE_RIGHT).count != 0) return Poll::close;
    MouseCount press = mou_presses(MOUSE_LEFT);
    int16_t press_row = pointer_cell(press.y), press_column = pointer_cell(press.x);
    // Two presses between polls start no drag.
    if (press.count == 1 && press_row >= 8 && press_row <= 18) {
        int16_t bar = bar_at(p, press_column);
        if (bar != 0) {
            start_drag(p, bar);
            press.count = 0;
        }
    }
    if (press.count != 0 && press_row == 20 && press_column >= 9 && press_column <= 14) return Poll::close;
    MouseReading now = mou_read();
    if (now.buttons == 0 && p.dragging == 1) end_drag(p);
    if (p.dragging == 1 && now.buttons == 1) {
        int16_t column = pointer_cell(now.x), row = pointer_cell(now.y);
        if (column >= p.column && column <= p.column + 1 && row >= 8 && row <= 23) {
            int16_t t = (int16_t)(row - 8), d = depth_of(p, p.column);
            if (t != d) {
                mou_move((int16_t)(p.column * 8), (int16_t)((t > d ? d + 9 : d + 7) * 8));
                step(p, t > d ? 1 : -1);
            }
        }
    }
    return Poll::stay;
}

enum class Key { stay, close };

Key handle_key(VolumePanel& p) {
    uint16_t key = read_key();
    uint8_t ch = key_char(key);
    if (ch == CHAR_ESC || ch == CHAR_ENTER) return Key::close;
    if (ch != 0) return Key::stay;
    switch (key_scan(key)) {
    case SCAN_UP:
        step(p, -1);
        break;
    case SCAN_DOWN:
        step(p, 1);
        break;
    case SCAN_LEFT:
        if (p.stereo) move_selection(p, (int16_t)-BAR_STRIDE);
        break;
    case SCAN_RIGHT:
        if (p.stereo) move_selection(p, BAR_STRIDE);
        break;
    default:
        break;
    }
    return Key::stay;
}

}  // namespace

void volume_panel(uint8_t reg) {
    VolumePanel p{};
    p.reg = reg;
    p.mic = reg == REG_MIC;
    p.stereo = reg != REG_MIC && reg != REG_CD;
    p.column = MIDDLE_BAR;
    take_register(p, mixer_read(reg, MIXER_SHORT_PAUSE));
    draw_panel(p);

    p.has_mouse = mou_reset() != 0;
    if (p.has_mouse) {
        mou_limit_x(24, 160);
        mou_limit_y(56, 160);
        mou_show();
        mou_move(0, 128);  // clamped into the limits
        hide_text_cursor();
    }

    for (;;) {
        // The main window's loop stands still while the panel is open.
        title_swap_step();
        ++p.tick_counter;
        if (adc_test_on == 1) adc_test_tick(p.tick_counter);
        if (key_waiting()) {
            if (p.has_mouse) mou_move(0, 160);  // clamped to the corner
            if (handle_key(p) == Key::close) break;
        } else if (p.has_mouse && poll_mouse(p) == Poll::close) {
            break;
        }
    }

    if (p.has_mouse) {
        mou_reset();
        mou_hide();
    }
    restore_rect(PANEL_AREA);
    if (p.has_mouse) back_to_menu_pointer();
}
