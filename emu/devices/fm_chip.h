// The FM synthesizer's timers, as programs use them to find the chip: an
// index/status port and a data port. Register 02h is timer 1's start value
// (it counts up in 80 microsecond steps and overflows after 256), 03h timer
// 2's (320 microsecond steps); register 04h bit 0 and 1 run the timers, bits
// 6 and 5 mask their flags, and bit 7 clears the flags. The status port
// shows bit 7 (a flag is up), bit 6 (timer 1) and bit 5 (timer 2).
//
// Everything else of the synthesizer (voices, sound) is kept as a plain
// register file; no sound is made.
#pragma once
#include <array>
#include <cstdint>

#include "emu/types.h"

namespace emu {

class FmChip {
  public:
    static constexpr Time kTimer1Step = 80 * kMicrosecond;
    static constexpr Time kTimer2Step = 320 * kMicrosecond;

    void reset();
    void write_index(std::uint8_t i) { index_ = i; }
    void write_data(std::uint8_t v, Time now);
    std::uint8_t status(Time now);
    std::uint8_t reg(std::uint8_t i) const { return regs_[i]; }

  private:
    struct Timer {
        bool running = false;
        Time period = 0;         // (256 - start value) steps
        Time next_overflow = 0;  // while running
        std::uint8_t preset = 0;
        bool flag = false;
    };
    void settle(Time now);
    static void settle(Timer& t, bool masked, Time now);
    static void start_or_stop(Timer& t, bool on, Time step, Time now);

    std::uint8_t index_ = 0;
    std::array<std::uint8_t, 256> regs_{};
    Timer t1_, t2_;
};

}  // namespace emu
