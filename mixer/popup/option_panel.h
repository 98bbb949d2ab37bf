// The option panels: a frame at the right of the screen with a title and
// "< OK >", one button per option with its hot letter in its own colour,
// the current option lit, hot keys and arrows to choose, clicks on the
// buttons. One routine runs them all; each panel is a table of values.
#pragma once
#include <stdint.h>

#include "mixer/screen/text_screen.h"

constexpr uint8_t NO_VALUE = 0xFF;  // Up or Down lead to the option from nowhere

struct PanelOption {
    int16_t row, column;  // of the text; a button frame spans the rows above and below
    const char* text;
    // The hot letter's column. The letter shown there, in either case, is
    // the option's hot key.
    int16_t hot_column;
    uint8_t group = 0;  // the panel's first or second group of options
    uint8_t value;      // the option's bits in the register (or the value of the switch)
    uint8_t code = 0;   // one more key that chooses the option (an arrow's scan code), 0 for none
    // Up and Down choose this option from the option of its group with this
    // value, so they step through the group with wrap-around.
    uint8_t up_from = NO_VALUE, down_from = NO_VALUE;
    int16_t zone_left, zone_right;  // columns that answer a click on `row`
    bool button = true;             // drawn on a framed button
};

// A frame around the second group, with its title on the top edge.
struct GroupFrame {
    int16_t top, left, bottom, right;
    int16_t title_column;
    const char* title;
};

// The switch of the input test instead of a mixer register.
constexpr uint8_t ADC_TEST_SWITCH = 0xFF;

// Every option panel's frame spans columns 40-77 from its top row down to
// row 23; what it saves and restores reaches one column further.
constexpr int16_t OPTION_FRAME_LEFT = 40;
constexpr int16_t OPTION_PANEL_BOTTOM = 23;
consteval PanelArea option_panel_area(int16_t top) {
    return PanelArea(top, OPTION_FRAME_LEFT, OPTION_PANEL_BOTTOM, 78);
}

struct OptionPanel {
    // What the panel covers; its top row is the frame's, "< OK >" is on the
    // row below.
    PanelArea area;
    int16_t title_column;
    const char* title;
    uint8_t reg;            // mixer register, or ADC_TEST_SWITCH
    uint8_t group_mask[2];  // where each group's value lies in the register
    uint8_t carried_mask;   // bits written back as they were read
    // Keys are told apart by their character code, or by the scan code when
    // the character code is 0; otherwise hot keys go by the character code
    // and option codes by the scan code of keys without one.
    bool scan_code_as_key;
    bool park_before_key;  // the pointer goes to the corner before a key is read
    const PanelOption* options;
    uint8_t option_count;
    const GroupFrame* second_group = nullptr;  // drawn before the second group's options, or null
};

#ifdef TAM_DOS
// Opens the panel, runs it until Enter, Esc, "< OK >" or a right click,
// and puts back what it covered.
void run_option_panel(const OptionPanel& panel);
#endif
