#include "volume/text.h"

#include "runtime/string.h"

namespace vol {

void Text::add_char(char c) {
    if (n + 1 >= size) return;
    buf[n++] = c;
    buf[n] = 0;
}

void Text::add(const char* s) {
    while (*s) add_char(*s++);
}

void Text::add_decimal(uint8_t v) {
    if (v >= 10) add_char((char)('0' + v / 10));
    add_char((char)('0' + v % 10));
}

void Text::add_hex(uint16_t v) {
    for (int8_t shift = 8; shift >= 0; shift = (int8_t)(shift - 4))
        add_char("0123456789ABCDEF"[(v >> shift) & 0xF]);
}

bool same_word(const char* text, uint16_t n, const char* name) {
    // A shorter name differs at its zero, before it could be read past.
    for (uint16_t i = 0; i < n; ++i)
        if (rt_toupper(text[i]) != name[i]) return false;
    return name[n] == 0;
}

}  // namespace vol
