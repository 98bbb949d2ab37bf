// TAM-SET's three steps as a user goes through them on an emulated PC:
// leaving with Esc, a chosen value the card does not answer on, and Auto
// Scan finding a value or none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/system/set_flow_support.h"

using namespace set_flow;

namespace {

enum class Step { Port, Irq, Dma };

const char* menu_of(Step s) { return s == Step::Port ? kPortMenu : s == Step::Irq ? kIrqMenu : kDmaMenu; }

// Goes through the steps before `step` with their default values, on a card
// that answers on them.
void pass_steps_before(SetupPC& s, Step step) {
    if (step == Step::Port) return;
    s.choose(kPortMenu, 0);
    s.tested("Testing I/O Address 220 Hex", "Base I/O address is at 220 Hex.");
    if (step == Step::Irq) return;
    s.choose(kIrqMenu, 0);
    s.tested("Testing Interrupt 7", "Interrupt is at interrupt 7.");
}

TEST(SetFlow, EscAtTheFirstMenuLeavesTheHeaderAndTouchesNoFile) {
    SetupPC s;
    ASSERT_TRUE(s.start());
    s.intro();
    ASSERT_TRUE(s.wait_menu(kPortMenu)) << s.pc.screen_text();
    EXPECT_EQ("220 Hex (Default)", s.highlighted());
    s.pc.press("Esc");
    EXPECT_EQ(1, s.finish());
    s.expect_left_clean();
    // Without a file the update would have created one.
    EXPECT_FALSE(s.pc.read_file("AUTOEXEC.BAT").has_value());
    EXPECT_FALSE(s.pc.read_file("AUTOEXEC.B~K").has_value());
    EXPECT_EQ(std::string::npos, s.output().find(kInterruptError));
}

// Esc in a later menu ends the program the same way; only the interrupt
// step says so on the console first.
TEST(SetFlow, EscInALaterMenu) {
    struct Case {
        Step step;
        bool interrupt_error;
    } cases[] = {{Step::Irq, true}, {Step::Dma, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(menu_of(c.step));
        SetupPC s;
        ASSERT_TRUE(s.start());
        s.intro();
        pass_steps_before(s, c.step);
        ASSERT_TRUE(s.wait_menu(menu_of(c.step))) << s.pc.screen_text();
        s.pc.press("Esc");
        EXPECT_EQ(1, s.finish());
        s.expect_left_clean();
        EXPECT_EQ(c.interrupt_error,
                  s.output().find(std::string(kInterruptError) + "\r\n") != std::string::npos)
            << s.output();
        EXPECT_FALSE(s.pc.read_file("AUTOEXEC.BAT").has_value());
    }
}

// A chosen value the card does not answer on: the testing box with the
// step's advice, the error box, and the menu again on its default.
TEST(SetFlow, FailedChoiceShowsTheErrorBoxAndTheMenuAgainOnItsDefault) {
    struct Case {
        Step step;
        int downs;  // from the default option to the value
        const char* testing_title;
        const char* advice;
        const char* error_title;
        const char* check_line;
        const char* in_use_line;
        const char* default_option;
    } cases[] = {
        {Step::Port, 1, "Testing I/O Address 240 Hex",
         "Turn off the system and change the jumper to another I/O address.",
         "* * *  Error found on I/O address setting * * *",
         "Check whether the I/O address selected corresponds to the jumper",
         "If it is correct, this I/O address may be already in used.", "220 Hex (Default)"},
        {Step::Irq, 1, "Testing Interrupt 10",
         "Turn off the system and change the jumper to another interrupt.",
         "* * *  Error found on interrupt setting * * *",
         "Check whether the interrupt selected corresponds to the jumper",
         "If it is correct, this interrupt may be already in used.", "Interrupt 7 (Default)"},
        {Step::Dma, 1, "Testing DMA Channel 3",
         "Turn off the system and change the jumper to another DMA channel.",
         "* * *  Error found on DMA setting * * *",
         "Check whether the DMA channel selected corresponds to the jumper",
         "If it is correct, this DMA channel may be already in used.", "Channel 1 (Default)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.testing_title);
        SetupPC s;  // the default card: 220h, interrupt 7, channel 1
        ASSERT_TRUE(s.start());
        s.intro();
        pass_steps_before(s, c.step);
        s.choose(menu_of(c.step), c.downs);

        ASSERT_TRUE(s.pc.run_until([&] { return s.title() == c.testing_title && s.waiting_for_enter(); }))
            << s.pc.screen_text();
        EXPECT_GE(s.row_of("this program may halt."), 8);
        EXPECT_EQ(s.row_of("this program may halt.") + 2, s.row_of(c.advice))
            << "the advice is the last line";
        s.pc.press("Enter");

        ASSERT_TRUE(s.pc.run_until([&] { return s.title() == c.error_title && s.waiting_for_enter(); }))
            << s.pc.screen_text();
        const int check = s.row_of(c.check_line);
        EXPECT_EQ(11, check);
        EXPECT_EQ(check + 1, s.row_of("setting on the card."));
        EXPECT_EQ(check + 3, s.row_of(c.in_use_line));
        EXPECT_EQ(check + 5, s.row_of(c.advice));
        EXPECT_EQ(check + 7, s.row_of("If all the options have been tried, call the Technical Support  "));
        EXPECT_EQ(check + 8, s.row_of("Line shown on the Installation Note."));
        s.pc.press("Enter");

        ASSERT_TRUE(s.wait_menu(menu_of(c.step))) << s.pc.screen_text();
        EXPECT_EQ(c.default_option, s.highlighted());
        s.pc.press("Esc");
        EXPECT_EQ(1, s.finish());
    }
}

// One testing box as the scan showed it.
struct Seen {
    std::string title;
    bool waited = false;
    bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Seen& s) {
    return o << s.title << (s.waited ? " (waited)" : "");
}

struct ScanCase {
    const char* what;
    emu::MachineOptions machine;
    Step step;
    int downs;  // from the default option to "Auto Scan"
    std::vector<Seen> boxes;
    const char* last_box;  // the result box, or the not-found box
    bool found;
    bool interrupt_error;  // "Error in Interrupt detection." on the console (Esc in the next menu after a
                           // port scan)
};

// Auto Scan: every candidate in the step's order, only the first testing
// box waiting for Enter, then the result; or the not-found box and the end.
TEST(SetFlow, AutoScan) {
    auto no_card = card();
    no_card.card.present = false;
    auto dma_unconnected = card();
    dma_unconnected.card.dma_unconnected = true;
    const ScanCase cases[] = {
        {"port found second",
         card(0x240),
         Step::Port,
         2,
         {{"Testing I/O Address 220 Hex", true}, {"Testing I/O Address 240 Hex", false}},
         "Base I/O address is at 240 Hex.",
         true,
         true},
        {"interrupt 10 found second",
         card(0x220, 10),
         Step::Irq,
         2,
         {{"Testing Interrupt 7", true}, {"Testing Interrupt 10", false}},
         "Interrupt is at interrupt 10.",
         true,
         false},
        {"channel 0 found third",
         card(0x220, 7, 0),
         Step::Dma,
         2,
         {{"Testing DMA Channel 1", true},
          {"Testing DMA Channel 3", false},
          {"Testing DMA Channel 0", false}},
         "DMA Channel is at channel 0.",
         true,
         false},
        {"no card",
         no_card,
         Step::Port,
         2,
         {{"Testing I/O Address 220 Hex", true}, {"Testing I/O Address 240 Hex", false}},
         "Hardware card cannot be detected.",
         false,
         false},
        {"interrupt on a line nobody looks at",
         card(0x220, 3),
         Step::Irq,
         2,
         {{"Testing Interrupt 7", true},
          {"Testing Interrupt 10", false},
          {"Testing Interrupt 2", false},
          {"Testing Interrupt 5", false}},
         "Interrupt cannot be detected.",
         false,
         true},
        {"no DMA transfer on any channel",
         dma_unconnected,
         Step::Dma,
         2,
         {{"Testing DMA Channel 1", true},
          {"Testing DMA Channel 3", false},
          {"Testing DMA Channel 0", false}},
         "DMA Channel cannot be detected.",
         false,
         false},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetupPC s(c.machine);
        ASSERT_TRUE(s.start());
        s.intro();
        pass_steps_before(s, c.step);
        s.choose(menu_of(c.step), c.downs);

        // The testing box on the screen while each candidate is tested
        // (seen at the test's first access to the card), and whether the
        // program waited for Enter under it.
        std::vector<Seen> seen;
        bool rows_ok = true;
        PortWatch tests(s.pc.machine(), 0x220, 0x30, [&](std::uint16_t) {  // both base addresses
            const std::string t = s.title();
            if (seen.empty() || seen.back().title != t) {
                seen.push_back({t, false});
                rows_ok = rows_ok && s.shows("Run this program again and select the other options manually.");
            }
        });
        auto watch = [&] {
            if (s.waiting_for_enter() && s.title().rfind("Testing", 0) == 0) {
                // Waiting before its test: the testing box shown next.
                seen.push_back({s.title(), true});
                s.pc.press("Enter", 0);
                s.pc.run_until([&] { return !s.idle(); }, 1000);
            }
            return s.shows(c.last_box) && s.waiting_for_enter();
        };
        ASSERT_TRUE(s.pc.run_until(watch, 10000)) << s.pc.screen_text();
        EXPECT_EQ(c.boxes, seen);
        EXPECT_TRUE(rows_ok) << "a scan's testing box ends with the advice to run again";
        if (!c.found) {
            EXPECT_EQ(s.row_of(c.last_box) + 2,
                      s.row_of("If all the options have been tried, call the Technical Support  "));
        }
        s.pc.press("Enter");

        if (c.found) {
            // The next step's menu, or the end of the steps.
            if (c.step != Step::Dma) {
                ASSERT_TRUE(s.wait_menu(menu_of(Step(int(c.step) + 1)))) << s.pc.screen_text();
                s.pc.press("Esc");
            } else {
                ASSERT_TRUE(s.pc.run_until([&] { return s.shows(kLineAdded) && s.waiting_for_enter(); }))
                    << s.pc.screen_text();
                s.pc.press("Enter");
                ASSERT_TRUE(s.pc.run_until([&] { return s.shows(kRebootQuestion); }));
                s.pc.press("Esc");
            }
        }
        s.finish();
        s.expect_left_clean();
        EXPECT_EQ(c.interrupt_error,
                  s.output().find(std::string(kInterruptError) + "\r\n") != std::string::npos);
    }
}

}  // namespace
