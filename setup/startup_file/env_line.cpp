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

namespace {

// The path with the extension of its file name replaced by `extension`
// (dot included), or `extension` appended when the name has none.
bool with_extension(const char* path, const char* extension, char* buf, uint16_t size) {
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
    const uint16_t extension_size = (uint16_t)(rt_strlen(extension) + 1);
    if ((uint32_t)stem + extension_size > size) return false;
    memcpy(buf, path, stem);
    memcpy(buf + stem, extension, extension_size);
    return true;
}

}  // namespace

bool backup_name(const char* path, char* buf, uint16_t size) {
    return with_extension(path, ".B~K", buf, size);
}

bool numbered_name(const char* path, uint8_t n, char* buf, uint16_t size) {
    const char extension[] = {'.', '~', (char)('0' + n / 10 % 10), (char)('0' + n % 10), 0};
    return with_extension(path, extension, buf, size);
}

namespace {

inline bool ends_line(char c) { return c == '\n' || c == '\r'; }
inline bool blank(char c) { return c == ' ' || c == '\t'; }

// Whether the word (lower case) stands at `p`, letters in any case; moves
// `p` past it.
bool take_word(FarChars text, uint32_t& p, const char* word) {
    uint32_t i = p;
    for (; *word; ++word, ++i)
        if (text[i] == 0 || rt_tolower(text[i]) != *word) return false;
    p = i;
    return true;
}

// What the command interpreter does with a batch line: blanks before the
// command and an "@" that keeps it from being echoed are not part of it,
// and SET takes the name after any blanks, up to the "=".
bool interpreter_sets_variable(FarChars line) {
    uint32_t p = 0;
    while (blank(line[p])) ++p;
    if (line[p] == '@') ++p;
    while (blank(line[p])) ++p;
    if (!take_word(line, p, "set") || !blank(line[p])) return false;
    while (blank(line[p])) ++p;
    return take_word(line, p, "tambrel=");
}

// Whether the pattern finds the line from `start` to `end`: the line is cut
// out for the matcher and its end put back afterwards.
bool pattern_finds(TextBuffer& text, uint32_t start, uint32_t end) {
    const char terminator = text_at(text, end);
    far_block_put(text.block, end, 0);
    const bool found = find_pattern(FarChars{&text.block, start}, ENV_LINE_PATTERN).found;
    far_block_put(text.block, end, terminator);
    return found;
}

}  // namespace

LaterSetting find_later_setting(TextBuffer& text) {
    LaterSetting later{0, 0, 0, 0};
    if (!text_held(text)) return later;
    uint32_t number = 1;
    for (uint32_t at = 0;; ++number) {
        uint32_t end = at;
        while (end < text.length && !ends_line(text_at(text, end))) ++end;
        if (interpreter_sets_variable(FarChars{&text.block, at})) {
            if (pattern_finds(text, at, end)) {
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

void shown_line(const TextBuffer& text, uint32_t start, uint32_t length, char* buf, uint16_t size) {
    if (size == 0) return;
    static const char kCut[] = "...";
    const uint16_t room = (uint16_t)(size - 1);
    const bool cut = length > room;
    const uint16_t keep = cut ? (uint16_t)(room > 3 ? room - 3 : 0) : (uint16_t)length;
    uint16_t n = 0;
    for (; n < keep; ++n) {
        const unsigned char c = (unsigned char)text_at(text, start + n);
        buf[n] = c == '\t' ? ' ' : c < 0x20 ? '?' : (char)c;
    }
    if (cut)
        for (uint16_t i = 0; i < 3 && n < room; ++i) buf[n++] = kCut[i];
    buf[n] = 0;
}
