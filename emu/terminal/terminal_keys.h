// Keys as a terminal reports them, turned into the keys of the PC keyboard.
//
// A terminal sends characters and escape sequences, not key presses: the
// terminal library turns the sequences it knows into key codes, and the
// rest arrives as characters. Alt is seen only as an ESC sent just before
// the key (Alt-1 arrives as ESC then "1"); Ctrl with a letter as a control
// character; Shift only in the case of a letter or the shifted character
// of a key. The key codes of modified arrows and function keys come from
// the terminal's description under names like "kUP5" (Ctrl+Up) and
// "KEY_F(14)" (Shift+F2), which is how they are recognised here.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "emu/key_names.h"

namespace emu::terminal {

// One key as the terminal library reports it.
struct TerminalKey {
    bool function = false;  // a key code of the terminal library
    std::uint32_t ch = 0;   // the character (Unicode), when not a key code
    std::string name;       // the library's name of the key code: "KEY_UP", "KEY_F(13)", "kUP5"

    static TerminalKey character(std::uint32_t c) { return {false, c, {}}; }
    static TerminalKey code(std::string n) { return {true, 0, std::move(n)}; }
};

// The emulator's own key: Ctrl-] (a control character every terminal sends
// and no DOS program here listens for). It opens the key prompt (see
// key_prompt.h); pressed again there, it ends the emulator.
constexpr std::uint32_t kPromptChar = 0x1D;
constexpr const char* kPromptKeyText = "Ctrl-]";

struct Translation {
    enum class Action { Ignore, Prompt, Press };
    Action action = Action::Ignore;
    KeyCombo combo;  // for Press: the modifiers held while the key is pressed
};

// `alt` is true when the key came right after an ESC.
Translation translate(const TerminalKey& key, bool alt);

// A key's escape sequence that the terminal library did not know (the
// terminal sends its cursor keys in the other of its two modes, say),
// without the ESC: "[B", "OB", "[1;5C", "[3~", "[15;2~", "OP". Unknown
// sequences are ignored rather than typed.
Translation translate_sequence(std::string_view seq);

}  // namespace emu::terminal
