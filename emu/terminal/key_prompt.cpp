/*
 * Edits one line of key names and turns it into key presses. After open, take consumes one key at
 * a time and reports in its Outcome whether the prompt goes on, closes, quits or yields keys to
 * press, while line shows the text so far. Once the prompt is closed, take ignores keys until it
 * is opened again.
 */
#include "emu/terminal/key_prompt.h"

#include <sstream>

namespace emu::terminal {

namespace {
constexpr std::size_t kMaxText = 60;
}

KeyPrompt::Outcome KeyPrompt::take(const TerminalKey& key, bool alt) {
    using Action = Outcome::Action;
    Outcome out;
    if (!open_) return out;
    const bool enter = key.function ? key.name == "KEY_ENTER" : key.ch == 0x0D || key.ch == 0x0A;
    const bool backspace = key.function ? key.name == "KEY_BACKSPACE" : key.ch == 0x7F || key.ch == 0x08;
    // Tested before alt, so the prompt key quits even right after an ESC.
    if (!key.function && key.ch == kPromptChar) {
        open_ = false;
        out.action = Action::Quit;
    } else if (alt || (!key.function && key.ch == 0x1B)) {
        open_ = false;
        out.action = Action::Closed;
    } else if (enter) {
        open_ = false;
        // Closed remains the result unless at least one name is given and all of them parse: "F1
        // Foo" reports Foo and presses nothing, not even F1.
        out.action = Action::Closed;
        std::istringstream in(text_);
        std::string name;
        std::vector<KeyCombo> keys;
        while (in >> name) {
            auto combo = parse_combo(name);
            if (!combo) {
                out.message =
                    "no key is named \"" + name + "\" (names: Esc, F1, Up, Ctrl+3, Ctrl+Alt+1, ...)";
                return out;
            }
            keys.push_back(*combo);
        }
        if (keys.empty()) return out;
        out.action = Action::Press;
        out.keys = std::move(keys);
        out.message = "pressed " + text_;
    } else if (backspace) {
        if (!text_.empty()) text_.pop_back();
    } else if (!key.function && key.ch >= 0x20 && key.ch <= 0x7E && text_.size() < kMaxText) {
        text_ += char(key.ch);
    }
    return out;
}

std::string KeyPrompt::line() const {
    // What to do first; the examples while nothing is typed. It fits 80
    // columns with a name of 27 characters.
    const std::string ask =
        text_.empty() ? " Key name (e.g. Ctrl+3, Ctrl+Alt+1) and Enter: " : " Key name and Enter: ";
    return ask + text_ + "_  Esc back, " + kPromptKeyText + " again quits ";
}

}  // namespace emu::terminal
