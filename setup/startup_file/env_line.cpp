#include "setup/startup_file/env_line.h"

#include "runtime/format.h"
#include "runtime/string.h"
#include "setup/startup_file/pattern.h"

void format_env_value(char* buf, uint16_t size, uint16_t base_port, int irq, int dma_channel) {
    rt_format(buf, size, "A%03X I%d D%d T%d", base_port, irq, dma_channel, 2);
}

void format_env_line(char* buf, uint16_t size, uint16_t base_port, int irq, int dma_channel) {
    rt_format(buf, size, "SET TAMBREL=A%03X I%d D%d T%d\n", base_port, irq, dma_channel, 2);
}

bool backup_name(const char* path, char* buf, uint16_t size) {
    const uint16_t len = rt_strlen(path);
    // Only a dot in the file name itself starts the extension, not one in a
    // directory name in front of it.
    uint16_t stem = len;
    for (uint16_t i = len; i > 0; --i) {
        char c = path[i - 1];
        if (c == '\\' || c == '/' || c == ':') break;
        if (c == '.') {
            stem = (uint16_t)(i - 1);
            break;
        }
    }
    static const char kExtension[] = ".B~K";
    if ((uint32_t)stem + sizeof kExtension > size) return false;
    memcpy(buf, path, stem);
    memcpy(buf + stem, kExtension, sizeof kExtension);
    return true;
}

namespace {

inline bool ends_line(char c) { return c == '\n' || c == '\r'; }
inline bool blank(char c) { return c == ' ' || c == '\t'; }

// Whether the word (lower case) stands at `p`, letters in any case; moves
// `p` past it.
bool take_word(const char* text, uint16_t& p, const char* word) {
    uint16_t i = p;
    for (; *word; ++word, ++i)
        if (text[i] == 0 || rt_tolower(text[i]) != *word) return false;
    p = i;
    return true;
}

// What the command interpreter does with a batch line: blanks before the
// command and an "@" that keeps it from being echoed are not part of it,
// and SET takes the name after any blanks, up to the "=".
bool interpreter_sets_variable(const char* text, uint16_t p) {
    while (blank(text[p])) ++p;
    if (text[p] == '@') ++p;
    while (blank(text[p])) ++p;
    if (!take_word(text, p, "set") || !blank(text[p])) return false;
    while (blank(text[p])) ++p;
    return take_word(text, p, "tambrel=");
}

// Whether the pattern finds the line from `start` to `end`: the line is cut
// out for the matcher and its end put back afterwards.
bool pattern_finds(char* text, uint16_t start, uint16_t end) {
    const char terminator = text[end];
    text[end] = 0;
    const bool found = find_pattern(text + start, ENV_LINE_PATTERN).found;
    text[end] = terminator;
    return found;
}

}  // namespace

LaterSetting find_later_setting(char* text) {
    LaterSetting later{0, 0, 0, 0};
    uint16_t number = 1;
    for (uint16_t at = 0;; ++number) {
        uint16_t end = at;
        while (text[end] && !ends_line(text[end])) ++end;
        if (interpreter_sets_variable(text, at)) {
            if (pattern_finds(text, at, end)) {
                later = LaterSetting{0, 0, 0, 0};
            } else {
                later = LaterSetting{number, at, (uint16_t)(end - at), (uint16_t)(later.count + 1)};
            }
        }
        if (text[end] == 0) break;
        at = (uint16_t)(end + 1);
    }
    return later;
}

void shown_line(const char* text, uint16_t start, uint16_t length, char* buf, uint16_t size) {
    if (size == 0) return;
    static const char kCut[] = "...";
    const uint16_t room = (uint16_t)(size - 1);
    const bool cut = length > room;
    const uint16_t keep = cut ? (uint16_t)(room > 3 ? room - 3 : 0) : length;
    uint16_t n = 0;
    for (; n < keep; ++n) {
        const unsigned char c = (unsigned char)text[start + n];
        buf[n] = c == '\t' ? ' ' : c < 0x20 ? '?' : (char)c;
    }
    if (cut)
        for (uint16_t i = 0; i < 3 && n < room; ++i) buf[n++] = kCut[i];
    buf[n] = 0;
}
