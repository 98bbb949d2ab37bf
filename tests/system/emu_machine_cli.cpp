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
