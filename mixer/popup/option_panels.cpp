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

namespace {

constexpr int16_t OPTION_COLUMN = 52;
constexpr int16_t ZONE_LEFT = 52;  // a button answers on its text's columns
constexpr int16_t ZONE_RIGHT = 64;

// FM steering, bits 6-5 of register 06h; bits 3-1 are carried over.
constexpr PanelOption fm_options[] = {
    {12, OPTION_COLUMN, " NO STEERING ", 53, 0, 0x00, 0, 0x20, 0x60, ZONE_LEFT, ZONE_RIGHT, true},
    {15, OPTION_COLUMN, " ST TO LEFT  ", 59, 0, 0x20, 0, 0x40, 0x00, ZONE_LEFT, ZONE_RIGHT, true},
    {18, OPTION_COLUMN, " ST TO RIGHT ", 59, 0, 0x40, 0, 0x60, 0x20, ZONE_LEFT, ZONE_RIGHT, true},
    {21, OPTION_COLUMN, " MUTE        ", 53, 0, 0x60, 0, 0x00, 0x40, ZONE_LEFT, ZONE_RIGHT, true},
};
constexpr OptionPanel fm_panel = {
    10, 48, "<FM STEERING CONTROL>", REG_FM_OUTPUT, {0x60, 0x00}, 0x0E, false, true, fm_options, 4, nullptr,
};

// The converter's source in bits 2-1 of register 0Ch (10 lights no input)
// and its filter in bit 3; every other bit is written as 0.
constexpr uint8_t MIC = 0x00, CD = 0x02, LINE = 0x06;
constexpr PanelOption adc_options[] = {
    {12, OPTION_COLUMN, "   M I C     ", 55, 0, MIC, 0, CD, LINE, ZONE_LEFT, ZONE_RIGHT, true},
    {15, OPTION_COLUMN, "   C D       ", 55, 0, CD, 0, LINE, MIC, ZONE_LEFT, ZONE_RIGHT, true},
    {18, OPTION_COLUMN, "   L I N E   ", 55, 0, LINE, 0, MIC, CD, ZONE_LEFT, ZONE_RIGHT, true},
    {21, 46, "  L O W   ", 50, 1, 0x00, SCAN_LEFT, NO_VALUE, NO_VALUE, 47, 55, false},
    {21, 62, "  H I G H ", 64, 1, 0x08, SCAN_RIGHT, NO_VALUE, NO_VALUE, 63, 71, false},
};
constexpr GroupFrame filter_frame = {20, 42, 22, 75, 55, "<FILTER>"};
constexpr OptionPanel adc_panel = {
    10,          50, "<ADC INPUT SELECT>", REG_ADC_INPUT, {0x06, 0x08}, 0x00, false, true,
    adc_options, 5,  &filter_frame,
};

// The two-option panels know a key by one code, so "H" acts as Up and "P"
// as Down.
constexpr PanelOption adc_test_options[] = {
    {15, OPTION_COLUMN, "   O N       ", 55, 0, 1, SCAN_UP, NO_VALUE, NO_VALUE, ZONE_LEFT, ZONE_RIGHT, true},
    {19, OPTION_COLUMN, "   O F F     ", 57, 0, 0, SCAN_DOWN, NO_VALUE, NO_VALUE, ZONE_LEFT, ZONE_RIGHT,
     true},
};
constexpr OptionPanel adc_test_switch_panel = {
    12, 50,      "<ADC INPUT TEST>", ADC_TEST_SWITCH, {0x01, 0x00}, 0x00, true, false, adc_test_options,
    2,  nullptr,
};

// Bit 1 of register 0Eh; the whole byte is written.
constexpr PanelOption output_options[] = {
    {15, OPTION_COLUMN, " S T E R E O ", 53, 0, 0x02, SCAN_UP, NO_VALUE, NO_VALUE, ZONE_LEFT, ZONE_RIGHT,
     true},
    {19, OPTION_COLUMN, "   M O N O   ", 55, 0, 0x00, SCAN_DOWN, NO_VALUE, NO_VALUE, ZONE_LEFT, ZONE_RIGHT,
     true},
};
constexpr OptionPanel output_panel = {
    12, 50, "<STEREO/MONO SET>", REG_OUTPUT_MODE, {0x02, 0x00}, 0x00, true, false, output_options, 2, nullptr,
};

// The main window's bottom rows and the test area, which takes every mark
// away.
void redraw_window_bottom() {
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
    draw_box(21, 2, 23, 77, 0x01);
    if (adc_test_on == 0) draw_text(22, 28, ADC_TEST_OFF_TEXT, 0x01);
}

}  // namespace

void fm_steering_panel() { run_option_panel(fm_panel); }
void adc_input_panel() { run_option_panel(adc_panel); }
void stereo_mono_panel() { run_option_panel(output_panel); }

void adc_test_panel() {
    run_option_panel(adc_test_switch_panel);
    redraw_window_bottom();
}
