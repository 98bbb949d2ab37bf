#include "setup/startup_file/text_buffer.h"

#include "runtime/string.h"
#include "setup/startup_file/pattern.h"

namespace {

inline bool ends_line(char c) { return c == '\n' || c == '\r'; }

// Removes `remove` bytes at `offset` and puts `a` (alen bytes) followed by
// `b` (blen bytes) in their place: within the block when the new text fits
// it, else in a new block that is complete before the old one goes, so
// that a failed allocation leaves the text exactly as it was.
int splice(TextBuffer& buffer, uint32_t offset, uint32_t remove, const char* a, uint32_t alen, const char* b,
           uint32_t blen) {
    const bool held = text_held(buffer);
    const uint32_t len = held ? buffer.length : 0;
    if (offset > len || remove > len - offset) return TEXT_NOT_FOUND;
    const uint32_t insert = alen + blen;
    const uint32_t tail = len - offset - remove;  // bytes after the span, the zero not counted
    const uint32_t new_len = len - remove + insert;

    if (held && new_len < buffer.block.size) {
        far_block_move(buffer.block, offset + insert, offset + remove, tail + 1);
    } else {
        FarBlock fresh;
        if (!far_block_alloc(fresh, new_len + 1 + TEXT_ROOM)) return TEXT_NO_MEMORY;
        if (held) {
            far_block_copy(fresh, 0, buffer.block, 0, offset);
            far_block_copy(fresh, offset + insert, buffer.block, offset + remove, tail);
        }
        far_block_put(fresh, new_len, 0);
        far_block_free(buffer.block);
        buffer.block = fresh;
    }
    far_block_store(buffer.block, offset, a, alen);
    far_block_store(buffer.block, offset + alen, b, blen);
    buffer.length = new_len;
    return TEXT_OK;
}

uint32_t end_of_line(const TextBuffer& buffer, uint32_t from) {
    for (;;) {
        const char c = text_at(buffer, from);
        if (c == 0 || ends_line(c)) return from;
        ++from;
    }
}

// The value position in one matching line of `length` bytes, or false when
// the line does not count.
bool value_position(FarChars line, uint32_t length, const char* pattern, const char* second,
                    uint32_t* position) {
    MatchResult m = find_pattern(line, length, pattern);
    if (!m.found) return false;
    uint32_t p = m.start + m.length;
    while (p < length && line[p] == ' ') ++p;
    if (p == length) {
        // Only spaces follow: keep one of them before the value.
        while (p > 0 && line[p - 1] == ' ') --p;
        if (p < length && line[p] == ' ') ++p;
    }
    if (second) {
        MatchResult m2 = find_pattern(line + p, length - p, second);
        if (!m2.found) return false;
        p += m2.start;
    }
    *position = p;
    return true;
}

bool begins_with_anchor(FarChars line, const char* anchor) {
    uint32_t from = 0;
    while (line[from] == ' ') ++from;
    for (uint32_t i = 0; anchor[i]; ++i) {
        char c = line[from + i];
        if (c == 0 || ends_line(c) || rt_tolower(c) != rt_tolower(anchor[i])) return false;
    }
    return true;
}

}  // namespace

int text_allocate(TextBuffer& buffer, uint32_t capacity) {
    buffer.length = 0;
    if (!far_block_alloc(buffer.block, capacity + 1 + TEXT_ROOM)) return TEXT_NO_MEMORY;
    far_block_put(buffer.block, 0, 0);
    return TEXT_OK;
}

void text_set_length(TextBuffer& buffer, uint32_t length) {
    far_block_put(buffer.block, length, 0);
    buffer.length = length;
}

void release_text(TextBuffer& buffer) {
    far_block_free(buffer.block);
    buffer.length = 0;
}

int replace_span(TextBuffer& buffer, uint32_t offset, uint32_t remove, const char* insert) {
    return splice(buffer, offset, remove, insert, rt_strlen(insert), "", 0);
}

int set_line_value(TextBuffer& buffer, const char* pattern, const char* second, const char* replacement,
                   ValueWhere where, ValueWhich which) {
    if (!text_held(buffer)) return TEXT_NOT_FOUND;
    const uint32_t replacement_len = rt_strlen(replacement);
    bool counted = false;
    uint32_t last_offset = 0, last_remove = 0;

    uint32_t line = 0;
    while (line < buffer.length) {
        uint32_t end = end_of_line(buffer, line);
        uint32_t p = 0;
        const bool counts = value_position(FarChars{&buffer.block, line}, end - line, pattern, second, &p);

        if (counts) {
            counted = true;
            const uint32_t offset = where == ValueWhere::LineEnd ? end : line + p;
            const uint32_t remove = end - offset;
            if (which == ValueWhich::Last) {
                last_offset = offset;
                last_remove = remove;
            } else {
                int rc = replace_span(buffer, offset, remove, replacement);
                if (rc != TEXT_OK) return rc;
                if (which == ValueWhich::First) return TEXT_OK;
                end = offset + replacement_len;
            }
        }
        if (end >= buffer.length) break;
        line = end + 1;
    }

    if (!counted) return TEXT_NOT_FOUND;
    if (which == ValueWhich::Last) return replace_span(buffer, last_offset, last_remove, replacement);
    return TEXT_OK;
}

int insert_line(TextBuffer& buffer, const char* line, const char* anchor, InsertPlace place) {
    const uint32_t len = text_held(buffer) ? buffer.length : 0;
    uint32_t point = place == InsertPlace::AtEnd ? len : 0;

    if (anchor) {
        for (uint32_t at = 0; at < len;) {
            const uint32_t end = end_of_line(buffer, at);
            const uint32_t next = end < len ? end + 1 : end;
            if (begins_with_anchor(FarChars{&buffer.block, at}, anchor)) point = next;
            at = next;
        }
    }

    // Never let the new line continue a line that has no end.
    const char* prefix = "";
    if (point > 0) {
        unsigned char before = (unsigned char)text_at(buffer, point - 1);
        // 8Ah and 8Dh are LF and CR with bit 7 set, as some word processors
        // store the end of a line: a line ends there too.
        if (before != '\n' && before != '\r' && before != 0x8A && before != 0x8D) prefix = "\n";
    }
    return splice(buffer, point, 0, prefix, rt_strlen(prefix), line, rt_strlen(line));
}
