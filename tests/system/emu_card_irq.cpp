// The DSP's interrupt (command F2h) on each line the jumpers allow, with
// the controllers' masks and the vector put back afterwards.
#include "emu/devices/pic.h"
#include "emu_card_support.h"

using namespace card_test;

TEST(CardIrq, TheInterruptArrivesOnTheJumperedLineOnly) {
    for (int line : {2, 5, 7, 10}) {
        SCOPED_TRACE(line);
        CardPC pc(card(0x220, line));
        ASSERT_TRUE(pc.booted());
        for (int probe : {2, 5, 7, 10}) {
            Fields f = pc.one("I" + std::to_string(probe));
            EXPECT_EQ(f["count"], probe == line ? "1" : "0") << "probing " << probe;
            EXPECT_EQ(f["late"], "0");
            EXPECT_EQ(f["vector"], "kept");
            // The masks as the BIOS left them, before and after; the line
            // was open while the test waited.
            EXPECT_EQ(f["masks"], "B8,FD->B8,FD");
        }
        EXPECT_EQ(pc.pc().machine().component<emu::Pic>().in_service(0), 0);
        EXPECT_EQ(pc.pc().machine().component<emu::Pic>().in_service(1), 0);
    }
}

TEST(CardIrq, AnotherDeviceOnTheLine) {
    struct Case {
        const char* what;
        emu::Time period;
        bool many;
    };
    const Case cases[] = {
        {"holds the line raised", 0, false},
        {"raises it every millisecond", emu::kMillisecond, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emu::CardOptions o = card(0x220, 5);
        o.noise_irq = 5;
        o.noise_period = c.period;
        CardPC pc(o);
        ASSERT_TRUE(pc.booted());
        Fields quiet = pc.one("N5");
        int n = std::stoi(quiet["count"]);
        if (c.many) {
            EXPECT_GT(n, 10);
        } else {
            EXPECT_EQ(n, 1) << "one edge, taken as soon as the line opens";
        }
        // The other lines stay quiet.
        EXPECT_EQ(pc.one("N7")["count"], "0");
        if (!c.many) {
            EXPECT_EQ(pc.one("I5")["count"], "0") << "the card's edge is lost on a held line";
        }
    }
}
