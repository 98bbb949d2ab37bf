// The four option panels: FM steering, the converter's input and filter,
// the input test switch and stereo/mono. Each is a table of values for the
// one routine in option_panel.cpp.
#include "mixer/popup/adc_test.h"
#include "mixer/popup/card.h"
#include "mixer/popup/menu.h"
#include "mixer/popup/option_panel.h"
#include "mixer/popup/panels.h"
#include "mixer/screen/keyboard.h"
#include "mixer/screen/text_screen.h"
#include "runtime/count.h"

namespace {

// Defines the option panels as constant data and gives the menu one entry function for each. An
// option's value is matched against the register bits under its group's mask, so the same table
// serves both to light the current option and to form the byte written. Each panel points at its
// option array, and run_option_panel reads both until the panel closes. The input test differs in
// two ways: it sets a switch instead of a mixer register, and its entry function repaints the
// bottom of the main window afterwards.
constexpr int16_t OPTION_COLUMN = 52;
constexpr int16_t ZONE_LEFT = 52;  // a button answers on its text's columns
// The zone is as wide as the button texts: 13 characters from column 52 end at column 64. A text
// of another length needs its zone changed too.
constexpr int16_t ZONE_RIGHT = 64;

// FM steering, bits 6-5 of register 06h; bits 3-1 are carried over.
constexpr PanelOption fm_options[] = {
    {.row = 12,
     .column = OPTION_COLUMN,
     .text = " NO STEERING ",
     .hot_column = 53,
     .value = 0x00,
     .up_from = 0x20,
     .down_from = 0x60,
     .zone_left = ZONE_LEFT,
     .zone_right = ZONE_RIGHT},
    {.row = 15,
     .column = OPTION_COLUMN,
     .text = " ST TO LEFT  ",
     .hot_column = 59,
     .value = 0x20,
     .up_from = 0x40,
     .down_from = 0x00,
     .zone_left = ZONE_LEFT,
     .zone_right = ZONE_RIGHT},
    {.row = 18,
     .column = OPTION_COLUMN,
     .text = " ST TO RIGHT ",
     .hot_column = 59,
     .value = 0x40,
     .up_from = 0x60,
     .down_from = 0x20,
     .zone_left = ZONE_LEFT,
     .zone_right = ZONE_RIGHT},
    {.row = 21,
     .column = OPTION_COLUMN,
     .text = " MUTE        ",
     .hot_column = 53,
     .value = 0x60,
     .up_from = 0x00,
     .down_from = 0x40,
     .zone_left = ZONE_LEFT,
     .zone_right = ZONE_RIGHT},
};
// For example, a register read as 4Ah gives 40h under the group mask, which lights ST TO RIGHT,
// and 0Ah to carry. Choosing MUTE then makes 6Ah. The second mask is 0 because every option here
// is in group 0.
constexpr OptionPanel fm_panel = {
    .area = option_panel_area(10),
    .title_column = 48,
    .title = "<FM STEERING CONTROL>",
    .reg = REG_FM_OUTPUT,
    .group_mask = {0x60, 0x00},
    .carried_mask = 0x0E,
    .scan_code_as_key = false,
    .park_before_key = true,
    .options = fm_options,
    .option_count = count_of(fm_options),
};

// The converter's source in bits 2-1 of register 0Ch (10 lights no input)
// and its filter in bit 3; every other bit is written as 0.
constexpr uint8_t MIC = 0x00, CD = 0x02, LINE = 0x06;
// Up and Down work only from a listed value: with 04h in the source bits no up_from or down_from
// matches, so a hot key or a click must choose. The filter pair has no such links; Left picks LOW
// and Right picks HIGH, without wrap-around. LOW's hot letter is its O, since L already belongs to
// LINE.
constexpr PanelOption adc_options[] = {
    {.row = 12,
     .column = OPTION_COLUMN,
     .text = "   M I C     ",
     .hot_column = 55,
     .value = MIC,
     .up_from = CD,
     .down_from = LINE,
     .zone_left = ZONE_LEFT,
     .zone_right = ZONE_RIGHT},
    {.row = 15,
     .column = OPTION_COLUMN,
     .text = "   C D       ",
     .hot_column = 55,
     .value = CD,
     .up_from = LINE,
     .down_from = MIC,
     .zone_left = ZONE_LEFT,
     .zone_right = ZONE_RIGHT},
    {.row = 18,
     .column = OPTION_COLUMN,
     .text = "   L I N E   ",
     .hot_column = 55,
     .value = LINE,
     .up_from = MIC,
     .down_from = CD,
     .zone_left = ZONE_LEFT,
     .zone_right = ZONE_RIGHT},
    {.row = 21,
     .column = 46,
     .text = "  L O W   ",
     .hot_column = 50,
     .group = 1,
     .value = 0x00,
     .code = SCAN_LEFT,
     .zone_left = 47,
     .zone_right = 55,
     .button = false},
    {.row = 21,
     .column = 62,
     .text = "  H I G H ",
     .hot_column = 64,
     .group = 1,
     .value = 0x08,
     .code = SCAN_RIGHT,
     .zone_left = 63,
     .zone_right = 71,
     .button = false},
};
// In order: top, left, bottom, right, title column, title. The frame encloses row 21, where the
// two filter options stand without button frames of their own.
constexpr GroupFrame filter_frame = {20, 42, 22, 75, 55, "<FILTER>"};
// Character and scan codes must stay apart here: Right's scan code, 4Dh, is also the character
// code of "M", so a single shared code would make MIC's hot key clash with HIGH.
constexpr OptionPanel adc_panel = {
    .area = option_panel_area(10),
    .title_column = 50,
    .title = "<ADC INPUT SELECT>",
    .reg = REG_ADC_INPUT,
    .group_mask = {0x06, 0x08},
    .carried_mask = 0x00,
    .scan_code_as_key = false,
    .park_before_key = true,
    .options = adc_options,
    .option_count = count_of(adc_options),
    .second_group = &filter_frame,
};

// The two-option panels know a key by one code, so "H" acts as Up and "P"
// as Down.
constexpr PanelOption adc_test_options[] = {
    {.row = 15,
     .column = OPTION_COLUMN,
     .text = "   O N       ",
     .hot_column = 55,
     .value = 1,
     .code = SCAN_UP,
     .zone_left = ZONE_LEFT,
     .zone_right = ZONE_RIGHT},
    {.row = 19,
     .column = OPTION_COLUMN,
     .text = "   O F F     ",
     .hot_column = 57,
     .value = 0,
     .code = SCAN_DOWN,
     .zone_left = ZONE_LEFT,
     .zone_right = ZONE_RIGHT},
};
// The mask keeps the switch to 0 or 1, the values of the two options.
constexpr OptionPanel adc_test_switch_panel = {
    .area = option_panel_area(12),
    .title_column = 50,
    .title = "<ADC INPUT TEST>",
    .reg = ADC_TEST_SWITCH,
    .group_mask = {0x01, 0x00},
    .carried_mask = 0x00,
    .scan_code_as_key = true,
    .park_before_key = false,
    .options = adc_test_options,
    .option_count = count_of(adc_test_options),
};

// Bit 1 of register 0Eh; the whole byte is written.
constexpr PanelOption output_options[] = {
    {.row = 15,
     .column = OPTION_COLUMN,
     .text = " S T E R E O ",
     .hot_column = 53,
     .value = 0x02,
     .code = SCAN_UP,
     .zone_left = ZONE_LEFT,
     .zone_right = ZONE_RIGHT},
    {.row = 19,
     .column = OPTION_COLUMN,
     .text = "   M O N O   ",
     .hot_column = 55,
     .value = 0x00,
     .code = SCAN_DOWN,
     .zone_left = ZONE_LEFT,
     .zone_right = ZONE_RIGHT},
};
// With nothing carried over, choosing MONO writes 00h whatever the other bits held.
constexpr OptionPanel output_panel = {
    .area = option_panel_area(12),
    .title_column = 50,
    .title = "<STEREO/MONO SET>",
    .reg = REG_OUTPUT_MODE,
    .group_mask = {0x02, 0x00},
    .carried_mask = 0x00,
    .scan_code_as_key = true,
    .park_before_key = false,
    .options = output_options,
    .option_count = count_of(output_options),
};

// The main window's bottom rows and the test area, which takes every mark
// away.
void redraw_window_bottom() {
    // Room for 80 screen columns and the closing NUL, which stays in place when the buffer is
    // refilled for row 24.
    char row[81];
    row[0] = (char)CH_VERTICAL;
    for (int16_t i = 1; i < 79; ++i) row[i] = ' ';
    row[79] = (char)CH_VERTICAL;
    row[80] = 0;
    draw_text(23, 0, row, 0x01);
    row[0] = (char)CH_LOWER_LEFT;
    for (int16_t i = 1; i < 79; ++i) row[i] = (char)CH_HORIZONTAL;
    row[79] = (char)CH_LOWER_RIGHT;
    draw_text(24, 0, row, 0x01);
    // Drawn after the blank row 23, because the box's bottom edge lies on that row.
    draw_box(21, 2, 23, 77, 0x01);
    if (adc_test_on == 0) draw_text(22, 28, ADC_TEST_OFF_TEXT, 0x01);
}

}  // namespace

void fm_steering_panel() { run_option_panel(fm_panel); }
void adc_input_panel() { run_option_panel(adc_panel); }
void stereo_mono_panel() { run_option_panel(output_panel); }

// The repaint has to come second: closing the panel puts back the screen as it was before the
// choice, and the OFF text depends on the switch as the panel left it.
void adc_test_panel() {
    run_option_panel(adc_test_switch_panel);
    redraw_window_bottom();
}
