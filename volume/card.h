// The mixer chip behind the card's index and data ports (base + 4, + 5).
#pragma once
#include <stdint.h>

namespace vol {

void select_card(uint16_t base);
uint8_t mixer_read(uint8_t reg);
void mixer_write(uint8_t reg, uint8_t value, uint8_t pause);
// Whether a mixer keeps what is written at the selected ports: one register
// written with every bit turned and read back, then put back as it was.
bool mixer_answers();

}  // namespace vol
