// TAM-VOL's command line as DOS hands it over, and a TAMBREL value. A line
// that is accepted asks only for levels and choices its words allow, its
// writes touch only the settings' registers, and the line printed from the
// result is taken again and sets the same values; a refused line's error
// line stays in its buffer. A port read from TAMBREL is 220h or 240h.
#include <cstring>
#include <string>

#include "fuzz/fuzz_input.h"
#include "runtime/args.h"
#include "volume/levels.h"

namespace {

void check_accepted(const vol::Request& r, FuzzInput& in) {
    for (std::uint8_t i = 0; i < vol::kSettingCount; ++i) {
        if (!(r.given & (1u << i))) continue;
        const vol::Setting& s = vol::kSettings[i];
        if (s.kind == vol::Kind::Choice) {
            bool named = false;
            for (std::uint8_t c = 0; c < s.choices; ++c)
                named |= vol::kChoices[s.first_choice + c].code == r.left[i];
            FUZZ_CHECK(named);
        } else {
            FUZZ_CHECK(r.left[i] <= vol::max_level(s) && r.right[i] <= vol::max_level(s));
        }
    }
    if (r.given & vol::GIVEN_PORT) FUZZ_CHECK(r.port == 0x220 || r.port == 0x240);

    std::uint8_t current[vol::kSettingCount];
    for (auto& c : current) c = in.byte();
    vol::MixerWrite writes[vol::kSettingCount];
    std::uint8_t n = vol::plan_writes(r, current, writes);
    FUZZ_CHECK(n <= vol::kSettingCount);
    std::uint8_t after[vol::kSettingCount];
    std::memcpy(after, current, sizeof after);
    for (std::uint8_t w = 0; w < n; ++w) {
        bool known = false;
        for (std::uint8_t i = 0; i < vol::kSettingCount; ++i)
            if (vol::kSettings[i].reg == writes[w].reg) known = true, after[i] = writes[w].value;
        FUZZ_CHECK(known);
    }

    // The line for the chip after the writes, read back, writes what it shows.
    char buf[vol::LINE_SIZE];
    vol::Text line(buf, sizeof buf);
    vol::format_line(line, after);
    FUZZ_CHECK(line.n < sizeof buf && std::strlen(buf) == line.n);
    FUZZ_CHECK(std::strncmp(buf, "TAM-VOL ", 8) == 0);
    char words[vol::LINE_SIZE];
    char* argv[kMaxArgs + 1];
    int argc = split_args(buf + 8, (std::uint16_t)(line.n - 8), words, argv);
    vol::Request again;
    vol::WordError e{};
    FUZZ_CHECK(vol::parse_words(argc, argv, &again, &e));
    FUZZ_CHECK(again.given == vol::GIVEN_SETTINGS);
    std::uint8_t zero[vol::kSettingCount] = {};
    vol::MixerWrite replay[vol::kSettingCount];
    std::uint8_t m = vol::plan_writes(again, zero, replay);
    char buf2[vol::LINE_SIZE];
    vol::Text line2(buf2, sizeof buf2);
    std::uint8_t replayed[vol::kSettingCount] = {};
    for (std::uint8_t w = 0; w < m; ++w)
        for (std::uint8_t i = 0; i < vol::kSettingCount; ++i)
            if (vol::kSettings[i].reg == replay[w].reg) replayed[i] = replay[w].value;
    vol::format_line(line2, replayed);
    FUZZ_CHECK(std::strcmp(buf, buf2) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    std::string tail = in.text();
    if (tail.size() > 127) tail.resize(127);
    char words[128];
    char* argv[kMaxArgs + 1];
    int argc = split_args(tail.data(), (std::uint16_t)tail.size(), words, argv);
    vol::Request r;
    vol::WordError e{};
    if (vol::parse_words(argc, argv, &r, &e)) {
        check_accepted(r, in);
    } else {
        FUZZ_CHECK(e.word != nullptr);
        char buf[48];
        std::memset(buf, 'x', sizeof buf);
        std::uint16_t room = (std::uint16_t)(1 + in.byte() % 32);
        vol::Text t(buf, room);
        vol::error_line(e, t);
        FUZZ_CHECK(t.n < room && buf[t.n] == 0 && buf[room] == 'x');
    }

    std::string value = in.text();
    std::uint16_t port = 0;
    if (vol::tambrel_port(value.c_str(), &port) == vol::EnvPort::Good)
        FUZZ_CHECK(port == 0x220 || port == 0x240);
    return 0;
}
