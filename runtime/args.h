// Splits a DOS command tail into arguments at blanks and tabs.
#pragma once
#include <stdint.h>

constexpr int kMaxArgs = 32;

// `tail` is the command tail text (len bytes, as at PSP offset 81h; a CR
// ends it early). The text is copied into `buf` (at least len + 1 bytes)
// with a zero after each argument; `argv` gets up to kMaxArgs pointers.
// Returns the argument count.
int split_args(const char* tail, uint16_t len, char* buf, char** argv);
