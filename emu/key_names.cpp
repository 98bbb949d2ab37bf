/*
 * Turns key names and combinations such as "Ctrl+Alt+Del" into key codes, and those into the bytes
 * a keyboard sends. parse_combo() splits the text at its plus signs, looks the modifiers up in
 * kNames and lets the last part also be a character of the keyboard layout; combo_bytes() then
 * makes the press and release sequence. combo_error() repeats the same steps to find the part that
 * failed, so it must change together with parse_combo().
 */
#include "emu/key_names.h"

#include <cctype>
#include <string>

#include "emu/bios/keyboard_layout.h"

namespace emu {

namespace {

// Code and extended together identify a key: 0x1C is Enter without the prefix and KPEnter with it.
struct Named {
    const char* name;
    std::uint8_t code;
    bool extended;
};

// Searched from the top without regard to case, so a name must not occur twice, even in another
// case. Several names may share a key, as Esc and Escape do.
constexpr Named kNames[] = {
    {"Esc", 0x01, false},
    {"1", 0x02, false},
    {"2", 0x03, false},
    {"3", 0x04, false},
    {"4", 0x05, false},
    {"5", 0x06, false},
    {"6", 0x07, false},
    {"7", 0x08, false},
    {"8", 0x09, false},
    {"9", 0x0A, false},
    {"0", 0x0B, false},
    {"-", 0x0C, false},
    {"=", 0x0D, false},
    {"Backspace", 0x0E, false},
    {"Tab", 0x0F, false},
    {"Q", 0x10, false},
    {"W", 0x11, false},
    {"E", 0x12, false},
    {"R", 0x13, false},
    {"T", 0x14, false},
    {"Y", 0x15, false},
    {"U", 0x16, false},
    {"I", 0x17, false},
    {"O", 0x18, false},
    {"P", 0x19, false},
    {"[", 0x1A, false},
    {"]", 0x1B, false},
    {"Enter", 0x1C, false},
    {"Ctrl", 0x1D, false},
    {"A", 0x1E, false},
    {"S", 0x1F, false},
    {"D", 0x20, false},
    {"F", 0x21, false},
    {"G", 0x22, false},
    {"H", 0x23, false},
    {"J", 0x24, false},
    {"K", 0x25, false},
    {"L", 0x26, false},
    {";", 0x27, false},
    {"'", 0x28, false},
    {"`", 0x29, false},
    {"Shift", 0x2A, false},
    {"\\", 0x2B, false},
    {"Z", 0x2C, false},
    {"X", 0x2D, false},
    {"C", 0x2E, false},
    {"V", 0x2F, false},
    {"B", 0x30, false},
    {"N", 0x31, false},
    {"M", 0x32, false},
    {",", 0x33, false},
    {".", 0x34, false},
    {"/", 0x35, false},
    {"RShift", 0x36, false},
    {"KP*", 0x37, false},
    {"Alt", 0x38, false},
    {"Space", 0x39, false},
    {"CapsLock", 0x3A, false},
    {"F1", 0x3B, false},
    {"F2", 0x3C, false},
    {"F3", 0x3D, false},
    {"F4", 0x3E, false},
    {"F5", 0x3F, false},
    {"F6", 0x40, false},
    {"F7", 0x41, false},
    {"F8", 0x42, false},
    {"F9", 0x43, false},
    {"F10", 0x44, false},
    {"NumLock", 0x45, false},
    {"ScrollLock", 0x46, false},
    {"KP7", 0x47, false},
    {"KP8", 0x48, false},
    {"KP9", 0x49, false},
    {"KP-", 0x4A, false},
    {"KP4", 0x4B, false},
    {"KP5", 0x4C, false},
    {"KP6", 0x4D, false},
    {"KP+", 0x4E, false},
    {"KP1", 0x4F, false},
    {"KP2", 0x50, false},
    {"KP3", 0x51, false},
    {"KP0", 0x52, false},
    {"KP.", 0x53, false},
    {"F11", 0x57, false},
    {"F12", 0x58, false},
    // The grey keys of the enhanced keyboard come after an E0h prefix.
    {"KPEnter", 0x1C, true},
    {"RCtrl", 0x1D, true},
    {"KP/", 0x35, true},
    {"RAlt", 0x38, true},
    {"Home", 0x47, true},
    {"Up", 0x48, true},
    {"PgUp", 0x49, true},
    {"Left", 0x4B, true},
    {"Right", 0x4D, true},
    {"End", 0x4F, true},
    {"Down", 0x50, true},
    {"PgDn", 0x51, true},
    {"Ins", 0x52, true},
    {"Del", 0x53, true},
    {"Break", 0x46, true},
    // Other spellings.
    {"Escape", 0x01, false},
    {"Return", 0x1C, false},
    {"LShift", 0x2A, false},
    {"LCtrl", 0x1D, false},
    {"LAlt", 0x38, false},
    {"Control", 0x1D, false},
    {"PageUp", 0x49, true},
    {"PageDown", 0x51, true},
    {"Insert", 0x52, true},
    {"Delete", 0x53, true},
    {"BS", 0x0E, false},
};

// kNames for a person, with the ranges joined; a test holds it to the
// table.
constexpr const char* kHelp =
    "Esc Enter Space Tab Backspace Up Down Left Right Home End PgUp PgDn Ins Del\n"
    "F1-F12 A-Z 0-9 - = [ ] ; ' ` \\ , . /\n"
    "Shift RShift Ctrl RCtrl Alt RAlt CapsLock NumLock ScrollLock\n"
    "Break (Ctrl+Break), on the keypad KP0-KP9 KP. KP+ KP- KP* KP/ KPEnter\n"
    "also Escape Return BS LShift LCtrl Control LAlt PageUp PageDown Insert Delete\n"
    "A character typed with Shift is Shift and its key (! is Shift+1, + is Shift+=).\n"
    "Joined by +, the keys before the last are held while it is pressed:\n"
    "Alt+1, Ctrl+Alt+Del, Shift+F1, Ctrl++. Names in any case.\n";

// Both strings must end together, so "F1" does not match "F10". The casts are needed because
// tolower is undefined for negative char values.
bool same(std::string_view a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

}  // namespace

std::optional<KeyCode> key_by_name(std::string_view name) {
    for (const auto& n : kNames)
        if (same(name, n.name)) return KeyCode{n.code, n.extended};
    return std::nullopt;
}

namespace {

// The parts of a combination: the modifiers, then the main key. The last
// '+' that is not the key itself separates the main key ("Ctrl++" is Ctrl
// with '+'), and a name ending in '+' keeps it ("Ctrl+KP+"); false when
// nothing follows the last '+' ("Alt+").
bool split_combo(std::string_view text, std::vector<std::string_view>& parts) {
    // Traced for "Ctrl++": the '+' at 4 is followed by another, but "Ctrl+" is no key, so "Ctrl"
    // is a part and start becomes 5. The search from 6 finds nothing, and the rest, "+", is the
    // main key.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t plus = text.find('+', start + 1);  // a '+' that starts a part is the key itself
        if (plus == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return true;
        }
        // Here the '+' may belong to the name. In "Ctrl+KP+" the second part begins at 5 and its
        // '+' at 7 ends the text; "KP+" is a key, so plus moves to 8 and the part keeps its sign.
        if ((plus + 1 == text.size() || text[plus + 1] == '+') &&
            key_by_name(text.substr(start, plus + 1 - start)))
            ++plus;
        parts.push_back(text.substr(start, plus - start));
        if (plus == text.size()) return true;
        start = plus + 1;
    }
    // Reached for empty text and for a trailing separator: "Alt+" leaves start at 4, the end of
    // the text. A true result therefore means at least one part, which parse_combo() needs for
    // parts.back().
    return false;
}

// The main key: a name, or a character the US layout types.
std::optional<KeyCombo> main_key(std::string_view name) {
    // Names come first, so "a" and "A" are both the bare A key, without Shift. Only characters
    // that are no key name, such as "!", go on to the layout.
    if (auto k = key_by_name(name)) return KeyCombo{{}, *k};
    if (name.size() == 1) return combo_for_char(name[0]);
    return std::nullopt;
}

}  // namespace

std::optional<KeyCombo> parse_combo(std::string_view text) {
    std::vector<std::string_view> parts;
    if (!split_combo(text, parts)) return std::nullopt;
    KeyCombo c;
    // Everything before the last part must be a key name; a character that needs Shift is not
    // accepted as a modifier.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        auto k = key_by_name(parts[i]);
        if (!k) return std::nullopt;
        c.modifiers.push_back(*k);
    }
    auto typed = main_key(parts.back());
    if (!typed) return std::nullopt;
    // A Shift that the character itself needs goes after the named modifiers: "Ctrl++" becomes
    // Ctrl, left Shift and the = key.
    for (auto& m : typed->modifiers) c.modifiers.push_back(m);
    c.key = typed->key;
    return c;
}

std::string combo_error(std::string_view text) {
    // An empty string means that the text parses.
    if (parse_combo(text)) return {};
    const std::string whole(text);
    std::vector<std::string_view> parts;
    // Tested before the split, which also fails on empty text and would give the message about the
    // last "+".
    if (text.empty()) return "no key name given";
    if (!split_combo(text, parts))
        return "no key is named \"" + whole +
               "\" (a key name follows the last \"+\": \"Alt++\" is Alt with +)";
    std::string_view bad = text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The same test parse_combo() applies to this position, so the first part to fail is the
        // one reported.
        const bool known =
            i + 1 < parts.size() ? key_by_name(parts[i]).has_value() : main_key(parts[i]).has_value();
        if (!known) {
            bad = parts[i];
            break;
        }
    }
    // When the bad part is the whole text, quoting the combination as well would only repeat it.
    if (bad.size() == text.size()) return "no key is named \"" + whole + "\"";
    return "no key is named \"" + std::string(bad) + "\" (in \"" + whole + "\")";
}

const char* key_name_help() { return kHelp; }

// The views point at string literals in kNames, so they stay valid for the whole run. Alternative
// spellings are included.
std::vector<std::string_view> all_key_names() {
    std::vector<std::string_view> v;
    for (const auto& n : kNames) v.emplace_back(n.name);
    return v;
}

std::vector<std::uint8_t> make_bytes(KeyCode k) {
    using namespace scan;
    // Ctrl+Break sends make and break at once.
    if (k.extended && k.code == kScrollLock) return {kPrefix, kScrollLock, kPrefix, kScrollLock | kRelease};
    // The prefix goes before the code, both here and on release: Up is the prefix and 0x48, while
    // 0x48 alone is KP8.
    if (k.extended) return {kPrefix, k.code};
    return {k.code};
}

std::vector<std::uint8_t> break_bytes(KeyCode k) {
    // make_bytes() has already sent the release of Break, so letting go adds nothing.
    if (k.extended && k.code == scan::kScrollLock) return {};
    if (k.extended) return {scan::kPrefix, std::uint8_t(k.code | scan::kRelease)};
    return {std::uint8_t(k.code | scan::kRelease)};
}

// Modifiers go down in order and come up in reverse, around the main key. Ctrl+Alt+Del gives Ctrl,
// Alt and Del down, then Del, Alt and Ctrl up.
std::vector<std::uint8_t> combo_bytes(const KeyCombo& c) {
    std::vector<std::uint8_t> out;
    auto add = [&](const std::vector<std::uint8_t>& v) { out.insert(out.end(), v.begin(), v.end()); };
    for (const auto& m : c.modifiers) add(make_bytes(m));
    add(make_bytes(c.key));
    add(break_bytes(c.key));
    for (auto it = c.modifiers.rbegin(); it != c.modifiers.rend(); ++it) add(break_bytes(*it));
    return out;
}

std::optional<KeyCombo> combo_for_char(char ch) {
    // The Enter key types a carriage return, so a newline is looked up as one.
    if (ch == '\n') ch = '\r';
    // The first key of the layout that types it, alone or with Shift: the
    // main keys come before the keypad's.
    const auto c = static_cast<std::uint8_t>(ch);
    for (std::uint8_t code = 1; code <= scan::kLastMain; ++code) {
        const KeyLayout* k = key_layout(code, false);
        if (!k) continue;
        // The test of c keeps a zero character from matching a layout entry that is zero. Codes
        // are tried in ascending order, so a Shift match on a lower code wins over a plain match
        // on a higher one.
        if (c && std::uint8_t(k->normal) == c) return KeyCombo{{}, KeyCode{code, false}};
        if (c && std::uint8_t(k->shift) == c)
            return KeyCombo{{KeyCode{scan::kLeftShift, false}}, KeyCode{code, false}};
    }
    return std::nullopt;
}

}  // namespace emu
