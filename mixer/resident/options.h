// The pure parts of TAM-MIX's command line: reading the /F number and
// recognising a /K hot-key option. Compiled for DOS and for the native tests.
#pragma once
#include <stdint.h>

// Reads a signed decimal number: blanks and tabs skipped, an optional "+"
// or "-", then digits up to the first non-digit (no digits reads as 0).
// A number that does not fit 16 bits is not accepted (false) rather than
// wrapped, so that /F65535 cannot pass as -1.
bool read_offset_number(const char* text, int16_t* value);

// Recognises "/kshiftr", "/kshiftl", "/kalt" or "/kctrl" (letters in any
// case, the "/" required) followed by exactly one character. On a match the
// keyword's shift mask is stored and the last character is returned as the
// scan code it stands for (its code minus 2Fh, 2 to 10 for "1" to "9"; any
// other value means the character is not a digit key); -1 when no keyword
// matches.
int16_t match_hot_key_option(const char* arg, uint16_t* shift_mask);
