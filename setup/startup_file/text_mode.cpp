/*
 * Both conversions can be run chunk by chunk: reading carries `state` and the returned end into
 * the next call, writing carries *pos.
 */
#include "setup/startup_file/text_mode.h"

uint32_t text_read_convert(const FarBlock& text, uint32_t out, uint16_t n, TextReadState& state) {
    const uint32_t end = out + n;
    for (uint32_t in = out; in < end && !state.ended; ++in) {
        const char c = far_block_get(text, in);
        if (c == 0x1A) {
            state.ended = true;
            break;
        }
        if (c == '\n' && state.after_cr) {
            // When the pair straddles two chunks, out - 1 is the previous chunk's last byte, so
            // `out` must be the end returned then.
            far_block_put(text, out - 1, '\n');  // the CR of a CR LF pair is dropped
            state.after_cr = false;
            continue;
        }
        if (c == 0) state.has_nul = true;
        far_block_put(text, out++, c);
        state.after_cr = c == '\r';
    }
    return out;
}

uint16_t text_write_expand(const FarBlock& text, uint32_t* pos, uint32_t len, char* out, uint16_t cap) {
    uint16_t n = 0;
    uint32_t p = *pos;
    while (p < len) {
        const char c = far_block_get(text, p);
        if (c == '\n') {
            // A pair is not split: with one byte left, p stays on this LF for the next call.
            if (cap - n < 2) break;
            out[n++] = '\r';
            out[n++] = '\n';
        } else {
            if (cap - n < 1) break;
            out[n++] = c;
        }
        ++p;
    }
    *pos = p;
    return n;
}
