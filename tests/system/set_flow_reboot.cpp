// Whole runs of TAM-SET with chosen values: the status line, the
// AUTOEXEC.BAT update, and the reboot question; after Y the machine starts
// again and TAM-MIX's pop-up uses the base port the new line sets.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "tests/system/set_flow_support.h"

using namespace set_flow;

namespace {

struct ManualRun {
    const char* what;
    emu::MachineOptions machine;
    std::optional<std::string> autoexec_before;
    int port_downs, irq_downs, dma_downs;  // from each menu's default to the card's value
    const char* port_text;                 // as the boxes show the values
    const char* irq_text;
    const char* dma_text;
    const char* status;  // the status line on row 5 from column 7
    const char* update_box;
    const char* update_line;  // the value or line that box shows
    std::string autoexec_after;
};

ManualRun default_card() {
    return {"the default card, an old TAMBREL line",
            card(),
            std::string("@ECHO OFF\r\nSET TAMBREL=A240 I5 D3 T2\r\n"),
            0,
            0,
            0,
            "220",
            "7",
            "1",
            " -  Base I/O Address: 220  *  Interrupt: 7  *  DMA Channel: 1  - ",
            kValueChanged,
            "A220 I7 D1 T2",
            "@ECHO OFF\r\nSET TAMBREL=A220 I7 D1 T2\r\n"};
}

ManualRun card_at_240() {
    return {"a card at 240h, interrupt 10, channel 3, no AUTOEXEC.BAT",
            card(0x240, 10, 3),
            std::nullopt,
            1,
            1,
            1,
            "240",
            "10",
            "3",
            " -  Base I/O Address: 240  *  Interrupt: 10  *  DMA Channel: 3  - ",
            kLineAdded,
            "SET TAMBREL=A240 I10 D3 T2",
            "SET TAMBREL=A240 I10 D3 T2\r\n"};
}

// From the start to the reboot question.
void run_to_reboot_question(SetupPC& s, const ManualRun& r) {
    if (r.autoexec_before) s.pc.write_file("AUTOEXEC.BAT", *r.autoexec_before);
    ASSERT_TRUE(s.start());
    s.intro();
    s.choose(kPortMenu, r.port_downs);
    s.tested(std::string("Testing I/O Address ") + r.port_text + " Hex",
             std::string("Base I/O address is at ") + r.port_text + " Hex.");
    s.choose(kIrqMenu, r.irq_downs);
    s.tested(std::string("Testing Interrupt ") + r.irq_text,
             std::string("Interrupt is at interrupt ") + r.irq_text + ".");
    s.choose(kDmaMenu, r.dma_downs);
    s.tested(std::string("Testing DMA Channel ") + r.dma_text,
             std::string("DMA Channel is at channel ") + r.dma_text + ".");

    ASSERT_TRUE(s.wait_box(r.update_box)) << s.pc.screen_text();
    EXPECT_GE(s.row_of(r.update_line, 8), 8) << s.pc.screen_text();
    // The status line stands while the rest of the dialogue goes on.
    const int len = (int)std::strlen(r.status);
    EXPECT_EQ(r.status, s.text(5, 7, len));
    for (int c = 0; c < 80; ++c) {
        const bool in_status = c >= 7 && c < 7 + len;
        EXPECT_EQ(in_status ? kResult : kBackground, s.attr(5, c)) << "column " << c;
        if (!in_status) {
            EXPECT_EQ(kShade, s.ch(5, c)) << "column " << c;
        }
    }
    s.pc.press("Enter");

    ASSERT_TRUE(s.pc.run_until([&] { return s.shows(kRebootQuestion); })) << s.pc.screen_text();
    s.pc.wait_ms(100);
    EXPECT_EQ(r.status, s.text(5, 7, len));
    EXPECT_EQ(r.autoexec_after, s.pc.read_file("AUTOEXEC.BAT").value_or("(none)"));
    EXPECT_EQ(r.autoexec_before.value_or(""), s.pc.read_file("AUTOEXEC.B~K").value_or("(none)"));
}

TEST(SetFlowReboot, TheQuestionWaitsWithTheCursorAfterIt) {
    SetupPC s;
    ManualRun r = default_card();
    run_to_reboot_question(s, r);
    const int row = s.row_of(kRebootQuestion);
    EXPECT_EQ(13, row);
    EXPECT_EQ(10, (int)s.pc.row_text(row).find(kRebootQuestion));
    EXPECT_EQ(11, s.row_of("the system needs to be rebooted."));
    EXPECT_EQ(std::make_pair(13, 40), s.pc.cursor());
    EXPECT_EQ(s.shape_before, s.pc.cursor_shape()) << "the cursor is visible for the answer";
    EXPECT_FALSE(s.waiting_for_enter()) << "the question box has no Enter prompt";
    s.pc.press("Esc");
    EXPECT_EQ(0, s.finish());
}

// Y (or y) restarts the machine after the red box; AUTOEXEC.BAT then sets
// TAMBREL, and TAM-MIX opens its window on that base port.
TEST(SetFlowReboot, YesRestartsAndTheNewLineReachesTheMixer) {
    struct Case {
        ManualRun run;
        const char* key;
        std::uint16_t base;
    } cases[] = {{default_card(), "Shift+Y", 0x220}, {card_at_240(), "Y", 0x240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run.what);
        SetupPC s(c.run.machine);
        run_to_reboot_question(s, c.run);

        // The last box TAM-SET draws before the machine starts again.
        bool red_box = false;
        {
            PortWatch watch(s.pc.machine(), 0x3DA, 1, [&](std::uint16_t) {
                const int row = s.row_of("Reboot system now...");
                if (row == 10)
                    red_box = s.attr(row, s.pc.row_text(row).find("Reboot")) == kReboot &&
                              s.attr(8, s.pc.row_text(8).find('\xDA')) == kReboot;
            });
            const std::uint64_t prompts = s.pc.prompts();
            s.pc.press(c.key, 0);
            ASSERT_TRUE(s.pc.run_until([&] { return s.pc.at_prompt_since(prompts); }, 10000))
                << s.pc.screen_text();
        }
        EXPECT_TRUE(red_box) << "\"Reboot system now...\" in yellow on red";
        EXPECT_EQ(-1, s.pc.exit_status("TAM-SET")) << "TAM-SET did not end: the machine restarted";

        ASSERT_TRUE(s.pc.run("TAM-MIX")) << s.pc.fault_report();
        s.pc.press("Alt+1", 0);
        ASSERT_TRUE(
            s.pc.run_until([&] { return s.pc.variable<std::uint16_t>("TAM-MIX", "in_popup") != 0; }, 3000));
        s.pc.wait_ms(300);
        EXPECT_EQ(c.base, s.pc.variable<std::uint16_t>("TAM-MIX", "card_base"));
        EXPECT_EQ(c.base + 4, s.pc.variable<std::uint16_t>("TAM-MIX", "mixer_index_port"));
    }
}

// N, n and Esc end the program normally; any other key, Enter among them,
// leaves the question standing.
TEST(SetFlowReboot, NoOrEscEndsTheProgramAndOtherKeysAreIgnored) {
    for (const char* key : {"Shift+N", "N", "Esc"}) {
        SCOPED_TRACE(key);
        SetupPC s;
        ManualRun r = default_card();
        run_to_reboot_question(s, r);
        for (const char* ignored : {"Enter", "Space", "Shift+R"}) {
            s.pc.press(ignored, 200);
            EXPECT_TRUE(s.shows(kRebootQuestion)) << ignored;
            EXPECT_TRUE(s.pc.program_segment("TAM-SET").has_value()) << ignored;
        }
        s.pc.press(key, 0);
        EXPECT_EQ(0, s.finish());
        s.expect_left_clean();
        EXPECT_EQ(r.autoexec_after, s.pc.read_file("AUTOEXEC.BAT").value_or("(none)"));
    }
}

}  // namespace
