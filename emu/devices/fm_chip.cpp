#include "emu/devices/fm_chip.h"

namespace emu {

namespace {
constexpr std::uint8_t kTimer1 = 0x02;
constexpr std::uint8_t kTimer2 = 0x03;
constexpr std::uint8_t kControl = 0x04;
constexpr std::uint8_t kClearFlags = 0x80;
constexpr std::uint8_t kMask1 = 0x40;
constexpr std::uint8_t kMask2 = 0x20;
constexpr std::uint8_t kRun2 = 0x02;
constexpr std::uint8_t kRun1 = 0x01;
}  // namespace

void FmChip::reset() {
    index_ = 0;
    regs_.fill(0);
    t1_ = Timer{};
    t2_ = Timer{};
}

// A running timer overflows every (256 - preset) steps, reloading its start
// value each time; a masked timer does not raise its flag.
void FmChip::settle(Timer& t, bool masked, Time now) {
    if (!t.running || now < t.next_overflow) return;
    if (!masked) t.flag = true;
    t.next_overflow += ((now - t.next_overflow) / t.period + 1) * t.period;
}

// Starting a timer loads its start value; counting goes on from there.
void FmChip::start_or_stop(Timer& t, bool on, Time step, Time now) {
    if (on && !t.running) {
        t.period = Time(256 - t.preset) * step;
        t.next_overflow = now + t.period;
    }
    t.running = on;
}

void FmChip::settle(Time now) {
    std::uint8_t c = regs_[kControl];
    settle(t1_, (c & kMask1) != 0, now);
    settle(t2_, (c & kMask2) != 0, now);
}

void FmChip::write_data(std::uint8_t v, Time now) {
    settle(now);
    switch (index_) {
    case kTimer1:
        t1_.preset = v;
        break;
    case kTimer2:
        t2_.preset = v;
        break;
    case kControl:
        if (v & kClearFlags) {
            // The flag reset leaves the timers and masks as they were.
            t1_.flag = t2_.flag = false;
            return;
        }
        start_or_stop(t1_, (v & kRun1) != 0, kTimer1Step, now);
        start_or_stop(t2_, (v & kRun2) != 0, kTimer2Step, now);
        break;
    default:
        break;
    }
    regs_[index_] = v;
}

std::uint8_t FmChip::status(Time now) {
    settle(now);
    std::uint8_t s = 0;
    if (t1_.flag) s |= 0x40;
    if (t2_.flag) s |= 0x20;
    if (s) s |= 0x80;
    return s;
}

}  // namespace emu
