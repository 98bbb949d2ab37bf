// The keyboard BIOS: INT 09h (scan codes to key words, shift state at
// 0040:0017, the 16-key buffer at 0040:001E) and INT 16h.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "emu/machine.h"

namespace emu {

// The three keyboard flag bytes of the BIOS data area. 0040:0017, the
// shift state programs read (INT 16h 02h): Ctrl and Alt when either of the
// pair is down, the locks and Insert as they stand.
constexpr std::uint8_t kShiftRight = 0x01;
constexpr std::uint8_t kShiftLeft = 0x02;
constexpr std::uint8_t kShiftCtrl = 0x04;
constexpr std::uint8_t kShiftAlt = 0x08;
constexpr std::uint8_t kShiftScroll = 0x10;
constexpr std::uint8_t kShiftNum = 0x20;
constexpr std::uint8_t kShiftCaps = 0x40;
constexpr std::uint8_t kShiftInsert = 0x80;
// 0040:0018, keys held down: the left Ctrl and Alt, and the lock keys
// (a lock toggles on its first make code only).
constexpr std::uint8_t kHeldLeftCtrl = 0x01;
constexpr std::uint8_t kHeldLeftAlt = 0x02;
constexpr std::uint8_t kHeldSysReq = 0x04;
constexpr std::uint8_t kHeldScroll = 0x10;
constexpr std::uint8_t kHeldNum = 0x20;
constexpr std::uint8_t kHeldCaps = 0x40;
constexpr std::uint8_t kHeldInsert = 0x80;
// 0040:0096, the enhanced keyboard's: the right Ctrl and Alt held, and that
// the keyboard is one.
constexpr std::uint8_t kExtRightCtrl = 0x04;
constexpr std::uint8_t kExtRightAlt = 0x08;
constexpr std::uint8_t kExtEnhanced = 0x10;

// What a scan code asks of INT 09h beyond the key buffer and the flags.
enum class ScanResult { Done, CtrlBreak, Restart };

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
    // 60h): CtrlBreak when INT 1Bh is due, Restart for Ctrl-Alt-Del.
    ScanResult process_scan_code(std::uint8_t code);

  private:
    Step int16(ServiceCall& c);
    static Machine::QuickAnswer quick_int16(Machine& m, std::uint16_t& ax, std::uint16_t& flags);
    // The three flag bytes, read and written together; writing them sets
    // Ctrl and Alt in the shift state from the keys held.
    struct Flags {
        std::uint8_t shift, held, ext;
    };
    Flags flags() const;
    void set_flags(Flags f);
    static bool shift_or_lock_key(Flags& f, std::uint8_t s, bool grey, bool release);
    ScanResult key_pressed(Flags f, std::uint8_t s, bool grey);
    void ctrl_break();
    Machine& m_;
    FarPtr int09_;
    bool e0_ = false;
};

// Function 00h/01h view of a key word: grey-key E0h characters become 00h.
std::uint16_t compatible_key(std::uint16_t key);

}  // namespace emu
