#include "setup/startup_file/text_mode.h"

uint16_t text_read_convert(char* text, uint16_t out, uint16_t n, TextReadState& state) {
    const uint16_t end = (uint16_t)(out + n);
    for (uint16_t in = out; in < end && !state.ended; ++in) {
        const char c = text[in];
        if (c == 0x1A) {
            state.ended = true;
            break;
        }
        if (c == '\n' && state.after_cr) {
            text[out - 1] = '\n';  // the CR of a CR LF pair is dropped
            state.after_cr = false;
            continue;
        }
        if (c == 0) state.has_nul = true;
        text[out++] = c;
        state.after_cr = c == '\r';
    }
    return out;
}

uint16_t text_write_expand(const char* text, uint16_t* pos, uint16_t len, char* out, uint16_t cap) {
    uint16_t n = 0;
    uint16_t p = *pos;
    while (p < len) {
        if (text[p] == '\n') {
            if (cap - n < 2) break;
            out[n++] = '\r';
            out[n++] = '\n';
        } else {
            if (cap - n < 1) break;
            out[n++] = text[p];
        }
        ++p;
    }
    *pos = p;
    return n;
}
