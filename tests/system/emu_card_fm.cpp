// The FM chip's timers as the setup program's detection test reads them.
#include "emu_card_support.h"

using namespace card_test;

TEST(CardFm, TimerFlagsComeUpAfterTheirSteps) {
    for (std::uint16_t base : {0x220, 0x240}) {
        SCOPED_TRACE(base);
        CardPC pc(card(base));
        ASSERT_TRUE(pc.booted());
        // Cleared and masked: 00h; timer 1 (80 us) run: C0h; timer 2 (320 us): A0h.
        EXPECT_EQ(pc.run(std::string(base == 0x220 ? "B220" : "B240") + " F G"),
                  (std::vector<std::string>{"fm1=00,C0", "fm2=00,A0"}));
    }
}

TEST(CardFm, ACardWithoutTheChipLeavesTheBusOpen) {
    emu::CardOptions o = card();
    o.no_fm = true;
    CardPC pc(o);
    ASSERT_TRUE(pc.booted());
    EXPECT_EQ(pc.run("F R"), (std::vector<std::string>{"fm1=E0,E0", "reset=AA"}));
}
