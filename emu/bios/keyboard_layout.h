// The US keyboard layout as the BIOS turns scan codes into key words: for
// each set-1 scan code, the key word (scan code high, character low) the
// key makes alone, with Shift, with Ctrl and with Alt (0: none), and the
// lock key that swaps alone and with Shift. The keyboard BIOS translates
// with it; the key names take the characters a key types from it.
#pragma once
#include <cstdint>

namespace emu {

// Scan codes the keyboard BIOS treats apart from the table.
namespace scan {
constexpr std::uint8_t kPrefix = 0xE0;   // the grey keys' codes follow it
constexpr std::uint8_t kRelease = 0x80;  // or'ed into a make code: the key let go
constexpr std::uint8_t kCtrl = 0x1D;
constexpr std::uint8_t kLeftShift = 0x2A;
constexpr std::uint8_t kRightShift = 0x36;
constexpr std::uint8_t kAlt = 0x38;
constexpr std::uint8_t kCapsLock = 0x3A;
constexpr std::uint8_t kNumLock = 0x45;
constexpr std::uint8_t kScrollLock = 0x46;  // Break after the prefix
constexpr std::uint8_t kIns = 0x52;
constexpr std::uint8_t kDel = 0x53;
constexpr std::uint8_t kLastMain = 0x58;  // F12, the highest code without the prefix
}  // namespace scan

enum class KeyLock : std::uint8_t { None, Caps, Num };

struct KeyLayout {
    std::uint16_t normal, shift, ctrl, alt;
    KeyLock lock;
};

// The key of `code` (after the E0h prefix when `grey`); nullptr for the
// shift and lock keys and for codes no key of the layout sends.
const KeyLayout* key_layout(std::uint8_t code, bool grey);

}  // namespace emu
