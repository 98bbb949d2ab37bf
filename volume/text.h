// A line built piece by piece in the caller's buffer, never past its end
// and always ended with a zero. Smaller than the general formatter, which
// TAM-VOL then does not need.
#pragma once
#include <stdint.h>

namespace vol {

struct Text {
    Text(char* buf, uint16_t size) : buf(buf), size(size) { buf[0] = 0; }
    void add_char(char c);
    void add(const char* s);
    void add_decimal(uint8_t v);
    void add_hex(uint16_t v);  // three digits, upper case

    char* buf;
    uint16_t size;  // at least 1
    uint16_t n = 0;
};

// Whether the n characters at `text` are the word `name` (upper case), in
// any case.
bool same_word(const char* text, uint16_t n, const char* name);

}  // namespace vol
