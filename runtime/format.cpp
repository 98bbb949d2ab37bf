/*
 * Expands a format string into a bounded buffer. rt_format only wraps its arguments for
 * rt_vformat, which walks the format once and sends every character through Out::put, where the
 * size limit is kept. Numbers are first built backwards in a small array, then put_padded writes
 * them out in reading order.
 */
#include "runtime/format.h"

namespace {
struct Out {
    char* buf;
    uint16_t size;
    uint16_t len;
    void put(char c) {
        // Keeps one byte back for the closing zero: with size 4, three characters are stored and
        // the rest dropped. With size 0 nothing is written.
        if (len + 1u < size) buf[len++] = c;
    }
};

// Takes the digits lowest first. The sign counts towards the width and goes after spaces but
// before zeros: -5 in width 4 gives "  -5" or "-005".
void put_padded(Out& o, const char* digits, uint16_t n, bool negative, uint16_t width, bool zero) {
    uint16_t total = (uint16_t)(n + (negative ? 1 : 0));
    if (!zero)
        for (; total < width; ++total) o.put(' ');
    if (negative) o.put('-');
    if (zero)
        for (; total < width; ++total) o.put('0');
    while (n) o.put(digits[--n]);
}
}  // namespace

uint16_t rt_vformat(char* buf, uint16_t size, const char* fmt, va_list ap) {
    Out o{buf, size, 0};
    while (*fmt) {
        char c = *fmt++;
        if (c != '%') {
            o.put(c);
            continue;
        }
        const char* spec = fmt - 1;
        bool zero = false;
        uint16_t width = 0;
        if (*fmt == '0') {
            zero = true;
            ++fmt;
        }
        while (*fmt >= '0' && *fmt <= '9' && width < 100) width = (uint16_t)(width * 10 + (*fmt++ - '0'));
        char conv = *fmt;
        // A '%' at the very end must not step past the terminator, or the outer loop would read on
        // beyond the string.
        if (conv) ++fmt;
        char digits[12];
        uint16_t n = 0;
        switch (conv) {
        case 'd': {
            int v = va_arg(ap, int);
            bool neg = v < 0;
            // Negating as unsigned also works for the lowest int, whose positive value does not
            // fit in an int.
            unsigned u = neg ? 0u - (unsigned)v : (unsigned)v;
            do {
                digits[n++] = (char)('0' + u % 10);
                u /= 10;
            } while (u);
            put_padded(o, digits, n, neg, width, zero);
            break;
        }
        case 'X': {
            unsigned u = va_arg(ap, unsigned);
            do {
                digits[n++] = "0123456789ABCDEF"[u & 15];
                u >>= 4;
            } while (u);
            put_padded(o, digits, n, false, width, zero);
            break;
        }
        case 'c': {
            char ch = (char)va_arg(ap, int);
            for (uint16_t w = 1; w < width; ++w) o.put(' ');
            o.put(ch);
            break;
        }
        case 's': {
            const char* s = va_arg(ap, const char*);
            if (!s) s = "";
            uint16_t len = 0;
            while (s[len]) ++len;
            for (uint16_t w = len; w < width; ++w) o.put(' ');
            while (*s) o.put(*s++);
            break;
        }
        case '%':
            o.put('%');
            break;
        default:
            for (const char* p = spec; p < fmt; ++p) o.put(*p);
            break;
        }
    }
    if (size) buf[o.len] = 0;
    return o.len;
}

uint16_t rt_format(char* buf, uint16_t size, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    uint16_t n = rt_vformat(buf, size, fmt, ap);
    va_end(ap);
    return n;
}
