// One byte recorded by the DSP into memory over each DMA channel the
// jumpers allow, ending with terminal count and the DSP's interrupt.
#include "emu_card_support.h"

using namespace card_test;

TEST(CardDma, OneByteArrivesOverTheJumperedChannel) {
    for (int channel : {0, 1, 3}) {
        SCOPED_TRACE(channel);
        emu::CardOptions o = card(0x220, 5, channel);
        o.mic = emu::InputSignal::constant(0x5C);
        CardPC pc(o);
        ASSERT_TRUE(pc.booted());
        for (int c : {0, 1, 3}) {
            Fields f = pc.one("D" + std::to_string(c) + ",5");
            if (c == channel) {
                EXPECT_EQ(f["byte"], "5C");
                EXPECT_EQ(f["count"], "1");
                EXPECT_EQ(f["tc"], "1");
                EXPECT_EQ(f["moved"], "1");
            } else {
                EXPECT_EQ(f["byte"], "01") << "channel " << c;
                EXPECT_EQ(f["count"], "0");
                EXPECT_EQ(f["tc"], "0");
            }
        }
        EXPECT_TRUE(emu::dma_controller(pc.pc().machine()).channel(channel).masked);
    }
}

TEST(CardDma, ARequestLineThatIsNotConnectedMovesNothing) {
    emu::CardOptions o = card(0x220, 7, 1);
    o.dma_unconnected = true;
    CardPC pc(o);
    ASSERT_TRUE(pc.booted());
    Fields f = pc.one("D1,7");
    EXPECT_EQ(f["byte"], "01");
    EXPECT_EQ(f["count"], "0");
    EXPECT_EQ(f["moved"], "0");
    // The DSP itself still answers.
    EXPECT_EQ(pc.run("E"), std::vector<std::string>{"ident=39"});
}
