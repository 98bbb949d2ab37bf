// The start-up text held in memory while it is edited: the whole file as a
// zero-terminated string in one block that DOS hands out beyond the
// program's own segment (runtime/far_block.h), so that a file of up to
// 64 KiB fits whatever the program itself takes. Lines end with a line feed
// or a carriage return; the last line may end with the terminating zero
// only.
//
// Each block has some room beyond the text, and an edit that changes the
// text's length moves the rest of the text within it; only an edit that
// outgrows the block builds a new one, copies, frees the old one and stores
// the new one in the TextBuffer. Either way anyone holding the TextBuffer
// sees the edited text, and every operation either completes or leaves the
// text as it was.
#pragma once
#include <stdint.h>

#include "runtime/far_block.h"

struct TextBuffer {
    FarBlock block;   // no block: no text
    uint32_t length;  // bytes before the terminating zero
};

// Results, as everywhere in the setup program.
constexpr int TEXT_OK = 0;
constexpr int TEXT_NOT_FOUND = -1;
constexpr int TEXT_NO_MEMORY = -2;

// Bytes every block has beyond its text and zero: enough for the new
// TAMBREL line or a longer value, so that the setup program's own edits
// never need a second block.
constexpr uint16_t TEXT_ROOM = 64;

inline bool text_held(const TextBuffer& buffer) { return far_block_held(buffer.block); }

// A new empty text with room for `capacity` bytes (and the zero and
// TEXT_ROOM); TEXT_NO_MEMORY leaves `buffer` empty.
int text_allocate(TextBuffer& buffer, uint32_t capacity);
// Ends the text after `length` bytes (at most its capacity).
void text_set_length(TextBuffer& buffer, uint32_t length);
inline char text_at(const TextBuffer& buffer, uint32_t at) { return far_block_get(buffer.block, at); }

// Frees the block and empties the reference.
void release_text(TextBuffer& buffer);

// Replaces `remove` bytes at `offset` with `insert`. TEXT_NO_MEMORY leaves
// the text as it was; a span outside the text gives TEXT_NOT_FOUND and
// changes nothing.
int replace_span(TextBuffer& buffer, uint32_t offset, uint32_t remove, const char* insert);

// Where set_line_value puts the replacement in a matching line.
enum class ValueWhere : uint8_t {
    AfterPattern,  // from the value position to the end of the line
    LineEnd,       // appended at the end of the line
};
// Which matching lines change.
enum class ValueWhich : uint8_t { Last, First, Every };

// Scans the text line by line for `pattern` (see pattern.h). In a matching
// line the value position is just after the match and past any spaces; when
// only spaces follow, one of them is kept and the value goes after it. With
// a `second` pattern (nullptr: none) a line counts only when that pattern
// matches from the value position on, and the value then starts where it
// matched. TEXT_NOT_FOUND when no line counts or there is no text.
int set_line_value(TextBuffer& buffer, const char* pattern, const char* second, const char* replacement,
                   ValueWhere where, ValueWhich which);

enum class InsertPlace : uint8_t { AtStart, AtEnd };

// Inserts `line` exactly as given (a caller that wants it ended includes the
// line feed). With an `anchor` (nullptr: none) it goes after the last line
// that begins, after leading spaces, with the anchor text (letters in any
// case); with no anchor, or no such line, at the start or the end of the
// text as `place` says. A line feed is put in front of it when it would
// otherwise continue a line that has no end.
int insert_line(TextBuffer& buffer, const char* line, const char* anchor, InsertPlace place);
