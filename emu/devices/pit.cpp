#include "emu/devices/pit.h"

#include "emu/devices/irq_wires.h"
#include "emu/machine.h"

namespace emu {

namespace {
using u128 = unsigned __int128;
// The product needs 128 bits, since nanosecond arithmetic would overflow 64 bits after a few hours
// of ticks. The result rounds down.
Time ticks_to_ns(std::uint64_t ticks) { return Time(u128(ticks) * kSecond / kPitHz); }
std::uint64_t ns_to_ticks(Time ns) { return std::uint64_t(u128(ns) * kPitHz / kSecond); }
std::uint32_t reload_of(std::uint16_t r) { return r ? r : 65536u; }
}  // namespace

void Pit::reset() {
    if (event_) machine_.cancel(event_);
    event_ = 0;
    for (auto& c : ch_) c = Channel{};
    ch_[2].gate = false;
    // The BIOS programs channel 0 to mode 3 with 65536: IRQ 0 18.2 times a second.
    program(0);
}

Time Pit::period() const { return ticks_to_ns(reload_of(ch_[0].reload)); }

std::uint32_t Pit::count_now(const Channel& c) const {
    std::uint32_t r = reload_of(c.reload);
    Time now = machine_.now();
    std::uint64_t elapsed = ns_to_ticks(now - c.start);
    std::uint32_t pos = std::uint32_t(elapsed % r);
    std::uint32_t count = r - pos;
    // With a reload of 1000, 100 ticks in gives 900 * 2 % 1000 = 800, and 600 ticks in gives 800
    // again: two sweeps per period.
    if (c.mode == 3) count = (count * 2) % r;  // square wave counts down by two
    return count & 0xFFFF;
}

void Pit::program(int ch) {
    Channel& c = ch_[ch];
    c.start = machine_.now();
    if (ch != 0) return;
    if (event_) machine_.cancel(event_);
    periods_ = 1;
    next_tick_ = c.start + period();
    event_ = machine_.schedule(next_tick_, [this] { tick(); });
}

void Pit::tick() {
    wires_.pulse(0);
    // Keep ticks on the exact grid from the programming moment.
    const Channel& c = ch_[0];
    ++periods_;
    // Multiplying from the start keeps the rounding of a single period from adding up.
    next_tick_ = c.start + ticks_to_ns(periods_ * reload_of(c.reload));
    // A tick that runs late is followed 1 ns later by the next, until the grid is caught up.
    if (next_tick_ <= machine_.now()) next_tick_ = machine_.now() + 1;
    event_ = machine_.schedule(next_tick_, [this] { tick(); });
}

bool Pit::channel2_output() const {
    const Channel& c = ch_[2];
    if (!c.gate) return true;
    std::uint32_t r = reload_of(c.reload);
    std::uint64_t pos = ns_to_ticks(machine_.now() - c.start) % r;
    return pos < r / 2;
}

void Pit::set_channel2_gate(bool on) {
    // Only a rising gate restarts the count; writing port 61h with the gate already open keeps the
    // phase.
    if (on && !ch_[2].gate) ch_[2].start = machine_.now();
    ch_[2].gate = on;
}

std::uint8_t Pit::in8(std::uint16_t port) {
    int ch = port & 3;
    if (ch == 3) return 0xFF;
    Channel& c = ch_[ch];
    std::uint16_t v = c.latched ? c.latch : std::uint16_t(count_now(c));
    std::uint8_t out;
    if (c.access == 1)
        out = std::uint8_t(v);
    else if (c.access == 2)
        out = std::uint8_t(v >> 8);
    else {
        out = c.read_hi ? std::uint8_t(v >> 8) : std::uint8_t(v);
        // A latched count is held until its high byte is read.
        if (c.read_hi) c.latched = false;
        c.read_hi = !c.read_hi;
        return out;
    }
    c.latched = false;
    return out;
}

void Pit::out8(std::uint16_t port, std::uint8_t value) {
    int ch = port & 3;
    if (ch == 3) {
        int sel = value >> 6;
        if (sel == 3) return;  // read-back: not on this timer
        Channel& c = ch_[sel];
        int access = (value >> 4) & 3;
        if (access == 0) {
            c.latch = std::uint16_t(count_now(c));
            c.latched = true;
            c.read_hi = false;
            return;
        }
        c.access = std::uint8_t(access);
        c.mode = std::uint8_t((value >> 1) & 7);
        // Modes 6 and 7 are aliases of 2 and 3.
        if (c.mode > 5) c.mode = std::uint8_t(c.mode - 4);
        c.write_hi = false;
        c.read_hi = false;
        return;
    }
    Channel& c = ch_[ch];
    if (c.access == 1) {
        c.reload = value;
    } else if (c.access == 2) {
        c.reload = std::uint16_t(value << 8);
    } else if (!c.write_hi) {
        // The old reload stays in force until the high byte arrives.
        c.pending_lo = value;
        c.write_hi = true;
        return;
    } else {
        c.reload = std::uint16_t(c.pending_lo | (value << 8));
        c.write_hi = false;
    }
    program(ch);
}

}  // namespace emu
