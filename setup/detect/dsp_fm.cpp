// The DSP and FM chip access the three tests share.
// Every wait here is a bounded number of port reads, so an empty address
// answers quickly instead of hanging the program.
#include "runtime/io.h"
#include "setup/detect/detect.h"

namespace {

constexpr int kDspPolls = 512;
constexpr int kResetAttempts = 32;
constexpr int kFmStatusPolls = 64;
constexpr uint8_t kDspReady = 0xAA;

uint16_t card_port(uint16_t offset) { return (uint16_t)(detect_state.base_port + offset); }

// A fixed number of turns of an empty loop, not scaled to the processor's
// speed; the empty asm keeps the compiler from dropping it.
void busy_wait(uint16_t iterations) {
    for (uint16_t i = iterations; i != 0; --i) asm volatile("");
}

}  // namespace

bool dsp_read_timed(uint8_t* byte) {
    for (int i = 0; i < kDspPolls; ++i) {
        if (inb(card_port(DSP_STATUS_PORT)) & 0x80) {
            *byte = inb(card_port(DSP_READ_PORT));
            return true;
        }
    }
    return false;
}

bool dsp_write_timed(uint8_t byte) {
    for (int i = 0; i < kDspPolls; ++i) {
        if (!(inb(card_port(DSP_WRITE_PORT)) & 0x80)) {
            outb(card_port(DSP_WRITE_PORT), byte);
            return true;
        }
    }
    return false;
}

// The interrupt and DMA tests do not look at the outcome: a DSP that takes
// no commands simply never raises its interrupt, and the test fails.
void dsp_write(uint8_t byte) { (void)dsp_write_timed(byte); }

bool dsp_reset() {
    outb(card_port(DSP_RESET_PORT), 0x01);
    // 256 turns: an 8-bit counter from 0 down through FFh back to 0.
    uint8_t count = 0;
    do {
        asm volatile("");
        --count;
    } while (count != 0);
    outb(card_port(DSP_RESET_PORT), 0x00);
    for (int attempt = 0; attempt < kResetAttempts; ++attempt) {
        uint8_t byte;
        if (dsp_read_timed(&byte) && byte == kDspReady) return true;
    }
    return false;
}

void fm_write(uint8_t reg, uint8_t value) {
    outb(card_port(FM_INDEX_PORT), reg);
    busy_wait(detect_state.fm_index_delay);
    outb(card_port(FM_DATA_PORT), value);
    busy_wait(detect_state.fm_data_delay);
}

bool fm_status_wait(uint8_t expected) {
    for (int i = 0; i < kFmStatusPolls; ++i) {
        if ((inb(card_port(FM_INDEX_PORT)) & 0xE0) == (expected & 0xE0)) return true;
    }
    return false;
}
