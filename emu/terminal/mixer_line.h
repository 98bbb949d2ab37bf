// The line below the screen that shows the card's mixer registers: the
// registers the chip defines, in index order, and after them any other
// register a program changed. A register that changed stays marked for a
// moment, so a change made through the pop-up is seen as it happens.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace emu::terminal {

class MixerLine {
  public:
    static constexpr std::uint64_t kMarkMs = 1500;  // how long a change stays marked
    static constexpr std::size_t kWidth = 80;

    struct Segment {
        std::string text;
        bool marked = false;
        bool operator==(const Segment&) const = default;
    };

    // Take the registers as they are at `now_ms` (a wall clock in ms).
    void update(const std::array<std::uint8_t, 256>& regs, std::uint64_t now_ms);
    // The machine has no card.
    void no_card() { card_ = false; }
    std::vector<Segment> segments(std::uint64_t now_ms) const;
    std::string text(std::uint64_t now_ms) const;  // the segments joined

  private:
    bool card_ = true;
    bool seen_ = false;
    std::array<std::uint8_t, 256> regs_{};
    std::array<std::uint64_t, 256> changed_at_{};
    std::array<bool, 256> ever_changed_{};
    std::vector<std::uint8_t> extra_;  // other registers, in the order they first changed
};

}  // namespace emu::terminal
