// Base I/O address test: DSP reset and identification, then the FM chip's
// first timer. Either chip answering is proof that the card is there.
#include "setup/detect/detect.h"

namespace {

constexpr uint8_t kDspIdentify = 0xE0;
constexpr uint8_t kIdentifyData = 0xC6;
constexpr uint8_t kIdentifyAnswer = 0x39;  // the complement of C6h

constexpr uint8_t FM_TEST = 0x01;
constexpr uint8_t FM_TIMER1 = 0x02;
constexpr uint8_t FM_TIMER_CONTROL = 0x04;

bool dsp_identifies() {
    if (!dsp_reset()) return false;
    if (!dsp_write_timed(kDspIdentify)) return false;
    if (!dsp_write_timed(kIdentifyData)) return false;
    uint8_t answer;
    if (!dsp_read_timed(&answer)) return false;
    return answer == kIdentifyAnswer;
}

bool fm_timer_runs() {
    fm_write(FM_TEST, 0x00);
    fm_write(FM_TIMER_CONTROL, 0x60);  // mask both timers
    fm_write(FM_TIMER_CONTROL, 0x80);  // clear the timer flags
    if (!fm_status_wait(0x00)) return false;
    fm_write(FM_TIMER1, 0xFF);         // overflow after one step
    fm_write(FM_TIMER_CONTROL, 0x21);  // start timer 1, timer 2 masked
    if (!fm_status_wait(0xC0)) return false;
    fm_write(FM_TIMER_CONTROL, 0x60);
    fm_write(FM_TIMER_CONTROL, 0x80);
    return true;
}

}  // namespace

uint16_t probe_port() {
    uint16_t result = 0;
    if (dsp_identifies()) result = 4;
    // The FM test runs whatever the DSP said.
    if (fm_timer_runs()) result = (uint16_t)(result + 2);
    return result;
}
