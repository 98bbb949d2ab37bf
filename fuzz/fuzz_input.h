// Reads a fuzzer's input as a sequence of fields: zero-terminated strings
// and single bytes. Past the end every field is empty or zero, so any input
// is a valid one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }

    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    std::uint16_t word() {
        std::uint16_t lo = byte();
        return static_cast<std::uint16_t>(lo | byte() << 8);
    }

    // Up to the next zero byte (not included) or the end.
    std::string text() {
        std::string s;
        while (pos_ < size_ && data_[pos_] != 0) s.push_back(static_cast<char>(data_[pos_++]));
        if (pos_ < size_) ++pos_;
        return s;
    }

    // Everything not read yet.
    std::string rest() {
        std::string s(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
        pos_ = size_;
        return s;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// After a "*" the pattern matcher tries the rest of the pattern at every
// place of the line, so a match costs about the line's length to the power
// of the stars (the editor's own pattern has none). Inputs with more stars
// would only make the fuzzer report slow runs.
inline bool affordable_pattern(const std::string& pattern) {
    std::size_t stars = 0;
    for (char c : pattern) stars += c == '*';
    return stars <= 2;
}

// A broken promise: print what was expected and stop, so that libFuzzer
// keeps the input as a crash.
#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)
