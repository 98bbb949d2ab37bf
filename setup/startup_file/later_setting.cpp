#include "setup/startup_file/later_setting.h"

#include "runtime/string.h"
#include "setup/startup_file/env_line.h"
#include "setup/startup_file/pattern.h"

namespace {

inline bool ends_line(char c) { return c == '\n' || c == '\r'; }
inline bool blank(char c) { return c == ' ' || c == '\t'; }

// Whether the word (lower case) stands at `p` of the `length` bytes of
// `text`, letters in any case; moves `p` past it.
bool take_word(FarChars text, uint32_t length, uint32_t& p, const char* word) {
    uint32_t i = p;
    for (; *word; ++word, ++i)
        if (i >= length || rt_tolower(text[i]) != *word) return false;
    p = i;
    return true;
}

// What the command interpreter does with a batch line of `length` bytes:
// blanks before the command and an "@" that keeps it from being echoed are
// not part of it, and SET takes the name after any blanks, up to the "=".
bool interpreter_sets_variable(FarChars line, uint32_t length) {
    uint32_t p = 0;
    auto skip_blanks = [&] {
        while (p < length && blank(line[p])) ++p;
    };
    skip_blanks();
    if (p < length && line[p] == '@') ++p;
    skip_blanks();
    if (!take_word(line, length, p, "set") || p >= length || !blank(line[p])) return false;
    skip_blanks();
    return take_word(line, length, p, "tambrel=");
}

}  // namespace

LaterSetting find_later_setting(const TextBuffer& text) {
    LaterSetting later{0, 0, 0, 0};
    if (!text_held(text)) return later;
    uint32_t number = 1;
    for (uint32_t at = 0;; ++number) {
        uint32_t end = at;
        while (end < text.length && !ends_line(text_at(text, end))) ++end;
        const FarChars line{&text.block, at};
        if (interpreter_sets_variable(line, end - at)) {
            if (find_pattern(line, end - at, ENV_LINE_PATTERN).found) {
                later = LaterSetting{0, 0, 0, 0};
            } else {
                later = LaterSetting{number, at, end - at, later.count + 1};
            }
        }
        if (end >= text.length) break;
        at = end + 1;
    }
    return later;
}
