// Key names as tests and the command line write them, and their set-1 scan
// codes.
//
//   "Esc", "Enter", "Space", "Tab", "Backspace", "Up", "Down", "Left",
//   "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del", "F1".."F12",
//   "A".."Z", "0".."9", punctuation as itself ("-", "=", "[", ";", ",",
//   "/", ...), "Shift" (left), "RShift", "Ctrl", "RCtrl", "Alt", "RAlt",
//   "CapsLock", "NumLock", "ScrollLock", "Break" (Ctrl+Break with "Ctrl+"),
//   "KP0".."KP9", "KP+", "KP-", "KP*", "KPEnter".
//
// A combination joins modifiers with '+': "Alt+1", "Ctrl+Alt+1", "Shift+F1".
// Names compare without regard to case. A character the US layout types
// with Shift ("!", "+") stands for Shift and its key.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

struct KeyCode {
    std::uint8_t code = 0;  // make code; the break code is code | 80h
    bool extended = false;  // sent after an E0h prefix
};

std::optional<KeyCode> key_by_name(std::string_view name);

// A parsed combination: modifiers in the order written, then the main key.
struct KeyCombo {
    std::vector<KeyCode> modifiers;
    KeyCode key;
};
std::optional<KeyCombo> parse_combo(std::string_view text);

// Why `text` is no combination, naming the part that is no key name
// ("no key is named \"BkSp\""); empty when parse_combo takes it.
std::string combo_error(std::string_view text);

// Every key name, for the help: lines of text, ranges written as "F1-F12".
const char* key_name_help();
// Every name parse_combo knows for a key of its own (not the characters
// typed with Shift), as written in the table.
std::vector<std::string_view> all_key_names();

// Scan code bytes for pressing or releasing one key.
std::vector<std::uint8_t> make_bytes(KeyCode k);
std::vector<std::uint8_t> break_bytes(KeyCode k);
// Press the modifiers, press and release the key, release the modifiers in
// reverse order.
std::vector<std::uint8_t> combo_bytes(const KeyCombo& c);

// The key (with Shift when needed) that types an ASCII character on the US
// layout; nothing for characters the keyboard cannot type.
std::optional<KeyCombo> combo_for_char(char ch);

}  // namespace emu
