#include "emu/terminal/key_prompt.h"

#include <sstream>

#include "emu/cp437.h"

namespace emu::terminal {

namespace {

constexpr std::size_t kMaxText = 60;

// What an unknown name's message adds: the names most asked for, and where
// all of them are.
constexpr const char* kNamesHint =
    "; names: Esc Enter Tab Up Down Left Right PgUp F1-F12 A-Z 0-9 Shift Ctrl Alt, joined by + "
    "(Ctrl+Alt+1); tam-emu --help lists all";

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The last `n` characters of a UTF-8 text.
std::string last_characters(const std::string& s, std::size_t n) {
    std::size_t i = s.size();
    while (i > 0 && n > 0) {
        --i;
        if (!continuation(s[i])) --n;
    }
    return s.substr(i);
}

}  // namespace

std::string fit_columns(const std::string& text, std::size_t columns) {
    std::string out;
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!continuation(text[i]) && n++ == columns) break;
        out += text[i];
    }
    if (n < columns) out.append(columns - n, ' ');
    return out;
}

KeyPrompt::Outcome KeyPrompt::take(const TerminalKey& key, bool alt) {
    using Action = Outcome::Action;
    Outcome out;
    if (!open_) return out;
    const bool enter = key.function ? key.name == "KEY_ENTER" : key.ch == 0x0D || key.ch == 0x0A;
    const bool backspace = key.function ? key.name == "KEY_BACKSPACE" : key.ch == 0x7F || key.ch == 0x08;
    if (!key.function && key.ch == kPromptChar) {
        open_ = false;
        out.action = Action::Quit;
    } else if (alt || (!key.function && key.ch == 0x1B)) {
        open_ = false;
        out.action = Action::Closed;
    } else if (enter) {
        open_ = false;
        out.action = Action::Closed;
        const std::string text = this->text();
        std::istringstream in(text);
        std::string name;
        std::vector<KeyCombo> keys;
        while (in >> name) {
            auto combo = parse_combo(name);
            if (!combo) {
                // What was typed, as typed: a name that is almost right
                // must not press some other key.
                out.message = combo_error(name) + kNamesHint;
                return out;
            }
            keys.push_back(*combo);
        }
        if (keys.empty()) return out;
        out.action = Action::Press;
        out.keys = std::move(keys);
        out.message = "pressed " + text;
    } else if (backspace) {
        if (!typed_.empty()) typed_.pop_back();
    } else if (!key.function && typed_.size() < kMaxText) {
        // Every character shows, those no key name holds too (é, a control
        // character as ^A), so that the name check can say what was typed.
        std::string one;
        if (key.ch == '\t')
            one = " ";
        else if (key.ch < 0x20)
            one = std::string("^") + char(key.ch + 0x40);
        else
            one = utf8_of(key.ch);
        typed_.push_back(one);
    }
    return out;
}

std::string KeyPrompt::text() const {
    std::string s;
    for (const auto& c : typed_) s += c;
    return s;
}

std::size_t KeyPrompt::columns() const {
    std::size_t n = 0;
    for (const auto& c : typed_) n += c.size() == 2 && c[0] == '^' ? 2 : 1;
    return n;
}

std::string KeyPrompt::line(std::size_t columns) const {
    // What to do first; the examples while nothing is typed. The help after
    // the text gives way to a long name, and a name longer than the line
    // shows its end.
    const std::string ask =
        typed_.empty() ? " Key name (e.g. Ctrl+3, Ctrl+Alt+1) and Enter: " : " Key name and Enter: ";
    const std::string help = std::string("  Esc back, ") + kPromptKeyText + " again quits ";
    const std::size_t room = columns > ask.size() + 1 ? columns - ask.size() - 1 : 0;
    const std::size_t used = this->columns();
    std::string text = this->text();
    if (used > room) text = room > 0 ? "<" + last_characters(text, room - 1) : std::string();
    std::string line = ask + text + "_";
    if (used + 1 + ask.size() + help.size() <= columns) line += help;
    return fit_columns(line, columns);
}

}  // namespace emu::terminal
