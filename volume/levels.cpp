/*
 * Packs a checked request into register values and unpacks register values into the printed line.
 * plan_writes walks kSettings one register at a time and merges that register's settings through
 * encode; format_line walks the same table row by row and names choices through choice_name.
 * Levels and codes are not range-checked here, so the request must come from a successful
 * parse_words.
 */
#include "volume/levels.h"

namespace vol {

namespace {

// 13,7 packs to D7h, MIC=5 to 55h, and FMOUT's RIGHT, code 2 at shift 5, to 40h.
uint8_t encode(const Setting& s, uint8_t left, uint8_t right) {
    switch (s.kind) {
    case Kind::Pair:
        return (uint8_t)(left << 4 | right);
    case Kind::Mic:
        return (uint8_t)(left << 4 | left);
    default:
        return (uint8_t)(left << s.shift);
    }
}

const char* choice_name(const Setting& s, uint8_t value) {
    uint8_t code = (uint8_t)((value >> s.shift) & s.mask);
    for (uint8_t c = 0; c < s.choices; ++c)
        if (kChoices[s.first_choice + c].code == code) return kChoices[s.first_choice + c].name;
    return kChoices[s.first_choice].name;
}

}  // namespace

uint8_t plan_writes(const Request& r, const uint8_t current[kSettingCount], MixerWrite out[kSettingCount]) {
    uint8_t count = 0;
    for (uint8_t first = 0; first < kSettingCount;) {
        uint8_t end = first;
        while (end < kSettingCount && kSettings[end].reg == kSettings[first].reg) ++end;
        uint8_t keep = 0, value = 0;
        bool any = false;
        for (uint8_t i = first; i < end; ++i) {
            const Setting& s = kSettings[i];
            // INPUT=CD alone, with 0Ch holding 08h, gives value 02h and, from FILTER, keep 08h, so
            // 0Ah is written and the filter stays HIGH.
            if (r.given & (1u << i)) {
                any = true;
                keep |= s.carried;
                value |= encode(s, r.left[i], r.right[i]);
            } else {
                keep |= field_bits(s);
            }
        }
        if (any)
            out[count++] = MixerWrite{kSettings[first].reg, (uint8_t)(value | (current[first] & keep)),
                                      kSettings[first].pause};
        first = end;
    }
    return count;
}

void format_line(Text& line, const uint8_t current[kSettingCount]) {
    line.add("TAM-VOL");
    for (uint8_t i = 0; i < kSettingCount; ++i) {
        const Setting& s = kSettings[i];
        uint8_t v = current[i];
        line.add_char(' ');
        line.add(s.name);
        line.add_char('=');
        if (s.kind == Kind::Pair) {
            line.add_decimal((uint8_t)(v >> 4));
            line.add_char(',');
            line.add_decimal(v & 0x0F);
        } else if (s.kind == Kind::Mic) {
            // Only the low copy of the level is read; bits 6-4 do not count.
            line.add_decimal(v & 7);
        } else {
            line.add(choice_name(s, v));
        }
    }
}

}  // namespace vol
