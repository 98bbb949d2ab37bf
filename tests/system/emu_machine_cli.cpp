// The tam-emu command line: usage errors, steps and the printed screen.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct Result {
    int status;
    std::string out;
};

Result tam_emu(const std::string& args) {
    std::string cmd = std::string(TAM_EMU_BINARY) + " " + args + " 2>&1";
    Result r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace

TEST(TamEmuCommandLine, BadArgumentsGetUsageAndStatusTwo) {
    for (const char* args : {"--bogus", "--dos", "--dos 9.x", "--step \"dance\"", "--step \"wait soon\"",
                             "--step \"keys NoSuchKey\"", "--mono=1", "--drive-c /no/such/folder"}) {
        Result r = tam_emu(args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.out;
        EXPECT_NE(r.out.find("tam-emu"), std::string::npos) << args;
    }
    Result r = tam_emu("--bogus");
    EXPECT_NE(r.out.find("usage: tam-emu"), std::string::npos);
    EXPECT_NE(r.out.find("--step"), std::string::npos);
}

TEST(TamEmuCommandLine, RunsStepsAndPrintsTheScreenAndAttributes) {
    Result r = tam_emu("--step \"run VER\" --screen --attrs");
    ASSERT_EQ(r.status, 0) << r.out;
    // 25 screen lines of 80 characters, then 25 lines of 80 hex bytes.
    EXPECT_NE(r.out.find("C:\\>VER"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("07 07 07"), std::string::npos);
    std::size_t lines = 0;
    for (char c : r.out) lines += c == '\n';
    EXPECT_EQ(lines, 50u);
}

TEST(TamEmuCommandLine, MonochromeScreenComesFromB000h) {
    Result r = tam_emu("--mono --step \"type ECHO MONO\" --step \"keys Enter\" --step \"wait 200\" --screen");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("ECHO MONO"), std::string::npos) << r.out;
}

TEST(TamEmuCommandLine, TheProgramsAreOnTheFreshDriveAndReportTheirStatus) {
    Result r = tam_emu("--step \"run DIR\" --step \"run TAM-MIX\" --screen --status");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("TAM-MIX  COM"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("TAM-SET  COM"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("TAM-MIX.COM 0 resident"), std::string::npos) << r.out;
}

// After a restart nothing is running or resident any more, and --status
// says how each program ended.
TEST(TamEmuCommandLine, StatusAfterARestartShowsNothingStale) {
    Result r = tam_emu(
        "--step \"run TAM-MIX\" --step \"type TAM-SET\" --step \"keys Enter\" --step \"wait 500\" "
        "--step \"keys Ctrl+Alt+Del\" --step \"wait 2000\" --step \"run VER\" --status");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "TAM-MIX.COM 0 resident until a restart\nTAM-SET.COM ended by a restart\n");
}

// --dos takes the versions the machine emulates, each as itself, in the
// ways they are written; any other is refused with the list.
TEST(TamEmuCommandLine, DosVersionsAreEmulatedAsThemselvesOrRefused) {
    struct Case {
        const char* given;
        const char* shown;  // by VER; nullptr: refused
    } cases[] = {
        {"2.11", "DOS Version 2.11"},
        {"3", "DOS Version 3.00"},
        {"3.0", "DOS Version 3.00"},
        {"3.1", "DOS Version 3.10"},
        {"3.10", "DOS Version 3.10"},
        {"3.3", "DOS Version 3.30"},
        {"5", "DOS Version 5.00"},
        {"6.22", "DOS Version 6.22"},
        {"4.0", nullptr},
        {"7.10", nullptr},
        {"6.2", nullptr},
        {"3.100", nullptr},
        {"3.", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        Result r = tam_emu(std::string("--dos ") + c.given + " --step \"run VER\" --screen");
        if (c.shown) {
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.status, 2) << r.out;
            EXPECT_NE(r.out.find("2.11, 3.00, 3.10, 3.30, 5.00, 6.22"), std::string::npos) << r.out;
        }
    }
}
