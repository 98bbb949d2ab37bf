/*
 * Checks a command line word by word into a Request, phrases the refusal when a word fails, and
 * finds the port in TAMBREL's value. parse_words sends options to read_option and settings to
 * read_value; a setting's row in kSettings is also its bit in given and its index in left and
 * right. The error keeps a pointer to the refused word, so argv must outlive the call to
 * error_line.
 */
#include "volume/words.h"

#include "runtime/string.h"

namespace vol {

namespace {

// One level: digits only, at most `max`.
bool read_level(const char* text, uint16_t n, uint8_t max, uint8_t* level) {
    // Two digits at most keep v at 99 or less, so it cannot overflow its byte; 04 passes and 007
    // does not.
    if (n == 0 || n > 2) return false;
    uint8_t v = 0;
    for (uint16_t i = 0; i < n; ++i) {
        if (!rt_isdigit(text[i])) return false;
        v = (uint8_t)(v * 10 + (text[i] - '0'));
    }
    if (v > max) return false;
    *level = v;
    return true;
}

bool read_value(const Setting& s, const char* value, uint8_t* left, uint8_t* right) {
    uint16_t n = rt_strlen(value);
    if (s.kind == Kind::Choice) {
        for (uint8_t c = 0; c < s.choices; ++c) {
            const Choice& choice = kChoices[s.first_choice + c];
            if (same_word(value, n, choice.name)) {
                *left = *right = choice.code;
                return true;
            }
        }
        return false;
    }
    const char* comma = rt_strchr(value, ',');
    if (comma == nullptr) {
        if (!read_level(value, n, max_level(s), left)) return false;
        *right = *left;
        return true;
    }
    if (s.kind == Kind::Mic) return false;  // one level only
    // For "1,2,3" the part after the first comma is "2,3", three characters, which read_level
    // refuses; an empty side fails there as well. Left may already be stored when right is
    // refused.
    uint16_t first = (uint16_t)(comma - value);
    return read_level(value, first, 15, left) && read_level(comma + 1, (uint16_t)(n - first - 1), 15, right);
}

// The options: /A220, /A240, /Q, /?.
bool read_option(const char* arg, uint8_t* what, uint16_t* port) {
    // For a bare "/" this points just past the ending zero; arg[1] is then 0, and the default case
    // does not read it.
    const char* rest = arg + 2;
    switch (rt_toupper(arg[1])) {
    case 'A':
        *what = WORD_PORT;
        *port = same_word(rest, rt_strlen(rest), "220")   ? 0x220
                : same_word(rest, rt_strlen(rest), "240") ? 0x240
                                                          : 0;
        return *port != 0;
    case 'Q':
        *what = WORD_QUIET;
        return *rest == 0;
    case '?':
        *what = WORD_HELP;
        return *rest == 0;
    default:
        *what = 0xFF;
        return false;
    }
}

}  // namespace

bool parse_words(int argc, char* const* argv, Request* out, WordError* error) {
    memset(out, 0, sizeof *out);
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        uint8_t what = 0xFF;
        bool good = false;
        if (arg[0] == '/') {
            good = read_option(arg, &what, &out->port);
        } else {
            const char* eq = rt_strchr(arg, '=');
            uint16_t name_length = eq ? (uint16_t)(eq - arg) : rt_strlen(arg);
            if (same_word(arg, name_length, "RESET")) {
                what = WORD_RESET;
                good = eq == nullptr;
            }
            for (uint8_t s = 0; s < kSettingCount && what == 0xFF; ++s) {
                if (!same_word(arg, name_length, kSettings[s].name)) continue;
                what = s;
                // eq is tested first, so LINE without '=' is a bad value and eq + 1 is never
                // formed from a null pointer.
                good = eq && read_value(kSettings[s], eq + 1, &out->left[s], &out->right[s]);
            }
        }
        // Must come before the shift below, for which 0xFF is no valid count.
        if (what == 0xFF || !good) {
            *error = WordError{arg, what == 0xFF ? Fault::Unknown : Fault::BadValue, what};
            return false;
        }
        uint16_t bit = (uint16_t)(1u << what);
        if (out->given & bit) {
            *error = WordError{arg, Fault::Twice, what};
            return false;
        }
        out->given |= bit;
    }
    return true;
}

void error_line(const WordError& e, Text& line) {
    line.add(e.word);
    line.add(": ");
    if (e.fault == Fault::Unknown) return line.add("no such word (the words are below)");
    if (e.fault == Fault::Twice) return line.add("give each word once");
    if (e.what == WORD_PORT) return line.add("give /A220 or /A240");
    if (e.what >= kSettingCount) return line.add("takes no value");
    const Setting& s = kSettings[e.what];
    if (s.kind == Kind::Pair) return line.add("give a level 0-15, or two as L,R");
    if (s.kind == Kind::Mic) return line.add("give a level 0-7");
    line.add("give ");
    for (uint8_t c = 0; c < s.choices; ++c) {
        if (c != 0) line.add(c + 1 < s.choices ? ", " : " or ");
        line.add(kChoices[s.first_choice + c].name);
    }
}

// The first field starting with A decides, and later ones are not looked at. port is written only
// for Good, so card_port's preset 220h survives a value without an A field.
EnvPort tambrel_port(const char* value, uint16_t* port) {
    for (const char* f = value; *f; ++f) {
        if ((f != value && !rt_isblank(f[-1])) || rt_toupper(*f) != 'A') continue;
        uint16_t v = 0;
        for (const char* d = f + 1; *d && !rt_isblank(*d); ++d) {
            char c = rt_toupper(*d);
            // Below 'A' the difference wraps to a large byte: '@' gives 255, so only A to F pass
            // the < 6 test.
            uint8_t nibble = rt_isdigit(c)            ? (uint8_t)(c - '0')
                             : (uint8_t)(c - 'A') < 6 ? (uint8_t)(c - 'A' + 10)
                                                      : 16;
            // Checking v before the shift keeps a leading digit from dropping out of the 16 bits:
            // A10220 would otherwise end as 220h.
            if (nibble > 15 || v > 0xFFF) return EnvPort::Bad;
            v = (uint16_t)(v << 4 | nibble);
        }
        if (v != 0x220 && v != 0x240) return EnvPort::Bad;
        *port = v;
        return EnvPort::Good;
    }
    return EnvPort::None;
}

}  // namespace vol
