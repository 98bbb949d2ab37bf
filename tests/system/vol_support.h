// What TAM-VOL's system tests share: a PC with a card of the test's
// choosing and TAM-VOL.COM on drive C:, a run of a command line with its
// status, its lines and every port access the program made on the card's
// two possible places.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "emu/board.h"
#include "emu/testpc.h"
#include "port_spy.h"

namespace vol_test {

using emutest::Access;

// The card's two possible places, 220h-22Fh and 240h-24Fh.
inline std::vector<std::uint16_t> card_ports() {
    std::vector<std::uint16_t> v;
    for (std::uint16_t base : {0x220, 0x240})
        for (std::uint16_t p = base; p < base + 0x10; ++p) v.push_back(p);
    return v;
}

// The writes of a log as mixer (register, value) pairs, from the index and
// data ports at `base`; an access elsewhere, a data access without an index
// before it, or a read of the data port between the two parts of a write
// comes out as a pair of -1.
inline std::vector<std::pair<int, int>> register_writes(const std::vector<Access>& log, std::uint16_t base) {
    std::vector<std::pair<int, int>> v;
    int index = -1;
    for (const Access& a : log) {
        if (a.port == base + 4 && a.out) {
            index = a.value;
        } else if (a.port == base + 5 && a.out && index >= 0) {
            v.emplace_back(index, a.value);
            index = -1;
        } else if (a.port == base + 5 && !a.out && index >= 0) {
            index = -1;  // a read of that register
        } else {
            v.emplace_back(-1, -1);
        }
    }
    return v;
}

struct Result {
    int status = -1;
    std::vector<std::string> lines;  // what it printed, without the command line
    std::vector<Access> log;
    std::string text() const {
        std::string t;
        for (const auto& l : lines) t += l + "\n";
        return t;
    }
};

inline emu::MachineOptions with_card(std::uint16_t base) {
    emu::MachineOptions o;
    o.card.base = base;
    return o;
}
inline emu::MachineOptions without_card() {
    emu::MachineOptions o;
    o.card.present = false;
    return o;
}

// Types the line at the prompt and runs it to the end, watching the card's
// ports while it runs.
inline Result run_line(emu::TestPC& pc, const std::string& line) {
    Result r;
    std::size_t start = pc.transcript().size();
    {
        emutest::PortSpy spy(pc.machine(), card_ports());
        EXPECT_TRUE(pc.run(line)) << pc.fault_report();
        r.log = spy.log();
    }
    r.status = pc.exit_status("TAM-VOL");
    std::istringstream in(pc.transcript().substr(start));
    std::string l;
    std::getline(in, l);  // the command line as typed
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.empty() || l.rfind("C:\\>", 0) == 0 || l.rfind("C>", 0) == 0) continue;  // prompts
        r.lines.push_back(l);
    }
    return r;
}

class VolPC {
  public:
    explicit VolPC(const emu::MachineOptions& o = {}) : pc_(o) {
        pc_.copy_program("TAM-VOL.COM");
        booted_ = pc_.boot();
    }
    bool booted() const { return booted_; }
    emu::TestPC& pc() { return pc_; }
    emu::MixerChip& mixer() { return emu::sound_card(pc_.machine())->mixer(); }

    // Types the line at the prompt and runs it to the end.
    Result run(const std::string& line);

  private:
    emu::TestPC pc_;
    bool booted_ = false;
};

inline Result VolPC::run(const std::string& line) { return run_line(pc_, line); }

}  // namespace vol_test
