#include "mixer/popup/line_adjusters.h"

#include "mixer/popup/card.h"
#include "mixer/popup/main_window.h"
#include "mixer/screen/keyboard.h"
#include "mixer/screen/text_screen.h"

uint16_t line_key;

namespace {

constexpr const char* reset_texts[] = {"OK", "NO"};
constexpr const char* level_texts[] = {
    " 0", " 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", "10", "11", "12", "13", "14", "15",
};
constexpr const char* fm_steering_texts[] = {"BOTH ", "LEFT ", "RIGHT", "MUTE "};
// Indices 2 and 6 are the microphone again, under its second encoding.
constexpr const char* adc_input_texts[] = {
    " MIC  L", " CD   L", " MIC  L", " LINE L", " MIC  H", " CD   H", " MIC  H", " LINE H",
};
constexpr const char* stereo_texts[] = {"OFF", "ON "};

constexpr uint8_t LEVEL_TOP = 15;
constexpr uint8_t MIC_LEVEL_TOP = 7;

// What an adjuster works on, taken from the register when it starts.
struct Setting {
    uint8_t reg;
    uint8_t choice;
    uint8_t kept;  // other bits carried into every write
    uint8_t top;   // the highest level
};

// What tells one adjuster from another.
struct AdjusterRules {
    int16_t column;            // of the value field on row 24
    const char* blank;         // clears the field in mode 13h
    const char* const* texts;  // indexed by the choice
    uint8_t (*step)(const Setting& s, bool left);
    // Runs after every key read, leaving or not.
    void (*after_key)(const Setting& s, uint16_t key);
};

uint8_t step_level(const Setting& s, bool left) { return level_step(s.choice, left, s.top); }
uint8_t step_fm_steering(const Setting& s, bool left) { return fm_steering_step(s.choice, left); }
uint8_t step_adc_input(const Setting& s, bool left) { return adc_input_step(s.choice, left); }
uint8_t other_choice(const Setting& s, bool) { return (uint8_t)(s.choice ^ 1); }

// Both channels get the level; the microphone's 0-7 stands in both nibbles.
void write_level(const Setting& s, uint16_t) {
    mixer_write(s.reg, (uint8_t)(s.choice * 16 + s.choice), MIXER_NO_PAUSE);
}
void write_fm_output(const Setting& s, uint16_t) {
    mixer_write(REG_FM_OUTPUT, (uint8_t)(s.choice << 5 | s.kept), MIXER_PAUSE);
}
void write_adc_input(const Setting& s, uint16_t) {
    mixer_write(REG_ADC_INPUT, (uint8_t)(s.choice << 1), MIXER_NO_PAUSE);
}
void write_output_mode(const Setting& s, uint16_t) {
    mixer_write(REG_OUTPUT_MODE, (uint8_t)(s.choice << 1), MIXER_PAUSE);
}
// The card is reset only by Enter while "OK" is shown.
void reset_on_enter(const Setting& s, uint16_t key) {
    if (key_char(key) == CHAR_ENTER && s.choice == 0) mixer_reset(MIXER_NO_PAUSE);
}

constexpr AdjusterRules reset_rules = {37, "  ", reset_texts, other_choice, reset_on_enter};
constexpr AdjusterRules level_rules = {37, "  ", level_texts, step_level, write_level};
constexpr AdjusterRules fm_steering_rules = {30, "         ", fm_steering_texts, step_fm_steering,
                                             write_fm_output};
constexpr AdjusterRules adc_input_rules = {30, "         ", adc_input_texts, step_adc_input, write_adc_input};
constexpr AdjusterRules stereo_rules = {35, "   ", stereo_texts, other_choice, write_output_mode};

// Drawing the value a second time takes it away again.
void toggle_value(const AdjusterRules& rules, const Setting& s) {
    draw_text_bios(LINE_ROW, rules.column, rules.texts[s.choice], ATTR_LINE_VALUE);
}

void blank_field(uint8_t mode, const AdjusterRules& rules) {
    if (mode == MODE_256_COLOURS) draw_text_bios(LINE_ROW, rules.column, rules.blank, ATTR_LINE_BLANK);
}

// The one loop of every adjuster. Keys typed after a leaving key are still
// handled here; the adjuster returns only when none waits, and the last
// leaving key read is the one passed on.
void adjust(uint8_t mode, const AdjusterRules& rules, Setting s) {
    line_key = 0;
    blank_field(mode, rules);
    toggle_value(rules, s);
    bool finished = false;
    for (;;) {
        if (key_waiting()) {
            uint16_t key = read_key();
            uint16_t leaving = leaving_code(key);
            if (leaving != 0) {
                finished = true;
                line_key = leaving;
            } else if (key_char(key) == 0 && (key_scan(key) == SCAN_LEFT || key_scan(key) == SCAN_RIGHT)) {
                toggle_value(rules, s);
                s.choice = rules.step(s, key_scan(key) == SCAN_LEFT);
                toggle_value(rules, s);
            }
            rules.after_key(s, key);
        } else if (finished) {
            break;
        }
    }
    toggle_value(rules, s);
    blank_field(mode, rules);
}

// The level is the register's low nibble: the right channel.
void adjust_register_level(uint8_t reg) {
    uint8_t top = reg == REG_MIC ? MIC_LEVEL_TOP : LEVEL_TOP;
    adjust_level(screen_mode, reg, (uint8_t)(mixer_read(reg, MIXER_SHORT_PAUSE) & top));
}

void adjust_volume_entry() { adjust_register_level(menu_volume_register[current_item]); }

}  // namespace

void (*const line_adjusters[MENU_ENTRIES])() = {
    adjust_reset,        adjust_volume_entry, adjust_volume_entry, adjust_volume_entry,
    adjust_volume_entry, adjust_volume_entry, adjust_volume_entry, adjust_fm_channel,
    adjust_adc_channel,  adjust_nothing,      adjust_stereo,       adjust_nothing,
};

void adjust_level(uint8_t mode, uint8_t reg, uint8_t level) {
    uint8_t top = reg == REG_MIC ? MIC_LEVEL_TOP : LEVEL_TOP;
    adjust(mode, level_rules, Setting{reg, level, 0, top});
}

void adjust_reset() { adjust(screen_mode, reset_rules, Setting{REG_RESET, 0, 0, 0}); }

void adjust_fm_channel() {
    uint8_t v = mixer_read(REG_FM_OUTPUT, MIXER_PAUSE);
    adjust(screen_mode, fm_steering_rules,
           Setting{REG_FM_OUTPUT, (uint8_t)(v >> 5 & 3), (uint8_t)(v & 0x0F), 0});
}

void adjust_adc_channel() {
    uint8_t v = mixer_read(REG_ADC_INPUT, MIXER_PAUSE);
    adjust(screen_mode, adc_input_rules, Setting{REG_ADC_INPUT, (uint8_t)(v >> 1 & 7), 0, 0});
}

void adjust_stereo() {
    uint8_t v = mixer_read(REG_OUTPUT_MODE, MIXER_PAUSE);
    adjust(screen_mode, stereo_rules, Setting{REG_OUTPUT_MODE, (uint8_t)(v >> 1 & 1), 0, 0});
}

// Entries 9 and 11 have nothing to set; line_key is left as it was.
void adjust_nothing() {}
