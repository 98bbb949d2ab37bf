// From words to register values and from register values to the line that
// sets them again. Both work on the values the settings' registers hold
// (current[i]: the register of kSettings[i]), so neither touches the card.
#pragma once
#include <stdint.h>

#include "volume/settings.h"
#include "volume/text.h"
#include "volume/words.h"

namespace vol {

struct MixerWrite {
    uint8_t reg, value, pause;
};

// The writes that carry out the request's settings on a chip that holds
// `current`: one per register, in table order. A field not given keeps its
// value, and so do the carried bits; every other bit is written 0, as the
// window writes it. Returns the number of writes.
uint8_t plan_writes(const Request& r, const uint8_t current[kSettingCount], MixerWrite out[kSettingCount]);

// "TAM-VOL MASTER=13,13 ... OUTPUT=STEREO" for `current`.
void format_line(Text& line, const uint8_t current[kSettingCount]);

// The longest line format_line can make, and room for its zero.
constexpr uint16_t LINE_SIZE = 128;

}  // namespace vol
