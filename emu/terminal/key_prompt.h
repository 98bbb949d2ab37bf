// Ctrl-] opens a prompt in the status line: a key name typed there and
// Enter press that key on the PC, for the combinations a terminal cannot
// send (Ctrl-3 arrives as Esc, Ctrl-Alt-1 often as plain 1, Esc and 1
// typed slowly as two keys). Ctrl-] a second time quits the emulator; Esc
// goes back to the PC.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "emu/key_names.h"
#include "emu/terminal/terminal_keys.h"

namespace emu::terminal {

class KeyPrompt {
  public:
    struct Outcome {
        enum class Action { None, Quit, Press, Closed };
        Action action = Action::None;
        std::vector<KeyCombo> keys;  // for Press, in the order named
        std::string message;         // what happened, for the status line
    };

    bool is_open() const { return open_; }
    void open() {
        open_ = true;
        typed_.clear();
    }
    // A key typed while the prompt is open (`alt`: it came right after an
    // ESC, which leaves the prompt like Esc).
    Outcome take(const TerminalKey& key, bool alt);
    // The status line while the prompt is open, `columns` wide (UTF-8,
    // one column a character).
    std::string line(std::size_t columns) const;

  private:
    std::string text() const;
    std::size_t columns() const;

    bool open_ = false;
    // Each character as typed and shown: UTF-8, a control character as ^A.
    std::vector<std::string> typed_;
};

// `text` (UTF-8) cut or filled with blanks to `columns` characters.
std::string fit_columns(const std::string& text, std::size_t columns);

}  // namespace emu::terminal
