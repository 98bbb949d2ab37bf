// What TAM-VOL's words mean on the mixer chip: one row per word, with the
// register and the bits it sets, laid out as TAM-MIX's window writes them.
// The parser, the writes and the printed line all read this table.
#pragma once
#include <stdint.h>

namespace vol {

enum class Kind : uint8_t {
    Pair,    // left level in bits 7-4, right in bits 3-0, 0-15 each
    Mic,     // level 0-7 in bits 2-0, written into bits 6-4 as well
    Choice,  // a named field of `mask` bits at `shift`
};

struct Choice {
    char name[7];
    uint8_t code;  // the field's value
};

struct Setting {
    char name[7];
    uint8_t reg;
    Kind kind;
    uint8_t shift, mask;  // Choice: field = (register >> shift) & mask
    uint8_t carried;      // bits written back as they were read
    uint8_t pause;        // no-operations between index and data
    uint8_t first_choice, choices;
};

// Pauses as the window's writes have them: none for the volumes, the
// ordinary one for everything else.
constexpr uint8_t NO_PAUSE = 0;
constexpr uint8_t PAUSE = 6;

constexpr uint8_t REG_RESET = 0x00;

// The names of the choices; a register code that no name has (the second
// encoding of the microphone input, 10) shows as the setting's first name.
inline constexpr Choice kChoices[] = {
    {"BOTH", 0},   {"LEFT", 1}, {"RIGHT", 2}, {"MUTE", 3},  // FMOUT, bits 6-5 of 06h
    {"MIC", 0},    {"CD", 1},   {"LINE", 3},                // INPUT, bits 2-1 of 0Ch
    {"LOW", 0},    {"HIGH", 1},                             // FILTER, bit 3 of 0Ch
    {"STEREO", 1}, {"MONO", 0},                             // OUTPUT, bit 1 of 0Eh
};

// In the order of the window's menu and of the printed line. Settings of
// one register stand side by side (INPUT and FILTER share 0Ch).
inline constexpr Setting kSettings[] = {
    {"MASTER", 0x22, Kind::Pair, 0, 0, 0, NO_PAUSE, 0, 0},
    {"VOC", 0x04, Kind::Pair, 0, 0, 0, NO_PAUSE, 0, 0},
    {"LINE", 0x2E, Kind::Pair, 0, 0, 0, NO_PAUSE, 0, 0},
    {"CD", 0x28, Kind::Pair, 0, 0, 0, NO_PAUSE, 0, 0},
    {"MIC", 0x0A, Kind::Mic, 0, 0, 0, NO_PAUSE, 0, 0},
    {"FM", 0x26, Kind::Pair, 0, 0, 0, NO_PAUSE, 0, 0},
    // The other FM output settings in bits 3-0 are carried over, as the
    // function line does; bits 7 and 4 are written 0.
    {"FMOUT", 0x06, Kind::Choice, 5, 3, 0x0F, PAUSE, 0, 4},
    {"INPUT", 0x0C, Kind::Choice, 1, 3, 0, PAUSE, 4, 3},
    {"FILTER", 0x0C, Kind::Choice, 3, 1, 0, PAUSE, 7, 2},
    {"OUTPUT", 0x0E, Kind::Choice, 1, 1, 0, PAUSE, 9, 2},
};
constexpr uint8_t kSettingCount = sizeof kSettings / sizeof kSettings[0];

constexpr uint8_t max_level(const Setting& s) { return s.kind == Kind::Mic ? 7 : 15; }

// The field's bits within the register.
constexpr uint8_t field_bits(const Setting& s) {
    return s.kind == Kind::Choice ? (uint8_t)(s.mask << s.shift) : s.kind == Kind::Mic ? 0x77 : 0xFF;
}

// The table's own rules, checked by the build: every choice fits its field,
// and the settings of one register stand side by side.
constexpr bool table_holds() {
    for (uint8_t i = 0; i < kSettingCount; ++i) {
        const Setting& s = kSettings[i];
        if (s.first_choice + s.choices > sizeof kChoices / sizeof kChoices[0]) return false;
        for (uint8_t c = 0; c < s.choices; ++c)
            if ((kChoices[s.first_choice + c].code & ~s.mask) != 0) return false;
        for (uint8_t j = (uint8_t)(i + 2); j < kSettingCount; ++j)
            if (kSettings[j].reg == s.reg && kSettings[j - 1].reg != s.reg) return false;
    }
    return true;
}
static_assert(table_holds(), "a choice outside its field, or a register's settings apart");

}  // namespace vol
