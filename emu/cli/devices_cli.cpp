// tam-emu's options and steps for the sound card, the mouse and the screen.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "emu/cli/cli.h"
#include "emu/testpc.h"

namespace emu::cli {

namespace {

bool parse_number(const std::string& s, int base, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, base);
    return end && *end == '\0';
}

// "220,7,1": base port in hexadecimal (a trailing h is allowed), interrupt
// line and DMA channel in decimal, as the card's jumpers allow them.
bool parse_card(const std::string& v, CardOptions& card) {
    std::istringstream in(v);
    std::string base, irq, dma, extra;
    if (!std::getline(in, base, ',') || !std::getline(in, irq, ',') || !std::getline(in, dma, ','))
        return false;
    if (std::getline(in, extra)) return false;
    if (!base.empty() && (base.back() == 'h' || base.back() == 'H')) base.pop_back();
    long b, i, d;
    if (!parse_number(base, 16, b) || !parse_number(irq, 10, i) || !parse_number(dma, 10, d)) return false;
    if (b != 0x220 && b != 0x240) return false;
    if (i != 2 && i != 5 && i != 7 && i != 10) return false;
    if (d != 0 && d != 1 && d != 3) return false;
    card.present = true;
    card.base = std::uint16_t(b);
    card.irq = int(i);
    card.dma = int(d);
    return true;
}

struct MouseStep {
    int x = 0, y = 0;
    std::string button = "none";
    int count = 0;
};

bool parse_mouse(const std::string& a, MouseStep& s) {
    std::istringstream in(a);
    std::string pos, button, count, extra;
    if (!(in >> pos)) return false;
    auto comma = pos.find(',');
    if (comma == std::string::npos) return false;
    long x, y;
    if (!parse_number(pos.substr(0, comma), 10, x) || !parse_number(pos.substr(comma + 1), 10, y))
        return false;
    if (x < 0 || y < 0 || x > 32767 || y > 32767) return false;
    s.x = int(x);
    s.y = int(y);
    if (in >> button) {
        if (button != "left" && button != "right" && button != "none") return false;
        s.button = button;
        s.count = button == "none" ? 0 : 1;
        if (in >> count) {
            long n;
            if (!parse_number(count, 10, n) || n < 0 || n > 100) return false;
            s.count = int(n);
        }
    }
    return !(in >> extra);
}

OptionRegistrar o_card({"--card", "BASE,IRQ,DMA",
                        "the sound card's jumpers: base 220 or 240 (hex), line 2, 5, 7 or 10, DMA channel 0, "
                        "1 or 3 (default 220,7,1)",
                        [](Config& c, const std::string& v) { return parse_card(v, c.options.card); }});
OptionRegistrar o_no_card({"--no-card", "", "no sound card in the machine",
                           [](Config& c, const std::string&) {
                               c.options.card.present = false;
                               return true;
                           }});
OptionRegistrar o_no_mouse({"--no-mouse", "", "no mouse driver (INT 33h vector 0000:0000)",
                            [](Config& c, const std::string&) {
                                c.options.mouse.driver = MouseOptions::Driver::None;
                                return true;
                            }});
OptionRegistrar o_state({"--mouse-state-bytes", "N", "the size the mouse driver reports for its saved state",
                         [](Config& c, const std::string& v) {
                             long n;
                             if (!parse_number(v, 10, n) || n < 0 || n > 65535) return false;
                             c.options.mouse.state_bytes = std::uint16_t(n);
                             return true;
                         }});
OptionRegistrar o_mixer({"--mixer", "", "print the mixer's registers 00h-FFh at the end as a hex grid",
                         [](Config& c, const std::string&) {
                             c.reports.push_back([](TestPC& pc, std::ostream& out) {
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
                            c.reports.push_back([v, &c](TestPC& pc, std::ostream&) {
                                std::string error;
                                if (pc.screenshot(v, &error)) return;
                                std::cerr << "tam-emu: --screenshot: " << error << "\n";
                                c.report_failed = true;
                            });
                            return true;
                        }});

StepRegistrar s_mouse({"mouse", "X,Y [left|right|none] [COUNT]",
                       "move the mouse to X,Y (8 units per text cell), then click COUNT times (default once)",
                       [](const std::string& a, std::string&) {
                           MouseStep s;
                           return parse_mouse(a, s);
                       },
                       [](TestPC& pc, const std::string& a, std::string& err) {
                           MouseStep s;
                           parse_mouse(a, s);
                           pc.mouse_move(s.x, s.y);
                           if (s.count > 0) pc.click(s.button, s.count);
                           if (!pc.machine().faulted()) return true;
                           err = pc.fault_report();
                           return false;
                       }});

}  // namespace

}  // namespace emu::cli
