// The line pattern matcher over any pattern and any line. Besides memory
// safety it holds the matcher to what its callers rely on: a match lies
// inside the line, an anchored one starts it, a pattern of plain characters
// finds the first place the text occurs (letters in either case), and the
// attempt that matched, started in place at its own start, matches again
// the same way.
#include <cstring>
#include <string>

#include "fuzz/fuzz_input.h"
#include "setup/startup_file/pattern.h"

namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool plain(const std::string& p) {
    for (char c : p)
        if (std::strchr("^~?$* \t", c)) return false;
    return true;
}

// First place of `needle` in `hay`, letters folded; npos when none.
std::size_t folded_find(const std::string& hay, const std::string& needle) {
    std::string h, n;
    for (char c : hay) h.push_back(fold(c));
    for (char c : needle) n.push_back(fold(c));
    return h.find(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::string pattern = in.text();
    const std::string line = in.text();
    if (!affordable_pattern(pattern) || line.size() > 4096) return 0;

    const MatchResult m = find_pattern(line.c_str(), pattern.c_str());
    if (!m.found) {
        FUZZ_CHECK(!(plain(pattern) && folded_find(line, pattern) != std::string::npos));
        return 0;
    }
    FUZZ_CHECK(static_cast<std::size_t>(m.start) + m.length <= line.size());
    if (pattern.empty()) FUZZ_CHECK(m.start == 0 && m.length == 0);
    if (!pattern.empty() && pattern[0] == '^') FUZZ_CHECK(m.start == 0);
    if (plain(pattern)) {
        FUZZ_CHECK(m.start == folded_find(line, pattern));
        FUZZ_CHECK(m.length == pattern.size());
    }

    // The successful attempt, made again anchored at its start. A lone
    // final "$" searched for is the one element that does not begin its
    // attempt where it stands (it takes the text position to the end).
    if (!pattern.empty() && pattern[0] != '^' && pattern != "$") {
        const std::string anchored = "^" + pattern;
        const MatchResult again = find_pattern(line.c_str() + m.start, anchored.c_str());
        FUZZ_CHECK(again.found);
        FUZZ_CHECK(again.start == 0);
        FUZZ_CHECK(again.length == m.length);
    }
    return 0;
}
