// The card's base port from the TAMBREL variable of the master
// environment, as SET at the prompt leaves it, on both ways of finding the
// command interpreter: its INT 2Eh vector, and (where that vector points
// into ROM) the chain of parent PSPs.
#include <gtest/gtest.h>

#include "tests/system/mix_window_support.h"

namespace {

using namespace mixwin;

struct Ports {
    std::uint16_t base, index, data;
    bool operator==(const Ports&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Ports& p) {
    return o << std::hex << p.base << "/" << p.index << "/" << p.data;
}

class Environment : public ::testing::TestWithParam<bool> {
  protected:
    static emu::MachineOptions with_route(bool int2e_in_rom) {
        emu::MachineOptions o;
        o.dos.int2e_in_rom = int2e_in_rom;
        return o;
    }
    void SetUp() override { install(pc); }

    Ports ports() const {
        return {var<std::uint16_t>(pc, "card_base"), var<std::uint16_t>(pc, "mixer_index_port"),
                var<std::uint16_t>(pc, "mixer_data_port")};
    }
    // Sets the variable (or removes it, for an empty value), opens the
    // window and closes it again; returns the ports then in force.
    Ports pop_up_with(const std::string& set_line) {
        EXPECT_TRUE(pc.run("SET " + set_line));
        EXPECT_TRUE(open_window(pc)) << set_line << "\n" << pc.fault_report();
        pc.keys("Esc Enter");
        EXPECT_TRUE(wait_closed(pc)) << set_line;
        return ports();
    }

    emu::TestPC pc{with_route(GetParam())};
};

TEST_P(Environment, ThePortFieldChoosesTheMixerPorts) {
    const Ports at220{0x220, 0x224, 0x225}, at240{0x240, 0x244, 0x245};
    EXPECT_EQ(at220, ports()) << "before any pop-up";
    struct Step {
        const char* set;
        Ports want;
    } steps[] = {
        {"TAMBREL=A240 I5 D1 T3", at240},
        {"TAMBREL=A220 I5 D1 T2", at220},
        {"TAMBREL=", at220},
        {"XTAMBREL=A240", at240},  // any name ending in TAMBREL
        {"XTAMBREL=", at240},
        {"TAMBREL=a220 i5 d1", at220},  // a lower-case a
        {"TAMBREL=A240", at240},
        {"TAMBREL=I5 D1 T2 XA220", at240},  // the A eleven characters after "=" is not seen
        {"TAMBREL=", at240},                // once found, the port stays when the variable goes
    };
    for (const auto& s : steps) EXPECT_EQ(s.want, pop_up_with(s.set)) << s.set;
}

TEST_P(Environment, AnyOtherPortKeepsTheWindowClosedWithTheErrorLines) {
    const std::string error_block =
        " \r\n \r\nTAMBREL PRO Mixer Control   Version 1.00  \r\n"
        "Resident mixer control for the TAMBREL PRO stereo sound card.\r\n"
        "It stays in memory and opens over any program on its hot key.\r\n"
        " \r\nERROR : Invalid enviroment setting. \r\n \r\n";
    struct Case {
        const char* set;
        std::uint16_t base;  // as read, kept although refused
    } cases[] = {{"TAMBREL=A230 I5 D1", 0x230}, {"TAMBREL=A2A0 I5 D1", 0x210}};
    for (const auto& c : cases) {
        ASSERT_TRUE(pc.run(std::string("SET ") + c.set));
        auto screen_before = snapshot(pc);
        std::size_t written = pc.transcript().size();
        pc.press("Alt+1", 0);
        ASSERT_TRUE(
            pc.run_until([&] { return pc.transcript().size() >= written + error_block.size(); }, 3000))
            << c.set;
        ASSERT_TRUE(wait_closed(pc)) << "no window waits for keys: " << c.set;
        EXPECT_EQ(error_block, pc.transcript().substr(written)) << c.set;
        EXPECT_EQ((Ports{c.base, 0x224, 0x225}), ports()) << "the mixer ports stay: " << c.set;
        EXPECT_NE(0xDA, pc.cell(0, 0).ch) << "no frame was drawn: " << c.set;
        EXPECT_NE(screen_before, snapshot(pc)) << "the lines went over the screen: " << c.set;
    }
    // Corrected, the next pop-up opens again.
    EXPECT_EQ((Ports{0x240, 0x244, 0x245}), pop_up_with("TAMBREL=A240 I5 D1 T2"));
}

INSTANTIATE_TEST_SUITE_P(Int2eVector, Environment, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PointingIntoRom" : "InTheShell"; });

}  // namespace
