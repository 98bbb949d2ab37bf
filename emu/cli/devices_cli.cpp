// tam-emu's options and steps for the sound card, the mouse and the screen.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "emu/cli/cli.h"
#include "emu/testpc.h"

namespace emu::cli {

namespace {

// Succeeds only if strtol used the whole text. It lets a sign and leading blanks through and
// clamps numbers that are too large, so the callers' range tests are part of the validation.
bool parse_number(const std::string& s, int base, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, base);
    return end && *end == '\0';
}

// "220,7,1": exactly three fields, each one of the settings the card's
// jumpers have, written as the help writes them (the base in hexadecimal,
// an h after it allowed): no blanks, signs, 0x or empty fields.
bool parse_card(const std::string& v, CardOptions& card) {
    struct Setting {
        const char* text;
        int value;
    };
    static constexpr Setting kBases[] = {{"220", 0x220}, {"220h", 0x220}, {"220H", 0x220},
                                         {"240", 0x240}, {"240h", 0x240}, {"240H", 0x240}};
    static constexpr Setting kLines[] = {{"2", 2}, {"5", 5}, {"7", 7}, {"10", 10}};
    static constexpr Setting kChannels[] = {{"0", 0}, {"1", 1}, {"3", 3}};
    // Compares the whole text with the table entries, so near misses such as "07" find nothing.
    // The parameter is generic because the tables differ in length, and a reference keeps that
    // length for the loop. `out` is left alone on a miss.
    auto find = [](const auto& table, const std::string& text, int& out) {
        for (const Setting& s : table)
            if (text == s.text) {
                out = s.value;
                return true;
            }
        return false;
    };
    // Without a first comma the second is npos too, so the one test below covers both none and
    // one; its other half refuses a third comma.
    const std::size_t first = v.find(','),
                      second = first == std::string::npos ? first : v.find(',', first + 1);
    if (second == std::string::npos || v.find(',', second + 1) != std::string::npos) return false;
    int base = 0, irq = 0, dma = 0;
    // For "220,7,1" the commas are at 3 and 5: the fields are substr(0, 3), substr(4, 1) and
    // substr(6), giving 0x220, 7 and 1.
    if (!find(kBases, v.substr(0, first), base) ||
        !find(kLines, v.substr(first + 1, second - first - 1), irq) ||
        !find(kChannels, v.substr(second + 1), dma))
        return false;
    // Reached only when all three fields matched, so a refused value does not leave the card half
    // set.
    card.present = true;
    card.base = std::uint16_t(base);
    card.irq = irq;
    card.dma = dma;
    return true;
}

// The defaults describe a step that gives a position alone: move there, with no click.
struct MouseStep {
    int x = 0, y = 0;
    std::string button = "none";
    int count = 0;
};

// Used by both the step's check and its run function, so the two agree on the syntax. On failure
// `s` may be partly filled and should not be used.
bool parse_mouse(const std::string& a, MouseStep& s) {
    std::istringstream in(a);
    std::string pos, button, count, extra;
    if (!(in >> pos)) return false;
    auto comma = pos.find(',');
    if (comma == std::string::npos) return false;
    long x, y;
    // The position must be one word. "10, 20" is read as "10," and fails here on the empty text
    // after the comma.
    if (!parse_number(pos.substr(0, comma), 10, x) || !parse_number(pos.substr(comma + 1), 10, y))
        return false;
    if (x < 0 || y < 0 || x > 32767 || y > 32767) return false;
    s.x = int(x);
    s.y = int(y);
    if (in >> button) {
        if (button != "left" && button != "right" && button != "none") return false;
        s.button = button;
        // A button without a count means one click, and "none" means no click: "100,50 left" gives
        // 1, "100,50 left 2" then replaces it with 2.
        s.count = button == "none" ? 0 : 1;
        if (in >> count) {
            long n;
            if (!parse_number(count, 10, n) || n < 0 || n > 100) return false;
            s.count = int(n);
        }
    }
    // Refuses a fourth word. If an earlier read already ran out of text, the stream stays failed,
    // so this read fails too and the shorter forms are accepted.
    return !(in >> extra);
}

// The last field names --no-card, and that option names --card in turn. Both are needed, since
// parse compares an option only with those before it.
OptionRegistrar o_card({"--card", "BASE,IRQ,DMA",
                        "the sound card's jumpers: base 220 or 240 (hex), line 2, 5, 7 or 10, DMA channel 0, "
                        "1 or 3 (default 220,7,1)",
                        [](Config& c, const std::string& v) { return parse_card(v, c.options.card); },
                        "--no-card"});
OptionRegistrar o_no_card({"--no-card", "", "no sound card in the machine",
                           [](Config& c, const std::string&) {
                               c.options.card.present = false;
                               return true;
                           },
                           "--card"});
OptionRegistrar o_no_mouse({"--no-mouse", "", "no mouse driver (INT 33h vector 0000:0000)",
                            [](Config& c, const std::string&) {
                                c.options.mouse.driver = MouseOptions::Driver::None;
                                return true;
                            }});
OptionRegistrar o_state({"--mouse-state-bytes", "N", "the size the mouse driver reports for its saved state",
                         [](Config& c, const std::string& v) {
                             long n;
                             // The upper limit is what the 16-bit field holds; without it the cast
                             // below would silently drop the high bits.
                             if (!parse_number(v, 10, n) || n < 0 || n > 65535) return false;
                             c.options.mouse.state_bytes = std::uint16_t(n);
                             return true;
                         }});
OptionRegistrar o_mixer({"--mixer", "", "print the mixer's registers 00h-FFh at the end as a hex grid",
                         [](Config& c, const std::string&) {
                             c.reports.push_back([](TestPC& pc, std::ostream& out) {
                                 // Sixteen rows of sixteen cover the 256 registers. Row 2, column
                                 // 2 is register 2 * 16 + 2 = 34, or 22h, on the line labelled
                                 // "20:".
                                 for (int row = 0; row < 16; ++row) {
                                     char buf[8];
                                     std::snprintf(buf, sizeof buf, "%02X:", row * 16);
                                     std::string line = buf;
                                     for (int col = 0; col < 16; ++col) {
                                         std::snprintf(buf, sizeof buf, " %02X",
                                                       pc.mixer(std::uint8_t(row * 16 + col)));
                                         line += buf;
                                     }
                                     out << line << "\n";
                                 }
                             });
                             return true;
                         }});
OptionRegistrar o_shot({"--screenshot", "FILE.png",
                        "write what the screen shows at the end as a PNG (text or graphics)",
                        [](Config& c, const std::string& v) {
                            if (v.empty()) return false;
                            // The file name is copied because the report runs after this call has
                            // returned. The Config is held by reference so that the failure can be
                            // recorded, so it must still exist, at the same address, when the
                            // reports run.
                            c.reports.push_back([v, &c](TestPC& pc, std::ostream&) {
                                std::string error;
                                if (pc.screenshot(v, &error)) return;
                                std::cerr << "tam-emu: --screenshot: " << error << "\n";
                                // A report function returns nothing, so this flag is how the
                                // failure reaches the exit status.
                                c.report_failed = true;
                            });
                            return true;
                        }});

StepRegistrar s_mouse({"mouse", "X,Y [left|right|none] [COUNT]",
                       "move the mouse to X,Y (8 units per text cell), then click COUNT times (default once)",
                       [](const std::string& a, std::string&) {
                           // Parsed just to validate; the result is dropped because a queued step
                           // keeps its text, not its parsed form.
                           MouseStep s;
                           return parse_mouse(a, s);
                       },
                       [](TestPC& pc, const std::string& a, std::string& err) {
                           MouseStep s;
                           // The result needs no test: the same text passed the check before the
                           // step was queued.
                           parse_mouse(a, s);
                           pc.mouse_move(s.x, s.y);
                           // The move comes first so that the click lands at the new position. A
                           // count of 0 leaves it at the move.
                           if (s.count > 0) pc.click(s.button, s.count);
                           if (!pc.machine().faulted()) return true;
                           err = pc.fault_report();
                           return false;
                       }});

}  // namespace

}  // namespace emu::cli
