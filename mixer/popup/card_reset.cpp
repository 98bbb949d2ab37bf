// The card reset question: Enter, or a click on the upper box, resets the
// mixer; Esc, a click anywhere else or a right click leaves it alone. The
// window closes after the first decision.
#include "mixer/popup/card.h"
#include "mixer/popup/panel_mouse.h"
#include "mixer/popup/panels.h"
#include "mixer/screen/keyboard.h"
#include "mixer/screen/mouse.h"
#include "mixer/screen/text_screen.h"

namespace {

constexpr PanelArea DIALOG_AREA(12, 40, 23, 78);

constexpr uint8_t ATTR_FRAME = 0x50;
constexpr uint8_t ATTR_TITLE = 0x5E;
constexpr uint8_t ATTR_RESET_BOX = 0x53;
constexpr uint8_t ATTR_RESET_TEXT = 0x5F;
constexpr uint8_t ATTR_EXIT_TEXT = 0x57;

struct Line {
    int16_t row;
    uint8_t attribute;
    const char* text;
};

constexpr Line lines[] = {
    {15, ATTR_RESET_TEXT, " To RESET the card: "}, {16, ATTR_RESET_TEXT, "   press <ENTER>    "},
    {17, ATTR_RESET_TEXT, "   or click here    "}, {20, ATTR_EXIT_TEXT, "To EXIT without reset"},
    {21, ATTR_EXIT_TEXT, "   press <ESC> or    "}, {22, ATTR_EXIT_TEXT, "     click here      "},
};

// The upper box's lines, without their first column.
bool in_reset_zone(int16_t row, int16_t column) {
    return row >= 15 && row <= 17 && column >= 49 && column <= 67;
}

enum class Decision { none, reset, leave };

Decision decide_by_key() {
    uint8_t ch = key_char(read_key());
    if (ch == CHAR_ESC) return Decision::leave;
    if (ch == CHAR_ENTER) return Decision::reset;
    return Decision::none;
}

// The left button first; the right one counts only when the left has no
// press.
Decision decide_by_mouse() {
    MouseCount press = mou_presses(MOUSE_LEFT);
    if (press.count != 0)
        return in_reset_zone(pointer_cell(press.y), pointer_cell(press.x)) ? Decision::reset
                                                                           : Decision::leave;
    if (mou_releases(MOUSE_RIGHT).count != 0) return Decision::leave;
    return Decision::none;
}

}  // namespace

void card_reset_dialog() {
    bool has_mouse = mou_reset() != 0;
    save_rect(DIALOG_AREA);
    draw_box(12, 40, 23, 77, ATTR_FRAME);
    draw_text(12, 55, "<RESET>", ATTR_TITLE);
    draw_box(14, 47, 18, 68, ATTR_RESET_BOX);
    for (const Line& l : lines) draw_text(l.row, 48, l.text, l.attribute);
    if (has_mouse) {
        mou_limit_x(328, 616);
        mou_limit_y(104, 176);
        mou_show();
    }

    Decision decision = Decision::none;
    while (decision == Decision::none) {
        if (key_waiting()) decision = decide_by_key();
        if (decision == Decision::none && has_mouse) decision = decide_by_mouse();
    }
    if (decision == Decision::reset) mixer_reset(MIXER_PAUSE);

    if (has_mouse) mou_hide();
    restore_rect(DIALOG_AREA);
    if (has_mouse) back_to_menu_pointer();
}
