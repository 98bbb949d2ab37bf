// tam-emu started without steps on a terminal: the PC's screen in the
// terminal, the keyboard into the PC, the quit key.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "emu/testpc.h"
#include "tests/system/emu_terminal_support.h"

namespace {

using terminal_test::PtySession;
using terminal_test::ScreenModel;

// On a terminal of 27 rows or more, its rows 0-24 are the PC's screen; the
// two below are tam-emu's.
std::string status_line(const ScreenModel& s) { return s.row(25); }
std::string mixer_line(const ScreenModel& s) { return s.row(26); }

TEST(TerminalSession, BootsToThePromptWithBothProgramsAndSaysHowToQuit) {
    PtySession t;
    ASSERT_TRUE(t.started());
    // The start-up file of the fresh drive tells what to type; below the
    // screen, the quit key and the card's mixer registers.
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        return s.text().find("C:\\>") != std::string::npos &&
               s.text().find("Type TAM-SET") != std::string::npos &&
               status_line(s).find("Ctrl-]: quit or press a key") != std::string::npos &&
               mixer_line(s).rfind("Mixer 04h=99", 0) == 0;
    })) << t.screen().text();

    t.send("DIR\r");
    ASSERT_TRUE(t.wait_for_text("TAM-SET  COM")) << t.screen().text();
    EXPECT_NE(t.screen().text().find("TAM-MIX  COM"), std::string::npos);
    EXPECT_NE(t.screen().text().find("C:\\>DIR"), std::string::npos);

    // Ctrl-] opens the key prompt, which says how to quit; Ctrl-] again quits.
    t.send("\x1d");
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        return status_line(s).find("Ctrl-] again quits") != std::string::npos;
    })) << t.screen().text();
    t.send("\x1d");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(TerminalSession, TypedLinesReachTheProgramsWithShiftAndBackspace) {
    PtySession t;
    ASSERT_TRUE(t.wait_for_text("C:\\>")) << t.screen().text();
    // Upper and lower case, a shifted character and a typing error put right.
    t.send("ECHO Hello, World!x\x7f\r");
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        for (int r = 0; r < 25; ++r)
            if (s.row(r).rfind("Hello, World! ", 0) == 0) return true;
        return false;
    })) << t.screen().text();
    t.send("\x1d\x1d");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(TerminalSession, CodePage437GlyphsShowAsTheirUnicodeCharacters) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("tam-emu-terminal-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Box corners, a shade and the e acute, as a DOS text file has them.
    std::ofstream(dir / "BOX.TXT", std::ios::binary) << "\xC9\xCD\xBB \xB0 \x82\r\n";
    {
        PtySession t({"--drive-c", dir.string()});
        ASSERT_TRUE(t.wait_for_text("C:\\>")) << t.screen().text();
        t.send("TYPE BOX.TXT\r");
        EXPECT_TRUE(t.wait_for_text("\u2554\u2550\u2557 \u2591 \u00e9")) << t.screen().text();
        t.send("\x1d\x1d");
        EXPECT_EQ(t.wait_exit(), 0);
    }
    // The user's own folder is left as it was, without a start-up file added.
    EXPECT_FALSE(fs::exists(dir / "AUTOEXEC.BAT"));
    fs::remove_all(dir);
}

// A folder of the user's own, with the given programs from the build.
class OwnFolder {
  public:
    explicit OwnFolder(const std::vector<std::string>& programs) {
        namespace fs = std::filesystem;
        dir_ = fs::temp_directory_path() /
               ("tam-emu-terminal-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
        fs::create_directories(dir_);
        for (const auto& p : programs) fs::copy_file(emu::TestPC::dos_build_dir() / p, dir_ / p);
    }
    ~OwnFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string path() const { return dir_.string(); }

  private:
    static inline int count_ = 0;
    std::filesystem::path dir_;
};

bool row_has(const ScreenModel& s, int row, const std::string& text) {
    return s.row(row).find(text) != std::string::npos;
}

TEST(TerminalSession, GraphicsModesShowAPlaceholderAndTheTextOfRow24) {
    OwnFolder c({"GFXDEMO.COM"});
    PtySession t({"--drive-c", c.path()});
    ASSERT_TRUE(t.wait_for_text("C:\\>")) << t.screen().text();
    // Mode 12h with a picture; the first key writes a text over it by
    // exclusive-or on row 24, the second removes it, the third ends.
    t.send("GFXDEMO 12 X\r");
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        return s.text().find("Graphics mode 12h, 640 x 480, 16 colours") != std::string::npos &&
               status_line(s).find("mode 12h") != std::string::npos;
    })) << t.screen().text();
    t.send(" ");
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) { return row_has(s, 24, "XOR over the picture"); }))
        << t.screen().text();
    t.send(" ");
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) { return !row_has(s, 24, "XOR"); }))
        << t.screen().text();
    t.send(" ");
    // Back in the text mode, the screen is the PC's again.
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        return s.text().find("Graphics mode") == std::string::npos;
    })) << t.screen().text();
    EXPECT_TRUE(t.wait_for_text("C:\\>"));
    t.send("\x1d\x1d");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(TerminalSession, TheTerminalsMouseMovesAndClicksThePcsMouse) {
    OwnFolder c({"MOUSETST.COM"});
    PtySession t({"--drive-c", c.path()});
    ASSERT_TRUE(t.wait_for_text("C:\\>")) << t.screen().text();
    // Reset and show the pointer, wait for a key, then tell where the
    // mouse is and how often the left button went down and up.
    t.send("MOUSETST R S K Q P0 U0\r");
    ASSERT_TRUE(t.wait_for_text("reset=FFFF")) << t.screen().text();
    // The terminal reports the mouse (columns and rows from 1): a move to
    // column 11, row 6, then a left click there.
    t.send("\x1b[<35;11;6M");
    t.send("\x1b[<0;11;6M");
    t.send("\x1b[<0;11;6m");
    t.send("x");
    ASSERT_TRUE(t.wait_for_text("releases0=")) << t.screen().text();
    const std::string screen = t.screen().text();
    EXPECT_NE(screen.find("pos=80,40 buttons=0"), std::string::npos) << screen;
    EXPECT_NE(screen.find("presses0=1 at=80,40"), std::string::npos) << screen;
    EXPECT_NE(screen.find("releases0=1 at=80,40"), std::string::npos) << screen;
    t.send("\x1d\x1d");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(TerminalSession, AltOneAfterTamMixOpensTheMixerWindow) {
    PtySession t;
    ASSERT_TRUE(t.wait_for_text("C:\\>")) << t.screen().text();
    t.send("TAM-MIX\r");
    ASSERT_TRUE(t.wait_for_text("Press ALT-1 to activate TAM-MIX")) << t.screen().text();
    t.send(
        "\x1b"
        "1");  // Alt-1 as the terminal sends it
    ASSERT_TRUE(t.wait_for_text("MASTER volume")) << t.screen().text();
    // Down to Exit, the twelfth entry, and Enter: the prompt's screen is
    // back. Down as the terminal sends it in keypad mode, and as it sends it
    // in the other mode, which the terminal library does not expect.
    for (int i = 0; i < 6; ++i) t.send("\x1bOB");
    for (int i = 0; i < 5; ++i) t.send("\x1b[B");
    t.send("\r");
    EXPECT_TRUE(t.wait_until([](const ScreenModel& s) {
        return s.text().find("MASTER volume") == std::string::npos &&
               s.text().find("Press ALT-1") != std::string::npos;
    })) << t.screen().text();
    t.send("\x1d\x1d");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(TerminalSession, AVolumeChangeShowsOnTheMixerLineAndALoneEscClosesThePanel) {
    PtySession t;
    ASSERT_TRUE(t.wait_for_text("C:\\>")) << t.screen().text();
    t.send("TAM-MIX\r");
    ASSERT_TRUE(t.wait_for_text("Press ALT-1 to activate TAM-MIX")) << t.screen().text();
    t.send(
        "\x1b"
        "1");
    ASSERT_TRUE(t.wait_for_text("MASTER volume")) << t.screen().text();
    // Down to MASTER volume, Enter opens its panel; Up raises both
    // channels one step, which the card's register 22h shows at once.
    t.send("\x1bOB\r");
    ASSERT_TRUE(t.wait_for_text("VOLUME CONTROL")) << t.screen().text();
    EXPECT_NE(mixer_line(t.screen()).find("22h=99"), std::string::npos) << mixer_line(t.screen());
    t.send("\x1bOA");
    EXPECT_TRUE(t.wait_until([](const ScreenModel& s) {
        return mixer_line(s).find("22h=AA") != std::string::npos;
    })) << t.screen().text();
    // Esc on its own (nothing follows it) is Esc: the panel closes, the
    // window stays.
    t.send("\x1b");
    EXPECT_TRUE(t.wait_until([](const ScreenModel& s) {
        return s.text().find("VOLUME CONTROL") == std::string::npos &&
               s.text().find("MASTER volume") != std::string::npos;
    })) << t.screen().text();
    t.send("\x1d\x1d");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(TerminalSession, AMachineThatStopsSaysWhyAndEndsWithStatusOne) {
    OwnFolder c({});
    // A program of two bytes that are no instruction.
    std::ofstream(std::filesystem::path(c.path()) / "BAD.COM", std::ios::binary) << "\x0F\xFF";
    PtySession t({"--drive-c", c.path()});
    ASSERT_TRUE(t.wait_for_text("C:\\>")) << t.screen().text();
    t.send("BAD\r");
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        return status_line(s).find("The machine stopped") != std::string::npos;
    })) << t.screen().text();
    EXPECT_NE(status_line(t.screen()).find("invalid opcode"), std::string::npos) << status_line(t.screen());
    // Keys still work: the quit keys end it, and the report follows.
    t.send("\x1d\x1d");
    EXPECT_EQ(t.wait_exit(), 1);
    EXPECT_NE(t.output().find("tam-emu: the machine stopped:"), std::string::npos);
}

TEST(TerminalSession, TheFunctionLineOverAGraphicsPictureShowsOnRow24) {
    OwnFolder c({"TAM-MIX.COM", "GFXDEMO.COM"});
    PtySession t({"--drive-c", c.path()});
    ASSERT_TRUE(t.wait_for_text("C:\\>")) << t.screen().text();
    t.send("TAM-MIX\r");
    ASSERT_TRUE(t.wait_for_text("Press ALT-1 to activate TAM-MIX")) << t.screen().text();
    t.send("GFXDEMO 12\r");
    ASSERT_TRUE(t.wait_for_text("Graphics mode 12h")) << t.screen().text();
    // The hot key over the picture: the function line, drawn by
    // exclusive-or, opens on Exit; Enter on Exit closes it again.
    t.send(
        "\x1b"
        "1");
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        return row_has(s, 24, "TAM-MIX function") && row_has(s, 24, "Exit");
    })) << t.screen().text();
    t.send("\r");
    EXPECT_TRUE(t.wait_until([](const ScreenModel& s) { return !row_has(s, 24, "TAM-MIX"); }))
        << t.screen().text();
    EXPECT_NE(t.screen().text().find("Graphics mode 12h"), std::string::npos);
    t.send("\x1d\x1d");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(TerminalSession, On80x24ThePopUpsBottomRowsShowAndTheLastLineSaysWhatSizeShowsAll) {
    PtySession t({}, 24, 80);
    ASSERT_TRUE(t.wait_for_text("C:\\>")) << t.screen().text();
    t.send("TAM-MIX\r");
    ASSERT_TRUE(t.wait_for_text("Press ALT-1 to activate TAM-MIX")) << t.screen().text();
    t.send(
        "\x1b"
        "1");
    // The window's rows 2-24: its input test line (row 22) and its bottom
    // frame (row 24) above the status line, which says what is left out.
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        return row_has(s, 20, "The ADC input test is OFF") && row_has(s, 22, "\u2514\u2500") &&
               row_has(s, 23, "rows 2-24 of 25 shown, 80 x 27 shows all");
    })) << t.screen().text();
    EXPECT_TRUE(row_has(t.screen(), 0, "Mixer Control")) << t.screen().text();

    // Made larger while it runs: the whole window and both lines below it.
    t.resize(27, 80);
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        return row_has(s, 2, "Mixer Control") && row_has(s, 22, "The ADC input test is OFF") &&
               row_has(s, 24, "\u2514\u2500") &&
               status_line(s).find("quit or press a key") != std::string::npos &&
               status_line(s).find("shows all") == std::string::npos &&
               mixer_line(s).rfind("Mixer 04h=", 0) == 0;
    })) << t.screen().text();

    // 80 x 25: the PC's whole screen and nothing else.
    t.resize(25, 80);
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        return row_has(s, 2, "Mixer Control") && row_has(s, 24, "\u2514\u2500") &&
               s.text().find("Ctrl-]") == std::string::npos;
    })) << t.screen().text();
    t.send("\x1d\x1d");
    EXPECT_EQ(t.wait_exit(), 0);
}

// A program loads the 8x8 font: 50 rows, all of them on an 80 x 52
// terminal with the two lines below; TAM-MIX's window covers rows 0-24 of
// them and leaves the rest. On 80 x 27 the window's rows show and the
// status line says what size shows all; a mode set brings back 25 rows.
TEST(TerminalSession, FiftyRowsShowOnATallTerminalAndTheStatusLineSaysSoOnASmallerOne) {
    OwnFolder c({"TAM-MIX.COM", "FONTROWS.COM"});
    PtySession t({"--drive-c", c.path()}, 52, 80);
    ASSERT_TRUE(t.wait_for_text("C:\\>")) << t.screen().text();
    t.send("TAM-MIX\r");
    ASSERT_TRUE(t.wait_for_text("Press ALT-1 to activate TAM-MIX")) << t.screen().text();
    t.send("FONTROWS 12\r");
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        return row_has(s, 49, "last row") && s.text().find("rows 50 height 8") != std::string::npos &&
               row_has(s, 50, "quit or press a key") && s.row(51).rfind("Mixer 04h=", 0) == 0;
    })) << t.screen().text();
    t.send(
        "\x1b"
        "1");
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        return row_has(s, 2, "Mixer Control") && row_has(s, 24, "\u2514\u2500") && row_has(s, 49, "last row");
    })) << t.screen().text();

    t.resize(27, 80);
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        return row_has(s, 2, "Mixer Control") && row_has(s, 24, "\u2514\u2500") &&
               row_has(s, 26, "rows 0-25 of 50 shown, 80 x 52 shows all");
    })) << t.screen().text();
    // Esc on its own goes to Exit, Enter there closes the window.
    t.send("\x1b");
    t.wait_until([](const ScreenModel&) { return false; }, std::chrono::milliseconds(500));
    t.send("\r");
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) { return !row_has(s, 2, "Mixer Control"); }))
        << t.screen().text();

    t.resize(52, 80);
    t.send("FONTROWS 3\r");
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        return row_has(s, 24, "last row") && row_has(s, 25, "quit or press a key") &&
               s.text().find("rows 25 height 16") != std::string::npos;
    })) << t.screen().text();
    t.send("\x1d\x1d");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(TerminalSession, TheKeyPromptPressesACtrlThreeHotKeyTheTerminalCannotSend) {
    PtySession t;
    ASSERT_TRUE(t.wait_for_text("C:\\>")) << t.screen().text();
    t.send("TAM-MIX /KCTRL3\r");
    ASSERT_TRUE(t.wait_for_text("to activate TAM-MIX")) << t.screen().text();
    t.send("\x1d");
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        return status_line(s).find("Key name (e.g. Ctrl+3, Ctrl+Alt+1) and Enter: _") != std::string::npos;
    })) << t.screen().text();
    t.send("Ctrl+3");
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        return status_line(s).find("Key name and Enter: Ctrl+3_") != std::string::npos;
    })) << t.screen().text();
    // Nothing reached the PC while the name was typed.
    EXPECT_EQ(t.screen().text().find("C:\\>Ctrl"), std::string::npos) << t.screen().text();
    t.send("\r");
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        return s.text().find("MASTER volume") != std::string::npos &&
               status_line(s).find("pressed Ctrl+3") != std::string::npos;
    })) << t.screen().text();
    t.send("\x1d\x1d");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(TerminalSession, ANameNoKeyHasIsSaidAsTypedAcrossAWideTerminalAndPressesNothing) {
    PtySession t({}, 30, 200);
    ASSERT_TRUE(t.wait_for_text("C:\\>")) << t.screen().text();
    // An e acute and 1, as the terminal sends them in UTF-8: no key is
    // pressed (the 1 alone would be one), and the whole message shows.
    t.send(
        "\x1d\xc3\xa9"
        "1\r");
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        return status_line(s).find("no key is named \"\u00e91\"; names: Esc") != std::string::npos &&
               status_line(s).find("tam-emu --help lists all |") != std::string::npos;
    })) << t.screen().text();
    // Typed at the PC, a character no key types is said too.
    t.send("\xe2\x82\xac");
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        return status_line(s).find("no PC key types \"\u20ac\" (nothing was pressed)") != std::string::npos;
    })) << t.screen().text();
    t.send("ECHO done\r");
    ASSERT_TRUE(t.wait_for_text("C:\\>ECHO done")) << t.screen().text();
    EXPECT_EQ(t.screen().text().find("C:\\>1"), std::string::npos) << t.screen().text();
    t.send("\x1d\x1d");
    EXPECT_EQ(t.wait_exit(), 0);
}

// On the terminal the PC's clock starts at the host's local date and time
// (a file DOS writes has today's date), unless --clock sets it.
TEST(TerminalSession, ThePcsClockIsTheHostsUnlessClockSetsIt) {
    OwnFolder c({"EMUDISK.COM"});
    auto date_now = [] {
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        char b[16];
        std::strftime(b, sizeof b, "%m-%d-%y", &tm);
        return std::string(b);
    };
    struct Case {
        std::vector<std::string> args;
        bool host;  // the host's date, else 02-03-01
    };
    const Case cases[] = {{{}, true}, {{"--clock", "2001-02-03T04:05"}, false}};
    for (const auto& k : cases) {
        std::vector<std::string> args{"--drive-c", c.path()};
        args.insert(args.end(), k.args.begin(), k.args.end());
        std::filesystem::remove(std::filesystem::path(c.path()) / "DISK.TXT");
        const std::string before = date_now();
        PtySession t(args);
        ASSERT_TRUE(t.wait_for_text("C:\\>")) << t.screen().text();
        t.send("EMUDISK\rDIR\r");
        ASSERT_TRUE(t.wait_for_text("DISK     TXT         29 ")) << t.screen().text();
        ASSERT_TRUE(t.wait_for_text("file(s)")) << t.screen().text();
        const std::string screen = t.screen().text();
        const std::string listed = screen.substr(screen.find("DISK     TXT         29 ") + 24, 8);
        if (k.host)
            EXPECT_TRUE(listed == before || listed == date_now()) << screen;
        else
            EXPECT_EQ(listed, "02-03-01") << screen;
        t.send("\x1d\x1d");
        EXPECT_EQ(t.wait_exit(), 0);
    }
}

// At 80 x 25 the PC's screen fills the terminal: the start-up file of the
// fresh drive names every program there and says how to quit.
TEST(TerminalSession, At80x25TheStartUpFileNamesTheProgramsAndTheQuitKey) {
    PtySession t({}, 25, 80);
    ASSERT_TRUE(t.wait_until([](const ScreenModel& s) {
        return s.text().find("C:\\>") != std::string::npos &&
               s.text().find("Ctrl-] twice quits tam-emu.") != std::string::npos;
    })) << t.screen().text();
    const std::string screen = t.screen().text();
    EXPECT_NE(screen.find("Drive C: holds TAM-SET.COM, TAM-MIX.COM, TAM-VOL.COM and GFXDEMO.COM."),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("TAM-VOL /? tells how."), std::string::npos) << screen;
    EXPECT_NE(screen.find("press a key the terminal cannot send (Ctrl+3);"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Ctrl-]: quit"), std::string::npos) << "no status line at 80 x 25";
    t.send("\x1d\x1d");
    EXPECT_EQ(t.wait_exit(), 0);
}

}  // namespace
