/*
 * Byte-by-byte loops over zero-terminated strings, with 16-bit lengths and counts; the comparisons
 * return a difference whose sign gives the order.
 */
#include "runtime/string.h"

uint16_t rt_strlen(const char* s) {
    uint16_t n = 0;
    while (s[n]) ++n;
    return n;
}

int rt_strcmp(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    // Unsigned, so characters above 7Fh sort after ASCII: 80h against 41h gives 3Fh.
    return (unsigned char)*a - (unsigned char)*b;
}

int rt_strncmp(const char* a, const char* b, uint16_t n) {
    for (; n; --n, ++a, ++b) {
        if (*a != *b || !*a) return (unsigned char)*a - (unsigned char)*b;
    }
    return 0;
}

int rt_strncasecmp(const char* a, const char* b, uint16_t n) {
    for (; n; --n, ++a, ++b) {
        char x = rt_tolower(*a), y = rt_tolower(*b);
        if (x != y || !x) return (unsigned char)x - (unsigned char)y;
    }
    return 0;
}

uint16_t rt_strlcpy(char* dst, const char* src, uint16_t size) {
    uint16_t len = rt_strlen(src);
    if (size) {
        // Size 4 and a source of 6 characters give n = 3, leaving room for the zero.
        uint16_t n = len < size - 1 ? len : (uint16_t)(size - 1);
        for (uint16_t i = 0; i < n; ++i) dst[i] = src[i];
        dst[n] = 0;
    }
    return len;
}

char* rt_strchr(const char* s, char c) {
    for (;; ++s) {
        // Tested before the end, so a search for 0 finds the terminator.
        if (*s == c) return (char*)s;
        if (!*s) return nullptr;
    }
}
