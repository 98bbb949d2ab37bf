// The mouse driver at INT 33h as a program calls it (through MOUSETST),
// while the test's hand moves the mouse and presses its buttons.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "emu/board.h"
#include "emu/testpc.h"

namespace {

emu::MachineOptions with_mouse(emu::MouseOptions::Driver d, bool has_mouse = true, std::uint16_t state = 64) {
    emu::MachineOptions o;
    o.mouse.driver = d;
    o.mouse.has_mouse = has_mouse;
    o.mouse.state_bytes = state;
    return o;
}

struct MousePC {
    emu::TestPC pc;
    bool booted;
    explicit MousePC(emu::MachineOptions o = {}) : pc(o) {
        pc.copy_program("MOUSETST.COM");
        booted = pc.boot();
    }
    // MOUSETST's answers, from `start` in the transcript on.
    std::vector<std::string> answers(std::size_t start) const {
        std::vector<std::string> lines;
        std::istringstream in(pc.transcript().substr(start));
        std::string line;
        std::getline(in, line);  // the command as typed
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.find('=') != std::string::npos || line == "skipped") lines.push_back(line);
        }
        return lines;
    }
    std::vector<std::string> run(const std::string& args) {
        std::size_t start = pc.transcript().size();
        EXPECT_TRUE(pc.run("MOUSETST " + args)) << pc.fault_report();
        return answers(start);
    }
    // Starts MOUSETST and lets it run up to its first K (a key wait).
    std::uint64_t prompts = 0;
    std::size_t start(const std::string& args) {
        std::size_t at = pc.transcript().size();
        prompts = pc.prompts();
        pc.type("MOUSETST " + args);
        pc.press("Enter", 200);
        return at;
    }
    // Runs until the prompt is back after the program `start` began.
    bool finish() {
        return pc.run_until([&] { return pc.at_prompt_since(prompts); }, 5000);
    }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(MouseDriver, FunctionsAsAProgramCallsThem) {
    MousePC m;
    ASSERT_TRUE(m.booted);
    EXPECT_EQ(m.run("D R Q M215,64 Q X408,208 Y48,152 M0,0 Q M9999,9999 Q Z"),
              (Lines{"driver=yes", "reset=FFFF buttons=2", "pos=320,100 buttons=0", "pos=215,64 buttons=0",
                     "pos=208,48 buttons=0", "pos=408,152 buttons=0", "state=64"}));
    // A reset gives back the whole screen; the state saved before brings
    // back the limits and position.
    EXPECT_EQ(m.run("X208,408 M300,60 V R Q M0,0 Q L Q M0,0 Q"),
              (Lines{"reset=FFFF buttons=2", "pos=320,100 buttons=0", "pos=0,0 buttons=0",
                     "pos=300,60 buttons=0", "pos=208,48 buttons=0"}));
}

TEST(MouseDriver, PressesAndReleasesBetweenTwoPolls) {
    MousePC m;
    ASSERT_TRUE(m.booted);
    std::size_t at = m.start("R P0 U0 K Q P0 U0 P0 P1 U1");
    m.pc.mouse_move(216, 64);
    m.pc.click("left", 3);
    m.pc.mouse_move(100, 20);
    m.pc.mouse_down("right");
    m.pc.press("Enter");
    ASSERT_TRUE(m.finish()) << m.pc.fault_report() << m.pc.screen_text();
    EXPECT_EQ(m.answers(at), (Lines{"reset=FFFF buttons=2", "presses0=0 at=0,0", "releases0=0 at=0,0",
                                    "pos=100,20 buttons=2", "presses0=3 at=216,64", "releases0=3 at=216,64",
                                    "presses0=0 at=216,64", "presses1=1 at=100,20", "releases1=0 at=0,0"}));
}

TEST(MouseDriver, TheTextPointerInvertsTheCellUnderItWhileShown) {
    MousePC m;
    ASSERT_TRUE(m.booted);
    m.pc.run("CLS");
    const emu::Cell plain = m.pc.cell(12, 40);
    auto inverted = [](emu::Cell c) { return emu::Cell{c.ch, std::uint8_t((c.attr & 0x77) ^ 0x77)}; };
    std::size_t at = m.start("R S K H K S S K");
    // The program's own output may stand in the corner: take it as it is now.
    const emu::Cell corner = m.pc.cell(1, 1);
    EXPECT_EQ(m.pc.cell(12, 40), inverted(plain)) << "centred after the reset";
    m.pc.mouse_move(15, 8);
    EXPECT_EQ(m.pc.cell(12, 40), plain);
    EXPECT_EQ(m.pc.cell(1, 1), inverted(corner));
    m.pc.press("Enter", 200);  // hidden
    EXPECT_EQ(m.pc.cell(1, 1), corner);
    m.pc.press("Enter", 200);  // shown twice: once is enough
    EXPECT_EQ(m.pc.cell(1, 1), inverted(corner));
    EXPECT_EQ(emu::mouse_driver(m.pc.machine()).mouse().visibility(), 0);
    m.pc.press("Enter");
    ASSERT_TRUE(m.finish());
    EXPECT_EQ(m.answers(at), (Lines{"reset=FFFF buttons=2"}));
}

TEST(MouseDriver, NoDriverAVectorAtAnIretAndADriverWithoutAMouse) {
    struct Case {
        const char* what;
        emu::MachineOptions options;
        Lines answers;
    };
    const Case cases[] = {
        {"no driver", with_mouse(emu::MouseOptions::Driver::None), {"driver=no", "skipped"}},
        {"IRET", with_mouse(emu::MouseOptions::Driver::IretOnly), {"driver=no", "skipped"}},
        {"no mouse",
         with_mouse(emu::MouseOptions::Driver::Installed, false),
         {"driver=yes", "reset=0 buttons=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MousePC m(c.options);
        ASSERT_TRUE(m.booted);
        EXPECT_EQ(m.run("D R"), c.answers);
        emu::FarPtr v = m.pc.vector(0x33);
        if (c.options.mouse.driver == emu::MouseOptions::Driver::None) {
            EXPECT_EQ(v, (emu::FarPtr{0, 0}));
        }
        // A hand on a mouse that is not there moves nothing.
        m.pc.mouse_move(8, 8);
        m.pc.click("left");
        EXPECT_EQ(emu::mouse_driver(m.pc.machine()).mouse().presses(0).count, 0);
    }
}

TEST(MouseDriver, TheStateSizeIsTheOneTheMachineWasGiven) {
    for (std::uint16_t bytes : {64, 999, 1000, 1200}) {
        SCOPED_TRACE(bytes);
        MousePC m(with_mouse(emu::MouseOptions::Driver::Installed, true, bytes));
        ASSERT_TRUE(m.booted);
        EXPECT_EQ(m.run("Z M40,80 V R L Q"),
                  (Lines{"state=" + std::to_string(bytes), "reset=FFFF buttons=2", "pos=40,80 buttons=0"}));
    }
}
