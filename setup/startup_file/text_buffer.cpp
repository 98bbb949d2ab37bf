#include "setup/startup_file/text_buffer.h"

#include "runtime/heap.h"
#include "runtime/string.h"
#include "setup/startup_file/pattern.h"

namespace {

inline bool ends_line(char c) { return c == '\n' || c == '\r'; }

// Removes `remove` bytes at `offset` and puts `a` (alen bytes) followed by
// `b` (blen bytes) in their place, in one new block when the length changes,
// so that a failed allocation leaves the text exactly as it was.
int splice(TextBuffer& buffer, uint16_t offset, uint16_t remove, const char* a, uint16_t alen, const char* b,
           uint16_t blen) {
    const char* old = buffer.text ? buffer.text : "";
    const uint16_t len = rt_strlen(old);
    if (offset > len || remove > len - offset) return TEXT_NOT_FOUND;
    const uint32_t insert = (uint32_t)alen + blen;

    if (insert == remove && buffer.text) {
        memcpy(buffer.text + offset, a, alen);
        memcpy(buffer.text + offset + alen, b, blen);
        return TEXT_OK;
    }
    const uint32_t size = (uint32_t)len + 1 + insert - remove;
    if (size > 0xFFFFu) return TEXT_NO_MEMORY;
    char* fresh = (char*)rt_alloc((uint16_t)size);
    if (!fresh) return TEXT_NO_MEMORY;
    memcpy(fresh, old, offset);
    memcpy(fresh + offset, a, alen);
    memcpy(fresh + offset + alen, b, blen);
    memcpy(fresh + offset + insert, old + offset + remove, (uint16_t)(len - offset - remove + 1));
    rt_free(buffer.text);
    buffer.text = fresh;
    return TEXT_OK;
}

uint16_t end_of_line(const char* text, uint16_t from) {
    while (text[from] && !ends_line(text[from])) ++from;
    return from;
}

// The value position in one matching line (zero-terminated), or false when
// the line does not count.
bool value_position(const char* line, const char* pattern, const char* second, uint16_t* position) {
    MatchResult m = find_pattern(line, pattern);
    if (!m.found) return false;
    uint16_t p = (uint16_t)(m.start + m.length);
    while (line[p] == ' ') ++p;
    if (line[p] == 0) {
        // Only spaces follow: keep one of them before the value.
        p = rt_strlen(line);
        while (p > 0 && line[p - 1] == ' ') --p;
        if (line[p] == ' ') ++p;
    }
    if (second) {
        MatchResult m2 = find_pattern(line + p, second);
        if (!m2.found) return false;
        p = (uint16_t)(p + m2.start);
    }
    *position = p;
    return true;
}

bool begins_with_anchor(const char* text, uint16_t from, const char* anchor) {
    while (text[from] == ' ') ++from;
    for (uint16_t i = 0; anchor[i]; ++i) {
        char c = text[from + i];
        if (c == 0 || ends_line(c) || rt_tolower(c) != rt_tolower(anchor[i])) return false;
    }
    return true;
}

}  // namespace

void release_text(TextBuffer& buffer) {
    rt_free(buffer.text);
    buffer.text = nullptr;
}

int replace_span(TextBuffer& buffer, uint16_t offset, uint16_t remove, const char* insert) {
    return splice(buffer, offset, remove, insert, rt_strlen(insert), "", 0);
}

int set_line_value(TextBuffer& buffer, const char* pattern, const char* second, const char* replacement,
                   ValueWhere where, ValueWhich which) {
    if (!buffer.text) return TEXT_NOT_FOUND;
    const uint16_t replacement_len = rt_strlen(replacement);
    bool counted = false;
    uint16_t last_offset = 0, last_remove = 0;

    uint16_t line = 0;
    while (buffer.text[line]) {
        char* text = buffer.text;
        uint16_t end = end_of_line(text, line);
        // Cut the line out for the matcher and put its end back afterwards.
        const char terminator = text[end];
        text[end] = 0;
        uint16_t p = 0;
        const bool counts = value_position(text + line, pattern, second, &p);
        text[end] = terminator;

        if (counts) {
            counted = true;
            const uint16_t offset = where == ValueWhere::LineEnd ? end : (uint16_t)(line + p);
            const uint16_t remove = (uint16_t)(end - offset);
            if (which == ValueWhich::Last) {
                last_offset = offset;
                last_remove = remove;
            } else {
                int rc = replace_span(buffer, offset, remove, replacement);
                if (rc != TEXT_OK) return rc;
                if (which == ValueWhich::First) return TEXT_OK;
                end = (uint16_t)(offset + replacement_len);
            }
        }
        if (buffer.text[end] == 0) break;
        line = (uint16_t)(end + 1);
    }

    if (!counted) return TEXT_NOT_FOUND;
    if (which == ValueWhich::Last) return replace_span(buffer, last_offset, last_remove, replacement);
    return TEXT_OK;
}

int insert_line(TextBuffer& buffer, const char* line, const char* anchor, InsertPlace place) {
    const char* text = buffer.text ? buffer.text : "";
    const uint16_t len = rt_strlen(text);
    uint16_t point = place == InsertPlace::AtEnd ? len : 0;

    if (anchor) {
        for (uint16_t at = 0; text[at];) {
            uint16_t end = end_of_line(text, at);
            const uint16_t next = text[end] ? (uint16_t)(end + 1) : end;
            if (begins_with_anchor(text, at, anchor)) point = next;
            at = next;
        }
    }

    // Never let the new line continue a line that has no end.
    const char* prefix = "";
    if (point > 0) {
        unsigned char before = (unsigned char)text[point - 1];
        // 8Ah and 8Dh are LF and CR with bit 7 set, as some word processors
        // store the end of a line: a line ends there too.
        if (before != '\n' && before != '\r' && before != 0x8A && before != 0x8D) prefix = "\n";
    }
    return splice(buffer, point, 0, prefix, rt_strlen(prefix), line, rt_strlen(line));
}
