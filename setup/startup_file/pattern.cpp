#include "setup/startup_file/pattern.h"

namespace {

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

inline unsigned char fold(char c) {
    unsigned char u = (unsigned char)c;
    return (u >= 'A' && u <= 'Z') ? (unsigned char)(u + 32) : u;
}

inline bool same_char(char a, char b) { return fold(a) == fold(b); }

enum class Kind : uint8_t { Ordinary, Blanks, Any, End, Star };

struct Element {
    Kind kind;
    char ch;          // Ordinary: the character to match
    uint16_t length;  // pattern characters the element takes
};

// Reads the element at p (a leading "^" has been dealt with by the caller).
Element element_at(const char* p) {
    if (*p == '~') {
        // A lone "~" at the very end stands for itself.
        if (p[1] == 0) return Element{Kind::Ordinary, '~', 1};
        return Element{Kind::Ordinary, p[1], 2};
    }
    if (is_blank(*p)) {
        uint16_t n = 0;
        while (is_blank(p[n])) ++n;
        return Element{Kind::Blanks, 0, n};
    }
    if (*p == '?') return Element{Kind::Any, 0, 1};
    if (*p == '$' && p[1] == 0) return Element{Kind::End, 0, 1};
    if (*p == '*') return Element{Kind::Star, 0, 1};
    return Element{Kind::Ordinary, *p, 1};
}

// `allow_anchor` is false for the rest of a pattern after "*": a "^" there
// is an ordinary character.
template <class Chars>
MatchResult match(Chars line, uint32_t len, const char* pattern, bool allow_anchor) {
    const MatchResult none{false, 0, 0};
    if (*pattern == 0) return MatchResult{true, 0, 0};

    bool anchored = false;
    if (allow_anchor && *pattern == '^') {
        anchored = true;
        ++pattern;
        if (*pattern == 0) return none;
    }

    uint32_t pos = 0;    // text position
    bool begun = false;  // has the current attempt begun?
    uint32_t start = 0;  // where it began
    const char* p = pattern;

    while (*p) {
        Element e = element_at(p);
        const bool in_place = anchored || begun;
        const uint32_t element_start = pos;
        bool ok = true;

        switch (e.kind) {
        case Kind::Ordinary:
            if (in_place) {
                ok = pos < len && same_char(line[pos], e.ch);
                if (ok) ++pos;
            } else {
                while (pos < len && !same_char(line[pos], e.ch)) ++pos;
                if (pos >= len) return none;
                start = pos;
                begun = true;
                ++pos;
            }
            break;
        case Kind::Blanks:
            if (in_place) {
                ok = pos < len && is_blank(line[pos]);
            } else {
                while (pos < len && !is_blank(line[pos])) ++pos;
                if (pos >= len) return none;
                start = pos;
                begun = true;
            }
            if (ok) {
                while (pos < len && is_blank(line[pos])) ++pos;
            }
            break;
        case Kind::Any:
            ok = pos < len;
            if (ok) ++pos;
            break;
        case Kind::End:
            if (in_place) {
                ok = pos == len;
            } else {
                pos = len;
            }
            break;
        case Kind::Star:
            if (p[1] == 0) {
                // Nothing follows: the stretch runs to the end of the line.
                pos = len;
            } else {
                MatchResult sub = match(line + pos, len - pos, p + 1, false);
                if (sub.found) {
                    if (!begun) start = element_start;
                    return MatchResult{true, start, pos + sub.start + sub.length - start};
                }
                ok = false;
            }
            break;
        }

        if (ok) {
            if (!begun) {
                start = element_start;
                begun = true;
            }
            p += e.length;
            continue;
        }

        // The element failed: an anchored pattern is done; an unanchored
        // one starts over one character after the failed attempt.
        if (anchored || !begun) return none;
        pos = start + 1;
        if (pos > len) return none;
        begun = false;
        p = pattern;
    }
    return MatchResult{true, start, pos - start};
}

}  // namespace

MatchResult find_pattern(const char* line, const char* pattern) {
    uint32_t len = 0;
    while (line[len]) ++len;
    return match(line, len, pattern, true);
}

MatchResult find_pattern(FarChars line, uint32_t length, const char* pattern) {
    return match(line, length, pattern, true);
}
