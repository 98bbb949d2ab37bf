/*
 * Turns a reported key into a combination of PC keys. translate() looks library key codes up by
 * name and sorts characters into control codes and typed ones, while translate_sequence() reads
 * raw escape sequences. Both give a Translation whose default action is Ignore, so input that
 * matches nothing presses nothing. Modifiers travel as a set of bits until press() turns them into
 * key codes. No state is kept between calls: the caller must notice an ESC itself and pass it on
 * as `alt`.
 */
#include "emu/terminal/terminal_keys.h"

#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace emu::terminal {

namespace {

// The lookup is dereferenced unchecked, so the name must be one key_by_name() knows. The names
// come from the tables and literals here, or are a single letter A to Z, never raw terminal input.
KeyCode named(std::string_view name) { return *key_by_name(name); }

// Modifier bits, as the terminal's modified-key names number them less one
// ("kUP5": 5 - 1 = 4, Ctrl).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

// Plain key codes of the terminal library and the PC key each stands for.
struct Plain {
    const char* terminal;
    const char* pc;
    // Modifiers the code implies by itself: KEY_BTAB carries no number, so its Shift has to stand
    // here.
    int modifiers;
};
constexpr Plain kPlainCodes[] = {
    {"KEY_UP", "Up", 0},
    {"KEY_DOWN", "Down", 0},
    {"KEY_LEFT", "Left", 0},
    {"KEY_RIGHT", "Right", 0},
    {"KEY_HOME", "Home", 0},
    {"KEY_END", "End", 0},
    {"KEY_PPAGE", "PgUp", 0},
    {"KEY_NPAGE", "PgDn", 0},
    {"KEY_IC", "Ins", 0},
    {"KEY_DC", "Del", 0},
    {"KEY_BACKSPACE", "Backspace", 0},
    {"KEY_ENTER", "KPEnter", 0},
    {"KEY_BTAB", "Tab", kShift},
    {"KEY_SR", "Up", kShift},
    {"KEY_SF", "Down", kShift},
    {"KEY_SLEFT", "Left", kShift},
    {"KEY_SRIGHT", "Right", kShift},
    {"KEY_SHOME", "Home", kShift},
    {"KEY_SEND", "End", kShift},
    {"KEY_SPREVIOUS", "PgUp", kShift},
    {"KEY_SNEXT", "PgDn", kShift},
    {"KEY_SIC", "Ins", kShift},
    {"KEY_SDC", "Del", kShift},
    // The keypad's corners and centre, when the terminal reports them apart.
    {"KEY_A1", "KP7", 0},
    {"KEY_A3", "KP9", 0},
    {"KEY_B2", "KP5", 0},
    {"KEY_C1", "KP1", 0},
    {"KEY_C3", "KP3", 0},
};

// Prefixes of the modified-key names ("kUP5") and their PC keys.
struct Modified {
    // Matched with exactly one modifier digit after it, so the bare prefix is not a match.
    const char* prefix;
    const char* pc;
};
constexpr Modified kModifiedCodes[] = {
    {"kUP", "Up"},   {"kDN", "Down"},  {"kLFT", "Left"}, {"kRIT", "Right"}, {"kHOM", "Home"},
    {"kEND", "End"}, {"kPRV", "PgUp"}, {"kNXT", "PgDn"}, {"kIC", "Ins"},    {"kDC", "Del"},
};

// The order Ctrl, Alt, Shift is fixed whatever the bits: 5 (Ctrl and Shift) gives Ctrl, then
// Shift. translate() relies on Ctrl being first when it adds Alt later.
Translation press(std::string_view pc, int modifiers) {
    Translation t;
    t.action = Translation::Action::Press;
    if (modifiers & kCtrl) t.combo.modifiers.push_back(named("Ctrl"));
    if (modifiers & kAlt) t.combo.modifiers.push_back(named("Alt"));
    if (modifiers & kShift) t.combo.modifiers.push_back(named("Shift"));
    t.combo.key = named(pc);
    return t;
}

// "KEY_F(14)" -> 14.
std::optional<int> function_number(std::string_view name) {
    constexpr std::string_view head = "KEY_F(";
    // back() is reached only once the head has matched, so the name cannot be empty there.
    if (name.substr(0, head.size()) != head || name.back() != ')') return std::nullopt;
    std::string digits(name.substr(head.size(), name.size() - head.size() - 1));
    // At most two digits, which also keeps the number far from overflowing in atoi().
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    return std::atoi(digits.c_str());
}

// Exact names are tried first, then function keys by number, then the prefixes with a modifier
// digit. A name that fits none of them is ignored.
Translation from_code(std::string_view name) {
    for (const auto& p : kPlainCodes)
        if (name == p.terminal) return press(p.pc, p.modifiers);
    // The upper limit keeps the group index in range: (63 - 1) / 12 = 5, the last entry of
    // kGroups. KEY_F(0) is ignored.
    if (auto n = function_number(name); n && *n >= 1 && *n <= 63) {
        // Terminals number the modified function keys on: F13-F24 with
        // Shift, F25-F36 with Ctrl, F37-F48 with both, F49-F60 with Alt.
        constexpr int kGroups[] = {0, kShift, kCtrl, kCtrl | kShift, kAlt, kAlt | kShift};
        constexpr const char* kKeys[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                         "F7", "F8", "F9", "F10", "F11", "F12"};
        // For 14, 13 % 12 = 1 picks F2 and 13 / 12 = 1 picks Shift.
        return press(kKeys[(*n - 1) % 12], kGroups[(*n - 1) / 12]);
    }
    for (const auto& m : kModifiedCodes) {
        std::string_view prefix = m.prefix;
        if (name.size() != prefix.size() + 1 || name.substr(0, prefix.size()) != prefix) continue;
        char digit = name.back();
        // '2' to '8' give 1 to 7 after the subtraction below, every mix of the three modifier bits
        // except none.
        if (digit < '2' || digit > '8') return {};
        return press(m.pc, digit - '1');
    }
    return {};
}

// The named cases must come before the letter range: Backspace, Tab and Enter (08h, 09h, 0Ah, 0Dh)
// lie inside it and would otherwise become Ctrl+H, Ctrl+I, Ctrl+J and Ctrl+M.
Translation from_char(std::uint32_t ch) {
    switch (ch) {
    case 0x00:
        return press("Space", kCtrl);
    case 0x08:
        return press("Backspace", 0);
    case 0x09:
        return press("Tab", 0);
    case 0x0A:
    case 0x0D:
        return press("Enter", 0);
    case 0x1B:
        return press("Esc", 0);
    case 0x1C:
        return press("\\", kCtrl);
    case 0x1E:
        return press("6", kCtrl);
    case 0x1F:
        return press("-", kCtrl);
    case 0x7F:
        return press("Backspace", 0);
    default:
        break;
    }
    // 03h gives 'A' + 2, so Ctrl+C.
    if (ch >= 0x01 && ch <= 0x1A) return press(std::string(1, char('A' + ch - 1)), kCtrl);
    if (ch < 0x20 || ch > 0x7E) return {};  // the US keyboard cannot type it
    auto typed = combo_for_char(char(ch));
    if (!typed) return {};
    Translation t;
    t.action = Translation::Action::Press;
    t.combo = *typed;
    return t;
}

// Parameters of a control sequence, "1;5" -> {1, 5}.
std::vector<int> parameters(std::string_view text) {
    // Starts with one zero, so empty text ("[B" has no parameters) gives {0}. An empty result is
    // thus free to mean a malformed sequence.
    std::vector<int> out{0};
    for (char c : text) {
        if (c == ';')
            out.push_back(0);
        else if (c >= '0' && c <= '9')
            out.back() = out.back() * 10 + (c - '0');
        else
            return {};
    }
    return out;
}

}  // namespace

Translation translate_sequence(std::string_view seq) {
    // Two characters are the least, an introducer and a final one; the length computed for the
    // middle part below cannot go negative then.
    if (seq.size() < 2 || (seq[0] != '[' && seq[0] != 'O')) return {};
    const char final = seq.back();
    // For "[1;5C" the middle is "1;5", giving {1, 5}: modifiers 4 and final 'C', so Ctrl+Right.
    const std::vector<int> p = parameters(seq.substr(1, seq.size() - 2));
    if (p.empty()) return {};
    // The modifier parameter counts Shift 1, Alt 2, Ctrl 4, plus one.
    const int modifiers = p.size() >= 2 && p[1] >= 2 && p[1] <= 8 ? p[1] - 1 : 0;
    switch (final) {
    case 'A':
        return press("Up", modifiers);
    case 'B':
        return press("Down", modifiers);
    case 'C':
        return press("Right", modifiers);
    case 'D':
        return press("Left", modifiers);
    case 'H':
        return press("Home", modifiers);
    case 'F':
        return press("End", modifiers);
    case 'P':
        return press("F1", modifiers);
    case 'Q':
        return press("F2", modifiers);
    case 'R':
        return press("F3", modifiers);
    case 'S':
        return press("F4", modifiers);
    case 'Z':
        // Back-tab means Shift+Tab by itself; a modifier parameter is not looked at.
        return press("Tab", kShift);
    case '~': {
        struct Tilde {
            int number;
            const char* pc;
        };
        constexpr Tilde kTilde[] = {{1, "Home"}, {2, "Ins"},  {3, "Del"},  {4, "End"},  {5, "PgUp"},
                                    {6, "PgDn"}, {7, "Home"}, {8, "End"},  {11, "F1"},  {12, "F2"},
                                    {13, "F3"},  {14, "F4"},  {15, "F5"},  {17, "F6"},  {18, "F7"},
                                    {19, "F8"},  {20, "F9"},  {21, "F10"}, {23, "F11"}, {24, "F12"}};
        // "[15;2~" finds 15, F5, with modifiers 1, Shift. Numbers absent from the table, such as
        // 16, are ignored.
        for (const auto& t : kTilde)
            if (t.number == p[0]) return press(t.pc, modifiers);
        return {};
    }
    default:
        return {};
    }
}

Translation translate(const TerminalKey& key, bool alt) {
    // Tested before anything else, so the prompt key works after an ESC too and never reaches the
    // PC.
    if (!key.function && key.ch == kPromptChar) {
        Translation t;
        t.action = Translation::Action::Prompt;
        return t;
    }
    Translation t = key.function ? from_code(key.name) : from_char(key.ch);
    if (alt && t.action == Translation::Action::Press) {
        const KeyCode a = named("Alt");
        // A name such as "kUP3" already brings Alt; after an ESC it must not get a second one.
        bool held = false;
        for (const auto& m : t.combo.modifiers) held = held || (m.code == a.code && m.extended == a.extended);
        if (!held) {
            // Alt goes down after Ctrl and before Shift, as the names order them.
            auto at = t.combo.modifiers.begin();
            // ESC then 03h becomes Ctrl, Alt, C. Without a leading Ctrl, Alt goes to the very
            // front.
            if (at != t.combo.modifiers.end() && at->code == named("Ctrl").code) ++at;
            t.combo.modifiers.insert(at, a);
        }
    }
    return t;
}

}  // namespace emu::terminal
