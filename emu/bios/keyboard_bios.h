// The keyboard BIOS: INT 09h (scan codes to key words, shift state at
// 0040:0017, the 16-key buffer at 0040:001E) and INT 16h.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "emu/machine.h"

namespace emu {

// BIOS data area shift-state bits (0040:0017).
constexpr std::uint8_t kShiftRight = 0x01;
constexpr std::uint8_t kShiftLeft = 0x02;
constexpr std::uint8_t kShiftCtrl = 0x04;
constexpr std::uint8_t kShiftAlt = 0x08;
constexpr std::uint8_t kShiftScroll = 0x10;
constexpr std::uint8_t kShiftNum = 0x20;
constexpr std::uint8_t kShiftCaps = 0x40;
constexpr std::uint8_t kShiftInsert = 0x80;

class KeyboardBios : public Component {
  public:
    explicit KeyboardBios(Machine& m);
    void reset() override;

    // The BIOS buffer, for host services that read keys the way INT 16h
    // does (DOS's console input): the key word (scan code high, character
    // low) as function 10h gives it.
    std::optional<std::uint16_t> peek() const;
    std::optional<std::uint16_t> take();
    // Store a key word at the tail (function 05h); false when full.
    bool store(std::uint16_t key);
    std::uint8_t shift_state() const;

    // Translate one scan code byte as INT 09h does (already read from port
    // 60h). Returns true when it was Ctrl-Break (INT 1Bh is due).
    bool process_scan_code(std::uint8_t code);

  private:
    Step int16(ServiceCall& c);
    static Machine::QuickAnswer quick_int16(Machine& m, std::uint16_t& ax, std::uint16_t& flags);
    Machine& m_;
    FarPtr int09_;
    bool e0_ = false;
    bool reboot_ = false;
};

// Function 00h/01h view of a key word: grey-key E0h characters become 00h.
std::uint16_t compatible_key(std::uint16_t key);

}  // namespace emu
