// Options of the sound card and the mouse (owned by the devices; the
// machine core only passes them through).
#pragma once
#include <cstdint>

#include "emu/types.h"

namespace emu {

// What one of the card's inputs (microphone, CD, line) carries, as the
// converter samples it: unsigned 8-bit samples around 80h.
struct InputSignal {
    enum class Kind {
        Silence,   // 80h all the time
        Tone,      // a sine of `amplitude` around 80h at `frequency_hz`
        Constant,  // `level` all the time
    };
    Kind kind = Kind::Silence;
    int amplitude = 0;          // 0-127, for Tone
    int frequency_hz = 440;     // for Tone
    std::uint8_t level = 0x80;  // for Constant

    static InputSignal silence() { return {}; }
    static InputSignal tone(int amplitude, int frequency_hz = 440) {
        InputSignal s;
        s.kind = Kind::Tone;
        s.amplitude = amplitude;
        s.frequency_hz = frequency_hz;
        return s;
    }
    static InputSignal constant(std::uint8_t level) {
        InputSignal s;
        s.kind = Kind::Constant;
        s.level = level;
        return s;
    }
};

struct CardOptions {
    bool present = true;
    // The jumpers: base port 220h or 240h, interrupt line 2, 5, 7 or 10, DMA
    // channel 0, 1 or 3. Other values are taken as they are (a test may want
    // a card where nobody looks for it).
    std::uint16_t base = 0x220;
    int irq = 7;
    int dma = 1;

    InputSignal mic, cd, line;

    // Faults a test can switch on.
    bool dsp_silent = false;       // the DSP never answers: no reset byte, always busy
    bool no_fm = false;            // no FM chip at base+8/9
    bool dma_unconnected = false;  // the DSP's DMA request never reaches the controller
    // Another device on this interrupt line (-1: none). With `noise_period`
    // 0 it holds the line raised from power-on (a device nobody services);
    // otherwise it raises it again every `noise_period`.
    int noise_irq = -1;
    Time noise_period = 0;
};

struct MouseOptions {
    enum class Driver {
        Installed,  // a driver at INT 33h
        None,       // vector 33h is 0000:0000
        IretOnly,   // vector 33h points at an IRET
    };
    Driver driver = Driver::Installed;
    bool has_mouse = true;           // false: a driver that finds no mouse (reset reports 0)
    std::uint16_t state_bytes = 64;  // what function 15h reports (at least the driver's own need)
};

}  // namespace emu
