#include "volume/card.h"

#include "runtime/io.h"
#include "volume/settings.h"

namespace vol {

namespace {

uint16_t index_port, data_port;

// The voice volume: every one of its bits is a level bit, and nothing plays
// while TAM-VOL runs from the prompt or a batch file.
constexpr uint8_t PROBE_REG = 0x04;

}  // namespace

void select_card(uint16_t base) {
    index_port = (uint16_t)(base + 4);
    data_port = (uint16_t)(base + 5);
}

uint8_t mixer_read(uint8_t reg) {
    outb(index_port, reg);
    io_pause(PAUSE);
    return inb(data_port);
}

void mixer_write(uint8_t reg, uint8_t value, uint8_t pause) {
    outb(index_port, reg);
    io_pause(pause);
    outb(data_port, value);
}

// An open bus reads the same byte whatever was written, so the turned
// value cannot come back from it.
bool mixer_answers() {
    uint8_t was = mixer_read(PROBE_REG);
    uint8_t probe = (uint8_t)~was;
    mixer_write(PROBE_REG, probe, NO_PAUSE);
    bool answers = mixer_read(PROBE_REG) == probe;
    mixer_write(PROBE_REG, was, NO_PAUSE);
    return answers;
}

}  // namespace vol
