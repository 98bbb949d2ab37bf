// Basic types shared by every component of the emulated PC.
#pragma once
#include <cstdint>

namespace emu {

// Virtual time in nanoseconds since power-on. It advances only with the
// guest's own execution (counted basic blocks) and with idle skips, never with
// the host's clock, so a run is a pure function of its inputs.
using Time = std::uint64_t;

constexpr Time kMicrosecond = 1000;
constexpr Time kMillisecond = 1000 * kMicrosecond;
constexpr Time kSecond = 1000 * kMillisecond;

// Linear address of a real-mode segment:offset pair.
constexpr std::uint32_t linear(std::uint16_t seg, std::uint16_t off) {
    return (std::uint32_t(seg) << 4) + off;
}

// A far pointer as DOS and the vector table lay it out: offset word first.
struct FarPtr {
    std::uint16_t off = 0;
    std::uint16_t seg = 0;
    std::uint32_t linear() const { return emu::linear(seg, off); }
    bool operator==(const FarPtr&) const = default;
};

}  // namespace emu
