// The small pattern language the start-up file editor finds lines with:
//
//   ^      as the first character: the match must begin the line
//   ~c     the character c literally (^ $ * ? ~ or one blank)
//   blanks a run of spaces/tabs matches any run of one or more blanks
//   ?      any one character
//   $      as the last character: the end of the line
//   *rest  any stretch of text up to the first place where rest matches
//
// Letters a-z compare without regard to case; every other byte exactly.
// There is no backtracking inside an attempt: a blank run takes every blank
// and "*" takes the first place where the rest matches. An unanchored
// pattern whose attempt fails is tried again one character further on.
#pragma once
#include <stdint.h>

#include "runtime/far_block.h"

struct MatchResult {
    bool found;
    uint32_t start;   // offset of the first matched character in the line
    uint32_t length;  // number of characters matched
};

// `line` is one line without its line end: zero-terminated in our own
// memory, or the `length` bytes from a place in a far block (a line of the
// start-up text, which is only read).
MatchResult find_pattern(const char* line, const char* pattern);
MatchResult find_pattern(FarChars line, uint32_t length, const char* pattern);
