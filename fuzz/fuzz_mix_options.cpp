// TAM-MIX's command line as DOS hands it over: the command tail split into
// arguments, and each argument read as a /F number and as a /K hot-key
// option. The split keeps every argument inside its buffer, in order, with
// no blank in it; a /F number is accepted exactly when it fits 16 bits and
// then has the value written; a /K keyword is recognised only with one
// character after it.
#include <cctype>
#include <cstring>
#include <string>

#include "fuzz/fuzz_input.h"
#include "mixer/resident/options.h"
#include "runtime/args.h"

namespace {

bool same_folded(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void check_offset_number(const char* text) {
    // The number as written: blanks and tabs, a sign, digits.
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long magnitude = 0;
    bool huge = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > 100000) huge = true, magnitude = 100000;
    }
    const long written = negative ? -magnitude : magnitude;
    const bool fits = !huge && written >= -32768 && written <= 32767;

    std::int16_t value = 12345;
    const bool accepted = read_offset_number(text, &value);
    FUZZ_CHECK(accepted == fits);
    if (accepted) FUZZ_CHECK(value == written);
}

void check_hot_key(const char* arg) {
    struct Word {
        const char* text;
        std::uint16_t mask;
    } words[] = {{"/kshiftr", 1}, {"/kshiftl", 2}, {"/kalt", 8}, {"/kctrl", 4}};
    const std::size_t len = std::strlen(arg);
    const Word* expected = nullptr;
    for (const Word& w : words) {
        const std::size_t n = std::strlen(w.text);
        if (len == n + 1 && same_folded(arg, w.text, n)) {
            expected = &w;
            break;
        }
    }
    std::uint16_t mask = 0;
    const std::int16_t scan = match_hot_key_option(arg, &mask);
    if (!expected) {
        FUZZ_CHECK(scan == -1);
        return;
    }
    FUZZ_CHECK(mask == expected->mask);
    FUZZ_CHECK(scan == static_cast<unsigned char>(arg[len - 1]) - 0x2F);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The command tail: at most 127 bytes at PSP offset 81h.
    const std::size_t len = size > 127 ? 127 : size;
    std::string tail(reinterpret_cast<const char*>(data), len);
    std::string buf(len + 1, '\x55');
    char* argv[kMaxArgs + 1];
    const int argc = split_args(tail.data(), static_cast<std::uint16_t>(len), buf.data(), argv);
    FUZZ_CHECK(argc >= 0 && argc <= kMaxArgs);
    FUZZ_CHECK(argv[argc] == nullptr);

    std::size_t from = 0;  // each argument stands in the tail after the one before
    const std::size_t cr = tail.find('\r');
    const std::size_t end = cr == std::string::npos ? len : cr;
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        FUZZ_CHECK(a >= buf.data() && a < buf.data() + buf.size());
        const std::size_t n = std::strlen(a);
        FUZZ_CHECK(a + n < buf.data() + buf.size());  // a zero byte in the tail ends an argument early
        FUZZ_CHECK(std::strpbrk(a, " \t\r") == nullptr);
        const std::size_t at = tail.find(std::string(a, n), from);
        FUZZ_CHECK(at != std::string::npos && at + n <= end);
        from = at + n;

        check_offset_number(a + (n >= 2 ? 2 : n));
        check_hot_key(a);
    }
    return 0;
}
