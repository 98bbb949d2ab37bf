// A line the TAMBREL pattern does not find, but which sets the variable at
// boot all the same ("@SET TAMBREL=...", an indented "SET TAMBREL=...") and
// comes after the line TAM-SET writes: the file is edited as before, and
// the closing box names that line, so that the user can remove it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/system/set_flow_support.h"
#include "tests/system/set_screens_support.h"

namespace {

constexpr const char* kBackupLine = "as a backup.";

// The text lines of the box on the screen, top to bottom, each without the
// frame, the margin and trailing blanks.
std::vector<std::string> box_lines(const emu::TestPC& pc) {
    std::vector<std::string> lines;
    for (int row = 9; row < 25; ++row) {
        const std::string text = pc.row_text(row);
        const std::size_t left = text.find('\xB3'), right = text.rfind('\xB3');
        if (left == std::string::npos || right <= left + 4) continue;
        std::string inner = text.substr(left + 4, right - left - 4);
        inner.erase(inner.find_last_not_of(' ') + 1);
        lines.push_back(inner);
    }
    return lines;
}

// The lines under the box's own text, up to its last (blank) row.
std::vector<std::string> lines_after_backup(const emu::TestPC& pc) {
    std::vector<std::string> all = box_lines(pc);
    std::vector<std::string> after;
    bool seen = false;
    for (const auto& l : all) {
        if (seen) after.push_back(l);
        if (l == kBackupLine) seen = true;
    }
    if (!after.empty()) after.pop_back();  // the box's own blank bottom row
    return after;
}

std::vector<std::string> warning(int number, const std::string& shown) {
    return {"", "Line " + std::to_string(number) + " of AUTOEXEC.BAT sets TAMBREL again after this setting,",
            "so its value wins at the next start. Please remove that line:", shown};
}
std::vector<std::string> warning_many(int count, int number, const std::string& shown) {
    return {"", std::to_string(count) + " later lines of AUTOEXEC.BAT set TAMBREL again; the last one,",
            "line " + std::to_string(number) + ", wins at the next start. Please remove them all:", shown};
}

struct LaterCase {
    const char* what;
    std::string before;
    std::string after;  // as the pattern's edit makes it
    std::vector<std::string> told;
};

TEST(SetAutoexecLater, TheBoxNamesTheLineThatStillWins) {
    const std::string long_line = "@SET TAMBREL=A240 I5 D3 T2 " + std::string(80, 'x');
    const LaterCase cases[] = {
        {"@SET after a line added in front", "@ECHO OFF\r\n@SET TAMBREL=A240 I5 D3 T2\r\n",
         "SET TAMBREL=A220 I7 D1 T2\r\n@ECHO OFF\r\n@SET TAMBREL=A240 I5 D3 T2\r\n",
         warning(3, "@SET TAMBREL=A240 I5 D3 T2")},
        {"an indented SET after the changed line",
         "SET TAMBREL=A240 I5 D3 T2\r\n  set tambrel=A240 I10 D0 T2\r\n",
         "SET TAMBREL=A220 I7 D1 T2\r\n  set tambrel=A240 I10 D0 T2\r\n",
         warning(2, "  set tambrel=A240 I10 D0 T2")},
        {"several: the last one is named, tabs shown as blanks",
         "SET TAMBREL=A240 I5 D3 T2\r\nREM\r\n@SET TAMBREL=A240 I5 D3 T2\r\n\t@ SET\tTAMBREL=A240 I10 D0 "
         "T2\r\n",
         "SET TAMBREL=A220 I7 D1 T2\r\nREM\r\n@SET TAMBREL=A240 I5 D3 T2\r\n\t@ SET\tTAMBREL=A240 I10 D0 "
         "T2\r\n",
         warning_many(2, 4, " @ SET TAMBREL=A240 I10 D0 T2")},
        {"a long line is cut", "SET TAMBREL=A240 I5 D3 T2\r\n" + long_line + "\r\n",
         "SET TAMBREL=A220 I7 D1 T2\r\n" + long_line + "\r\n", warning(2, long_line.substr(0, 65) + "...")},
        {"before the changed line it is overridden itself: nothing to tell",
         "@SET TAMBREL=A240 I5 D3 T2\r\nSET TAMBREL=A240 I10 D0 T2\r\n",
         "@SET TAMBREL=A240 I5 D3 T2\r\nSET TAMBREL=A220 I7 D1 T2\r\n",
         {}},
        {"other variables and commands: nothing to tell",
         "SET TAMBREL=A240 I5 D3 T2\r\n@SET TAMBRELX=1\r\n@SET TAMBREL =1\r\nREM SET TAMBREL=1\r\n@SETX "
         "TAMBREL=1\r\n",
         "SET TAMBREL=A220 I7 D1 T2\r\n@SET TAMBRELX=1\r\n@SET TAMBREL =1\r\nREM SET TAMBREL=1\r\n@SETX "
         "TAMBREL=1\r\n",
         {}},
    };
    for (const LaterCase& c : cases) {
        SCOPED_TRACE(c.what);
        emu::MachineOptions o;
        o.dos.run_autoexec = false;
        set_screens::Setscr s(o);
        s.pc.write_file("AUTOEXEC.BAT", c.before);
        ASSERT_TRUE(s.boot());
        s.start("AUTOEXEC 220 7 1");
        ASSERT_TRUE(s.wait_for_enter_prompt()) << s.pc.screen_text();
        ASSERT_GE(s.row_of(kBackupLine), 8) << s.pc.screen_text();
        EXPECT_EQ(c.told, lines_after_backup(s.pc)) << s.pc.screen_text();
        s.pc.press("Enter");
        EXPECT_EQ(0, s.finish());
        EXPECT_EQ(c.after, s.pc.read_file("AUTOEXEC.BAT").value_or("(none)"));
    }
}

// The whole program on a PC that starts again afterwards: the line the box
// names is the one whose value is in force after the start, and TAM-MIX
// then looks for the card where that line says.
TEST(SetAutoexecLater, TheNamedLineIsTheOneInForceAfterTheRestart) {
    using namespace set_flow;
    SetupPC s;
    s.pc.write_file("AUTOEXEC.BAT", "@ECHO OFF\r\n@SET TAMBREL=A240 I5 D3 T2\r\n");
    ASSERT_TRUE(s.start());
    s.default_steps();
    ASSERT_TRUE(s.wait_box(kLineAdded)) << s.pc.screen_text();
    EXPECT_EQ(warning(3, "@SET TAMBREL=A240 I5 D3 T2"), lines_after_backup(s.pc)) << s.pc.screen_text();
    s.pc.press("Enter");
    ASSERT_TRUE(s.pc.run_until([&] { return s.shows(kRebootQuestion) && s.idle(); })) << s.pc.screen_text();
    const std::uint64_t prompts = s.pc.prompts();
    s.pc.press("Y", 0);
    ASSERT_TRUE(s.pc.run_until([&] { return s.pc.at_prompt_since(prompts); }, 10000)) << s.pc.screen_text();
    const std::size_t mark = s.pc.transcript().size();
    ASSERT_TRUE(s.pc.run("SET"));
    EXPECT_NE(std::string::npos, s.pc.transcript().find("TAMBREL=A240 I5 D3 T2", mark)) << s.pc.transcript();
}

}  // namespace
