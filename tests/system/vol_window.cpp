// TAM-VOL and TAM-MIX's window agree on what the registers mean: the
// window shows what TAM-VOL set, and TAM-VOL prints what the window set.
#include "tests/system/mix_panels_support.h"
#include "tests/system/vol_support.h"

namespace {

using namespace mixpanels;

// No mouse driver: a shown pointer would turn the colours of the cell it
// stands on, which is not what the panels draw.
emu::MachineOptions without_mouse() {
    emu::MachineOptions o;
    o.mouse.driver = emu::MouseOptions::Driver::None;
    return o;
}

// TAM-MIX resident and TAM-VOL on drive C:, at the prompt.
void start(emu::TestPC& pc) {
    pc.copy_program("TAM-VOL.COM");
    install(pc);
}

bool close_panel(emu::TestPC& pc, const PanelEntry& p) {
    pc.press("Esc", 0);
    return pc.run_until([&] { return !title_shown(pc, p); }, 2000) && pc.wait_ms(30);
}

bool close_window(emu::TestPC& pc) {
    pc.keys("Esc Enter");
    return wait_closed(pc);
}

// An option's text is lit in 5Eh.
bool lit(const emu::TestPC& pc, int row, int col) { return pc.cell(row, col).attr == 0x5E; }

TEST(VolWindow, TheWindowShowsWhatTamVolSet) {
    emu::TestPC pc(without_mouse());
    start(pc);
    vol_test::Result r = vol_test::run_line(pc,
                                            "TAM-VOL MASTER=12,3 VOC=7 LINE=0,15 CD=4,4 MIC=5 FM=15,0 "
                                            "FMOUT=RIGHT INPUT=CD FILTER=HIGH OUTPUT=MONO");
    ASSERT_EQ(r.status, 0) << r.text();
    ASSERT_TRUE(open_window(pc)) << pc.fault_report();

    // Each volume panel's labels: left, both, right (CD and MIC one bar).
    struct Volume {
        PanelEntry panel;
        const char *left, *middle, *right;
    } volumes[] = {
        {kMaster, "12", " 8", " 3"},  // both: 15 - (3 + 12) / 2, in depths rounded down
        {kVoc, " 7", " 7", " 7"},       {kLine, " 0", " 8", "15"}, {kCd, nullptr, " 4", nullptr},
        {kMic, nullptr, "5_", nullptr}, {kFm, "15", " 8", " 0"},
    };
    for (const Volume& v : volumes) {
        ASSERT_TRUE(open_panel(pc, v.panel)) << v.panel.entry;
        EXPECT_EQ(text_row(pc, 18, 11, 2), v.middle) << v.panel.entry;
        if (v.left) {
            EXPECT_EQ(text_row(pc, 18, 4, 2), v.left) << v.panel.entry;
            EXPECT_EQ(text_row(pc, 18, 18, 2), v.right) << v.panel.entry;
        }
        ASSERT_TRUE(close_panel(pc, v.panel));
    }

    ASSERT_TRUE(open_panel(pc, kFmChannel));
    EXPECT_TRUE(lit(pc, 18, 52)) << "ST TO RIGHT";
    EXPECT_FALSE(lit(pc, 12, 52) || lit(pc, 15, 52) || lit(pc, 21, 52));
    ASSERT_TRUE(close_panel(pc, kFmChannel));

    ASSERT_TRUE(open_panel(pc, kAdcChannel));
    EXPECT_TRUE(lit(pc, 15, 52)) << "CD";
    EXPECT_FALSE(lit(pc, 12, 52) || lit(pc, 18, 52));
    EXPECT_TRUE(lit(pc, 21, 62)) << "HIGH";
    EXPECT_FALSE(lit(pc, 21, 46));
    ASSERT_TRUE(close_panel(pc, kAdcChannel));

    ASSERT_TRUE(open_panel(pc, kStereo));
    EXPECT_TRUE(lit(pc, 19, 52)) << "MONO";
    EXPECT_FALSE(lit(pc, 15, 52));
    ASSERT_TRUE(close_panel(pc, kStereo));
}

TEST(VolWindow, TamVolShowsWhatTheWindowSet) {
    emu::TestPC pc(without_mouse());
    start(pc);
    // From the card's power-on values: master, voice and FM at 9, the rest
    // off, no steering, the microphone with the low filter, mono.
    ASSERT_TRUE(open_window(pc)) << pc.fault_report();
    struct Step {
        PanelEntry panel;
        const char* keys;
    } steps[] = {
        {kMaster, "Up Up Up Right Down Down"},                       // both to 12, then the right one to 10
        {kVoc, "Left Down Down Down Down"},                          // the left one to 5
        {kLine, "Up Up"},                                            // both to 2
        {kCd, "Up"},                                                 // both to 1
        {kMic, "Up Up Up Up"},                                       // depth 11: level 2
        {kFm, "Down Down Down Down Down Down Down Down Down Down"},  // both to 0, past the end
        {kFmChannel, "L"},
        {kAdcChannel, "L Right"},  // LINE, HIGH
        {kStereo, "S"},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(open_panel(pc, s.panel)) << s.panel.entry;
        pc.keys(s.keys);
        ASSERT_TRUE(close_panel(pc, s.panel)) << s.panel.entry;
    }
    ASSERT_TRUE(close_window(pc));
    vol_test::Result r = vol_test::run_line(pc, "TAM-VOL");
    ASSERT_EQ(r.status, 0) << r.text();
    ASSERT_EQ(r.lines.size(), 1u) << r.text();
    EXPECT_EQ(r.lines[0],
              "TAM-VOL MASTER=12,10 VOC=5,9 LINE=2,2 CD=1,1 MIC=2 FM=0,0 FMOUT=LEFT INPUT=LINE FILTER=HIGH "
              "OUTPUT=STEREO");
}

}  // namespace
