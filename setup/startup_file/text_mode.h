// Text-file reading and writing as DOS programs do it: a CR LF pair is read
// as one LF and a Ctrl-Z ends the text; each LF is written as CR LF.
#pragma once
#include <stdint.h>

#include "runtime/far_block.h"

struct TextReadState {
    bool after_cr;  // the last byte stored was a CR read from the file
    bool ended;     // a Ctrl-Z was met: nothing more belongs to the text
    bool has_nul;   // a zero byte was stored
};

// The `n` bytes just read sit in the block at `out` onwards; they are
// converted in place (a CR at the end of the previous chunk may still turn
// into the LF that follows it). Returns the new end of the text.
uint32_t text_read_convert(const FarBlock& text, uint32_t out, uint16_t n, TextReadState& state);

// Copies the text from *pos on (up to `len`) into `out` (cap bytes, at least
// 2), each LF as CR LF, as much as fits. Advances *pos; returns the bytes
// stored.
uint16_t text_write_expand(const FarBlock& text, uint32_t* pos, uint32_t len, char* out, uint16_t cap);
