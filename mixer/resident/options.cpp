/*
 * Turns option text into numbers without printing or exiting; on failure the output argument stays
 * unwritten and the caller shows the usage text.
 */
#include "mixer/resident/options.h"

#include "runtime/string.h"

bool read_offset_number(const char* text, int16_t* value) {
    while (rt_isblank(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int32_t magnitude = 0;
    for (; rt_isdigit(*text); ++text) {
        magnitude = magnitude * 10 + (*text - '0');
        // 32768 itself must pass here, since "-32768" fits; the sign decides after the loop.
        if (magnitude > 32768) return false;  // stop before it could overflow
    }
    if (!negative && magnitude > 32767) return false;
    *value = (int16_t)(negative ? -magnitude : magnitude);
    return true;
}

namespace {
struct HotKeyWord {
    const char* text;
    uint16_t shift_mask;
};
// Tried in this order; the first that fits wins.
constexpr HotKeyWord HOT_KEY_WORDS[] = {
    {"/kshiftr", 1},
    {"/kshiftl", 2},
    {"/kalt", 8},
    {"/kctrl", 4},
};
}  // namespace

int16_t match_hot_key_option(const char* arg, uint16_t* shift_mask) {
    uint16_t len = rt_strlen(arg);
    for (const HotKeyWord& word : HOT_KEY_WORDS) {
        uint16_t word_len = rt_strlen(word.text);
        // "/kalt1" fits, 6 being 5 + 1; "/kalt" and "/kalt12" fail on length alone.
        if (len == word_len + 1 && rt_strncasecmp(arg, word.text, word_len) == 0) {
            *shift_mask = word.shift_mask;
            // The unsigned cast keeps characters from 80h up positive; "." (2Eh) gives -1, the
            // same as no match.
            return (int16_t)((uint8_t)arg[len - 1] - 0x2F);
        }
    }
    return -1;
}
