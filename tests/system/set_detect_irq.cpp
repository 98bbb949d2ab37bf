// TAM-SET's interrupt test on the emulated card: the line the DSP raises is
// found, any other is not, and the vector table and both mask registers
// come back exactly as they were.
#include <gtest/gtest.h>

#include "emu/devices/pic.h"
#include "tests/system/set_detect_support.h"

using namespace set_detect;

namespace {

// Masks set before each test: master B8h (lines 3, 4, 5, 7 masked), slave
// BDh (9 and 14 open, the rest masked), so that restoring the whole
// register is seen on both controllers.
constexpr const char* kMasks = "MBDB8 ";

struct LineCase {
    int line;
    const char* vector;
    std::uint16_t mask_port;
    std::uint8_t mask_bit;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> eois;
};

const LineCase kLines[] = {
    {2, "0A", 0x21, 0x04, {{0x20, 0x20}}},
    {5, "0D", 0x21, 0x20, {{0x20, 0x20}}},
    {7, "0F", 0x21, 0x80, {{0x20, 0x20}}},
    {10, "72", 0xA1, 0x04, {{0xA0, 0x20}, {0x20, 0x20}}},
};

TEST(SetDetectIrq, EveryLineIsFoundWithTheCardOnIt) {
    for (const LineCase& c : kLines) {
        SCOPED_TRACE("line " + std::to_string(c.line));
        DetectPC pc(card_at(0x220, c.line));
        ASSERT_TRUE(pc.booted());
        PortSpy spy(pc.machine(), {0x20, 0xA0, 0x21, 0xA1});
        Report r = pc.probe_one(kMasks + std::string("P220 I") + std::to_string(c.line));
        EXPECT_EQ(r["result"], std::to_string(c.line));
        EXPECT_EQ(r["vector"], c.vector);
        EXPECT_EQ(r["table"], "kept");
        EXPECT_EQ(r["pic"], "B8,BD->B8,BD");
        EXPECT_EQ(r["if"], "on");
        // The line is opened for the test and the whole register put back.
        std::uint8_t before = c.mask_port == 0x21 ? 0xB8 : 0xBD;
        EXPECT_EQ(spy.writes_to(c.mask_port),
                  (std::vector<std::uint8_t>{before, std::uint8_t(before & ~c.mask_bit), before}));
        // The handler acknowledged the controllers itself, the slave first.
        EXPECT_EQ(spy.writes_among({0x20, 0xA0}), c.eois);
        EXPECT_EQ(pc.machine().component<emu::Pic>().in_service(0), 0);
        EXPECT_EQ(pc.machine().component<emu::Pic>().in_service(1), 0);
    }
}

TEST(SetDetectIrq, NoLineIsFoundWithTheCardElsewhere) {
    struct Case {
        int probe_line, card_line;
        bool dsp_silent;
    } cases[] = {
        {2, 5, false},  {5, 7, false}, {7, 10, false},
        {10, 2, false}, {7, 7, true},  // a DSP that takes no command is never asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.probe_line) + ", card on " + std::to_string(c.card_line) +
                     (c.dsp_silent ? ", DSP silent" : ""));
        emu::CardOptions card = card_at(0x220, c.card_line);
        card.dsp_silent = c.dsp_silent;
        DetectPC pc(card);
        ASSERT_TRUE(pc.booted());
        PortSpy spy(pc.machine(), {0x22C, 0x22E});
        Report r = pc.probe_one(kMasks + std::string("P220 I") + std::to_string(c.probe_line));
        EXPECT_EQ(r["result"], "0");
        EXPECT_EQ(r["table"], "kept");
        EXPECT_EQ(r["pic"], "B8,BD->B8,BD");
        if (c.dsp_silent) continue;
        // The DSP was asked, and its interrupt that went elsewhere was
        // acknowledged afterwards.
        const auto& log = spy.log();
        auto asked = std::find_if(log.begin(), log.end(), [](const Access& a) {
            return a.out && a.port == 0x22C && a.value == 0xF2;
        });
        ASSERT_NE(asked, log.end());
        EXPECT_TRUE(std::any_of(asked, log.end(), [](const Access& a) { return !a.out && a.port == 0x22E; }));
    }
}

// Another device holds the line raised: its interrupt comes as soon as the
// line is opened, during the first wait, and the DSP is never asked.
TEST(SetDetectIrq, LineRaisedByAnotherDeviceFailsWithoutAskingTheDsp) {
    for (int line : {5, 10}) {
        SCOPED_TRACE("line " + std::to_string(line));
        emu::CardOptions card = card_at(0x220, line);
        card.noise_irq = line;
        card.noise_period = 0;
        DetectPC pc(card);
        ASSERT_TRUE(pc.booted());
        PortSpy spy(pc.machine(), {0x22C});
        Report r = pc.probe_one(kMasks + std::string("P220 I") + std::to_string(line));
        EXPECT_EQ(r["result"], "0");
        EXPECT_EQ(r["pic"], "B8,BD->B8,BD");
        EXPECT_EQ(r["table"], "kept");
        std::vector<std::uint8_t> commands = spy.writes_to(0x22C);
        EXPECT_EQ(std::count(commands.begin(), commands.end(), 0xF2), 0);
    }
}

// Another device raising the line again and again is never taken for the
// card, however many of its interrupts fall into the test: the first comes
// during the first wait and the DSP is not asked.
TEST(SetDetectIrq, LineFiredAgainAndAgainByAnotherDeviceFails) {
    for (int period_ms : {1, 3, 5, 7, 60}) {
        SCOPED_TRACE("another device on line 5 every " + std::to_string(period_ms) + " ms");
        emu::CardOptions card = card_at(0x220, 7);
        card.noise_irq = 5;
        card.noise_period = emu::Time(period_ms) * emu::kMillisecond;
        DetectPC pc(card);
        ASSERT_TRUE(pc.booted());
        PortSpy spy(pc.machine(), {0x22C});
        Report r = pc.probe_one(kMasks + std::string("P220 I5"));
        EXPECT_EQ(r["result"], "0");
        EXPECT_EQ(r["pic"], "B8,BD->B8,BD");
        std::vector<std::uint8_t> commands = spy.writes_to(0x22C);
        EXPECT_EQ(std::count(commands.begin(), commands.end(), 0xF2), 0);
    }
}

// Line 0 is the timer the test's waits count on, and there are no lines
// past 15: such a line is refused at once, nothing touched.
TEST(SetDetectIrq, LineThatCannotBeTestedIsRefused) {
    DetectPC pc(card_at(0x220, 7));
    ASSERT_TRUE(pc.booted());
    PortSpy spy(pc.machine(), {0x21, 0xA1, 0x22C});
    std::vector<Report> r = pc.probe(kMasks + std::string("P220 I0 I16"));
    ASSERT_EQ(r.size(), 3u);
    for (int i : {1, 2}) {
        EXPECT_EQ(r[i]["result"], "0");
        EXPECT_EQ(r[i]["table"], "kept");
        EXPECT_EQ(r[i]["pic"], "B8,BD->B8,BD");
    }
    // Only DETPROBE's own setting of the masks, and the address test's
    // commands: no F2h.
    EXPECT_EQ(spy.writes_to(0x21), std::vector<std::uint8_t>{0xB8});
    EXPECT_EQ(spy.writes_to(0xA1), std::vector<std::uint8_t>{0xBD});
    std::vector<std::uint8_t> commands = spy.writes_to(0x22C);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0xF2), 0);
}

TEST(SetDetectIrq, InterruptFlagOnEntryIsKept) {
    DetectPC pc(card_at(0x220, 7));
    ASSERT_TRUE(pc.booted());
    std::vector<Report> r = pc.probe("P220 C7 I7");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1]["result"], "7");  // the test enables interrupts for its waits
    EXPECT_EQ(r[1]["if"], "off");
    EXPECT_EQ(r[2]["result"], "7");
    EXPECT_EQ(r[2]["if"], "on");
}

}  // namespace
