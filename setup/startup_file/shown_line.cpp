/*
 * Copies one line of the text into a caller's buffer, made displayable and always zero-terminated
 * unless size is 0.
 */
#include "setup/startup_file/shown_line.h"

void shown_line(const TextBuffer& text, uint32_t start, uint32_t length, char* buf, uint16_t size) {
    if (size == 0) return;
    static const char kCut[] = "...";
    const uint16_t room = (uint16_t)(size - 1);
    const bool cut = length > room;
    // With size 48, room is 47: a 60-byte line keeps 44 bytes and three dots.
    const uint16_t keep = cut ? (uint16_t)(room > 3 ? room - 3 : 0) : (uint16_t)length;
    uint16_t n = 0;
    for (; n < keep; ++n) {
        // Unsigned, so bytes from 80h up are not taken for control characters.
        const unsigned char c = (unsigned char)text_at(text, start + n);
        buf[n] = c == '\t' ? ' ' : c < 0x20 ? '?' : (char)c;
    }
    if (cut)
        for (uint16_t i = 0; i < 3 && n < room; ++i) buf[n++] = kCut[i];
    buf[n] = 0;
}
