/*
 * Runs a pop-up panel of options described by a table, where each choice takes effect as soon as
 * it is made. run_option_panel draws the panel, splits the present setting into a value for each
 * of two groups plus the bits to be carried along, and lights the matching options. It then polls
 * keyboard and mouse until one of them asks to close. Both lead to choose, which redraws the
 * group, updates the shared PanelState and writes the whole setting back.
 */
#include "mixer/popup/option_panel.h"

#include "mixer/popup/adc_test.h"
#include "mixer/popup/card.h"
#include "mixer/popup/panel_mouse.h"
#include "mixer/screen/keyboard.h"
#include "mixer/screen/mouse.h"
#include "mixer/screen/text_screen.h"

namespace {

constexpr int16_t FRAME_RIGHT = 77;
constexpr int16_t OK_COLUMN = 41;
constexpr int16_t OK_LAST_COLUMN = 45;
constexpr int16_t BUTTON_LEFT = 51;
constexpr int16_t BUTTON_RIGHT = 65;

constexpr uint8_t ATTR_FRAME = 0x34;   // the frame and titles
constexpr uint8_t ATTR_BUTTON = 0x31;  // "< OK >" and the button frames
constexpr uint8_t ATTR_OPTION = 0x17;
constexpr uint8_t ATTR_HOT_LETTER = 0x1B;
constexpr uint8_t ATTR_CURRENT = 0x5E;

struct PanelState {
    const OptionPanel& panel;
    bool has_mouse;
    uint8_t current[2];  // each group's value; it may match no option
    // Bits under carried_mask, read once at opening and put back by every write.
    uint8_t carried;
};

void draw_option(const PanelOption& o, bool lit) {
    draw_text(o.row, o.column, o.text, lit ? ATTR_CURRENT : ATTR_OPTION);
    if (lit) return;
    // hot_column is a screen column, so the text's own column is subtracted to get the index into
    // it.
    char letter[2] = {o.text[o.hot_column - o.column], 0};
    draw_text(o.row, o.hot_column, letter, ATTR_HOT_LETTER);
}

uint8_t read_setting(const OptionPanel& panel) {
    // Here reg stands for a flag in memory instead of a mixer register; the menu loop runs the
    // test tick while it is 1.
    if (panel.reg == ADC_TEST_SWITCH) return adc_test_on;
    return mixer_read(panel.reg, MIXER_PAUSE);
}

void write_setting(const PanelState& s) {
    // Group values keep their register bit positions, so they are combined without shifting.
    uint8_t v = (uint8_t)(s.carried | s.current[0] | s.current[1]);
    if (s.panel.reg == ADC_TEST_SWITCH)
        adc_test_on = v;
    else
        mixer_write(s.panel.reg, v, MIXER_PAUSE);
}

// Choosing the option that is already current draws and writes again.
void choose(PanelState& s, const PanelOption& chosen) {
    const OptionPanel& panel = s.panel;
    for (uint8_t i = 0; i < panel.option_count; ++i) {
        const PanelOption& o = panel.options[i];
        // The whole group is redrawn, which unlights the previous choice; the other group keeps
        // its own.
        if (o.group == chosen.group) draw_option(o, &o == &chosen);
    }
    s.current[chosen.group] = chosen.value;
    write_setting(s);
}

bool is_letter(uint8_t code, const PanelOption& o) {
    uint8_t letter = (uint8_t)o.text[o.hot_column - o.column];
    // Setting bit 5 turns a capital into its small letter: "H" is 48h, "h" is 68h.
    return code == letter || code == (uint8_t)(letter | 0x20);
}

// The first option whose rule the key matches, or null.
const PanelOption* option_for_key(const PanelState& s, uint16_t key) {
    const OptionPanel& panel = s.panel;
    uint8_t ch = key_char(key);
    // Arrows and the other keys without a character.
    uint8_t scan = ch == 0 ? key_scan(key) : 0;
    uint8_t letter = ch;
    // One code for every key: "H" and Up are then the same key, and so are
    // End and "O".
    if (panel.scan_code_as_key) letter = scan = ch != 0 ? ch : scan;
    for (uint8_t i = 0; i < panel.option_count; ++i) {
        const PanelOption& o = panel.options[i];
        uint8_t current = s.current[o.group];
        // The test for a zero code matters: scan is 0 for ordinary character keys, which would
        // otherwise match every option without a code. up_from and down_from hold the value that
        // must be current for the arrow to land on this option.
        if (is_letter(letter, o) || (o.code != 0 && scan == o.code) ||
            (scan == SCAN_UP && current == o.up_from) || (scan == SCAN_DOWN && current == o.down_from))
            return &o;
    }
    return nullptr;
}

enum class Turn { stay, close };

Turn key_turn(PanelState& s) {
    if (s.has_mouse && s.panel.park_before_key) mou_move(0, 0);  // clamped to the corner
    uint16_t key = read_key();
    uint8_t ch = key_char(key);
    // Both keys only close the panel; earlier choices are already written and stay.
    if (ch == CHAR_ESC || ch == CHAR_ENTER) return Turn::close;
    if (const PanelOption* o = option_for_key(s, key)) choose(s, *o);
    return Turn::stay;
}

Turn mouse_turn(PanelState& s) {
    if (mou_releases(MOUSE_RIGHT).count != 0) return Turn::close;
    if (mou_presses(MOUSE_LEFT).count == 0) return Turn::stay;
    // The click is judged by where the pointer is now, and the same reading puts it back after the
    // redraw.
    MouseReading at = mou_read();
    int16_t column = pointer_cell(at.x), row = pointer_cell(at.y);
    if (row == s.panel.area.top + 1 && column >= OK_COLUMN && column <= OK_LAST_COLUMN) return Turn::close;
    for (uint8_t i = 0; i < s.panel.option_count; ++i) {
        const PanelOption& o = s.panel.options[i];
        if (row == o.row && column >= o.zone_left && column <= o.zone_right) {
            // Out of the way while the texts are rewritten.
            mou_move(0, 0);
            choose(s, o);
            mou_move(at.x, at.y);
            break;
        }
    }
    return Turn::stay;
}

void draw_panel(const OptionPanel& panel) {
    save_rect(panel.area);
    draw_box(panel.area.top, OPTION_FRAME_LEFT, OPTION_PANEL_BOTTOM, FRAME_RIGHT, ATTR_FRAME);
    draw_text(panel.area.top, panel.title_column, panel.title, ATTR_FRAME);
    draw_text((int16_t)(panel.area.top + 1), OK_COLUMN, "< OK >", ATTR_BUTTON);
    for (uint8_t i = 0; i < panel.option_count; ++i) {
        const PanelOption& o = panel.options[i];
        // Drawn once, just before the first option of group 1, so the table must list group 0
        // first.
        if (panel.second_group && i > 0 && o.group == 1 && panel.options[i - 1].group == 0) {
            const GroupFrame& g = *panel.second_group;
            draw_box(g.top, g.left, g.bottom, g.right, ATTR_FRAME);
            draw_text(g.top, g.title_column, g.title, ATTR_FRAME);
        }
        if (o.button)
            draw_box((int16_t)(o.row - 1), BUTTON_LEFT, (int16_t)(o.row + 1), BUTTON_RIGHT, ATTR_BUTTON);
        draw_option(o, false);
    }
}

}  // namespace

void run_option_panel(const OptionPanel& panel) {
    PanelState s{panel, mou_reset() != 0, {0, 0}, 0};
    draw_panel(panel);
    uint8_t v = read_setting(panel);
    s.current[0] = (uint8_t)(v & panel.group_mask[0]);
    s.current[1] = (uint8_t)(v & panel.group_mask[1]);
    s.carried = (uint8_t)(v & panel.carried_mask);
    for (uint8_t i = 0; i < panel.option_count; ++i) {
        const PanelOption& o = panel.options[i];
        // A value that matches no option leaves its group unlit.
        if (o.value == s.current[o.group]) draw_option(o, true);
    }
    if (s.has_mouse) {
        // In pixels, eight to a cell: columns 41 to 77, and rows from the "< OK >" line to 22.
        mou_limit_x(328, 616);
        mou_limit_y((int16_t)((panel.area.top + 1) * 8), 176);
        mou_show();
    }

    for (;;) {
        if (key_waiting() && key_turn(s) == Turn::close) break;
        if (s.has_mouse && mouse_turn(s) == Turn::close) break;
    }

    // Hidden before the saved cells return, so the pointer is not drawn over them meanwhile.
    if (s.has_mouse) mou_hide();
    restore_rect(panel.area);
    if (s.has_mouse) back_to_menu_pointer();
}
