// The start-up text's editing operations, in any order, on any text, with
// allocations failing at any point. Every operation either does its whole
// job or leaves the text exactly as it was; what a successful one did is
// checked by its shape: the span replaced, the line inserted at the start of
// a line (with a line feed in front only when it would continue an unended
// line), one line's value replaced and no line ends gained or lost.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "runtime/heap.h"
#include "setup/startup_file/text_buffer.h"

namespace {

bool ends_line(char c) { return c == '\n' || c == '\r'; }

std::size_t line_ends(const std::string& s) {
    std::size_t n = 0;
    for (char c : s) n += ends_line(c);
    return n;
}

// Lengths of the common start and the common end of two texts.
std::size_t common_start(const std::string& a, const std::string& b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}
std::size_t common_end(const std::string& a, const std::string& b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
    return n;
}

// `after` is `before` with some bytes at one place replaced by `inserted`,
// and the bytes removed hold no line end.
bool one_splice_within_a_line(const std::string& before, const std::string& after,
                              const std::string& inserted) {
    const long removed = static_cast<long>(before.size()) - static_cast<long>(after.size()) +
                         static_cast<long>(inserted.size());
    if (removed < 0 || after.size() < inserted.size()) return false;
    const std::size_t head = common_start(before, after), tail = common_end(before, after);
    // Line ends in before[0, i).
    std::vector<std::size_t> feeds(before.size() + 1, 0);
    for (std::size_t i = 0; i < before.size(); ++i) feeds[i + 1] = feeds[i] + ends_line(before[i]);
    for (std::size_t a = 0; a <= head && a + removed <= before.size(); ++a) {
        if (before.size() - (a + removed) > tail) continue;
        if (after.compare(a, inserted.size(), inserted) != 0) continue;
        if (feeds[a + removed] == feeds[a]) return true;
    }
    return false;
}

// `after` is `before` with `line` inserted at the start of a line, a line
// feed in front of it exactly when it would otherwise continue a line.
bool inserted_at_a_line_start(const std::string& before, const std::string& after, const std::string& line) {
    const std::size_t head = common_start(before, after), tail = common_end(before, after);
    for (std::size_t p = 0; p <= head && p <= before.size(); ++p) {
        if (before.size() - p > tail) continue;
        const bool at_start = p == 0 || ends_line(before[p - 1]);
        if (!at_start && p != before.size()) continue;
        const unsigned char prev = p ? static_cast<unsigned char>(before[p - 1]) : 0;
        const bool needs_feed = p > 0 && !ends_line(before[p - 1]) && prev != 0x8A && prev != 0x8D;
        const std::string middle = (needs_feed ? "\n" : "") + line;
        if (after.size() == before.size() + middle.size() && after.compare(p, middle.size(), middle) == 0)
            return true;
    }
    return false;
}

// The text, which must end at the zero its length points at.
std::string contents(const TextBuffer& buffer) {
    if (!text_held(buffer)) return "";
    FUZZ_CHECK(buffer.length < buffer.block.size && buffer.block.bytes[buffer.length] == 0);
    return std::string(buffer.block.bytes, buffer.length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    std::string model = in.text().c_str();  // the text ends at a zero byte
    TextBuffer buffer{NO_FAR_BLOCK, 0};
    if (in.byte() & 1) {  // else: no text at all
        if (text_allocate(buffer, model.size()) != TEXT_OK) return 0;
        far_block_store(buffer.block, 0, model.data(), model.size());
        text_set_length(buffer, model.size());
    } else {
        model.clear();
    }

    for (int step = 0; step < 8 && !in.empty(); ++step) {
        const std::uint8_t fail = in.byte();
        rt_heap_fail_after(fail >= 0xC0 ? fail & 3 : -1);
        const std::string before = contents(buffer);
        // Changing every line copies the whole text once per line: keep the
        // texts small enough for many runs a second.
        if (before.size() > 4096) break;
        const bool had_text = text_held(buffer);
        const std::uint8_t op = in.byte();
        int rc = 0;
        bool partial_allowed = false;
        switch (op % 3) {
        case 0: {
            const std::uint16_t offset = static_cast<std::uint16_t>(in.word() % (before.size() + 3));
            const std::uint16_t remove = static_cast<std::uint16_t>(in.word() % (before.size() + 3));
            const std::string insert = in.text();
            rc = replace_span(buffer, offset, remove, insert.c_str());
            if (rc == TEXT_OK) {
                FUZZ_CHECK(offset <= before.size() && remove <= before.size() - offset);
                std::string expect = before;
                expect.replace(offset, remove, insert);
                FUZZ_CHECK(text_held(buffer) && expect == contents(buffer));
            } else if (offset <= before.size() && remove <= before.size() - offset) {
                FUZZ_CHECK(rc == TEXT_NO_MEMORY);
            } else {
                FUZZ_CHECK(rc == TEXT_NOT_FOUND);
            }
            break;
        }
        case 1: {
            const std::string line = in.text();
            const std::uint8_t how = in.byte();
            const std::string anchor = (how & 1) ? in.text() : "";
            rc = insert_line(buffer, line.c_str(), (how & 1) ? anchor.c_str() : nullptr,
                             (how & 2) ? InsertPlace::AtEnd : InsertPlace::AtStart);
            if (rc == TEXT_OK)
                FUZZ_CHECK(text_held(buffer) && inserted_at_a_line_start(before, contents(buffer), line));
            else
                FUZZ_CHECK(rc == TEXT_NO_MEMORY);
            break;
        }
        case 2: {
            const std::string pattern = in.text();
            const std::uint8_t how = in.byte();
            const std::string second = (how & 1) ? in.text() : "";
            const std::string replacement = in.text();
            if (!affordable_pattern(pattern) || !affordable_pattern(second)) continue;
            const ValueWhere where = (how & 2) ? ValueWhere::LineEnd : ValueWhere::AfterPattern;
            const ValueWhich which = static_cast<ValueWhich>((how >> 2) % 3);
            rc = set_line_value(buffer, pattern.c_str(), (how & 1) ? second.c_str() : nullptr,
                                replacement.c_str(), where, which);
            const bool feeds = replacement.find_first_of("\r\n") != std::string::npos;
            if (rc == TEXT_OK) {
                FUZZ_CHECK(text_held(buffer));
                if (!feeds) FUZZ_CHECK(line_ends(before) == line_ends(contents(buffer)));
                if (which != ValueWhich::Every)
                    FUZZ_CHECK(one_splice_within_a_line(before, contents(buffer), replacement));
            } else {
                FUZZ_CHECK(rc == TEXT_NOT_FOUND || rc == TEXT_NO_MEMORY);
                // Changing every line replaces as it goes: a later failed
                // allocation leaves the earlier lines changed.
                partial_allowed = which == ValueWhich::Every && rc == TEXT_NO_MEMORY;
            }
            break;
        }
        }
        if (rc != TEXT_OK && !partial_allowed) {
            FUZZ_CHECK(text_held(buffer) == had_text);
            FUZZ_CHECK(before == contents(buffer));
        }
    }
    rt_heap_fail_after(-1);
    release_text(buffer);
    return 0;
}
