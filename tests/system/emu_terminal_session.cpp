// tam-emu started without steps on a terminal: the PC's screen in the
// terminal, the keyboard into the PC, the quit key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/system/emu_terminal_support.h"

namespace {

using terminal_test::PtySession;
using terminal_test::ScreenModel;

// The terminal's rows 0-24 are the PC's screen; the two below are tam-emu's.
std::string status_line(const ScreenModel& s) { return s.row(25); }
std::string mixer_line(const ScreenModel& s) { return s.row(26); }

TEST(TerminalSession, BootsToThePromptWithBothProgramsAndSaysHowToQuit) {
    PtySession t;
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.wait_for_text("C:\\>")) << t.screen().text();
    // The start-up file of the fresh drive tells what to type.
    EXPECT_NE(t.screen().text().find("Type TAM-SET"), std::string::npos) << t.screen().text();
    EXPECT_NE(status_line(t.screen()).find("Ctrl-] quits the emulator"), std::string::npos) << t.screen().text();
    EXPECT_EQ(mixer_line(t.screen()).rfind("Mixer 04h=99", 0), 0u) << t.screen().text();

    t.send("DIR\r");
    ASSERT_TRUE(t.wait_for_text("TAM-SET  COM")) << t.screen().text();
    EXPECT_NE(t.screen().text().find("TAM-MIX  COM"), std::string::npos);
    EXPECT_NE(t.screen().text().find("C:\\>DIR"), std::string::npos);

    t.send("\x1d");   // Ctrl-]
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
    t.send("\x1d");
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
        t.send("\x1d");
        EXPECT_EQ(t.wait_exit(), 0);
    }
    // The user's own folder is left as it was, without a start-up file added.
    EXPECT_FALSE(fs::exists(dir / "AUTOEXEC.BAT"));
    fs::remove_all(dir);
}

// Waits for the pop-up's window to be drawn: switch on once TAM-MIX's
// pop-up opens in the emulated PC.
TEST(TerminalSession, DISABLED_AltOneAfterTamMixOpensTheMixerWindow) {
    PtySession t;
    ASSERT_TRUE(t.wait_for_text("C:\\>")) << t.screen().text();
    t.send("TAM-MIX\r");
    ASSERT_TRUE(t.wait_for_text("Press ALT-1 to activate TAM-MIX")) << t.screen().text();
    t.send("\x1b" "1");   // Alt-1 as the terminal sends it
    ASSERT_TRUE(t.wait_for_text("MASTER volume")) << t.screen().text();
    t.send("\x1b");        // Esc leaves the window
    EXPECT_TRUE(t.wait_until([](const ScreenModel& s) { return s.text().find("MASTER volume") == std::string::npos; }))
        << t.screen().text();
    t.send("\x1d");
    EXPECT_EQ(t.wait_exit(), 0);
}

}  // namespace
