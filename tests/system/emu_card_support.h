// What the card's system tests share: a PC with a card of the test's
// choosing, CARDTEST on drive C:, and its answers as key=value fields.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "emu/board.h"
#include "emu/testpc.h"

namespace card_test {

using Fields = std::map<std::string, std::string>;

inline Fields fields(const std::string& line) {
    Fields f;
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        if (auto eq = w.find('='); eq != std::string::npos) f[w.substr(0, eq)] = w.substr(eq + 1);
    return f;
}

inline emu::CardOptions card(std::uint16_t base = 0x220, int irq = 7, int dma = 1) {
    emu::CardOptions c;
    c.base = base;
    c.irq = irq;
    c.dma = dma;
    return c;
}

class CardPC {
  public:
    explicit CardPC(const emu::CardOptions& c) : pc_(with(c)) {
        pc_.copy_program("CARDTEST.COM");
        booted_ = pc_.boot();
    }
    bool booted() const { return booted_; }
    emu::TestPC& pc() { return pc_; }

    // CARDTEST's lines for `args`, one per answering argument.
    std::vector<std::string> run(const std::string& args) {
        std::size_t start = pc_.transcript().size();
        EXPECT_TRUE(pc_.run("CARDTEST " + args)) << pc_.fault_report();
        EXPECT_EQ(pc_.exit_status("CARDTEST"), 0) << pc_.transcript().substr(start);
        std::vector<std::string> lines;
        std::istringstream in(pc_.transcript().substr(start));
        std::string line;
        std::getline(in, line);  // the command line as typed
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.find('=') != std::string::npos) lines.push_back(line);
        }
        return lines;
    }
    // The one line of a single argument, as fields.
    Fields one(const std::string& arg) {
        std::vector<std::string> l = run(arg);
        EXPECT_EQ(l.size(), 1u) << arg;
        return l.empty() ? Fields{} : fields(l.back());
    }

  private:
    static emu::MachineOptions with(const emu::CardOptions& c) {
        emu::MachineOptions o;
        o.card = c;
        return o;
    }
    emu::TestPC pc_;
    bool booted_ = false;
};

}  // namespace card_test
