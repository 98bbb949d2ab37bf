// Batch files: read a line at a time as DOS reads them, and never able to
// keep a step from ending.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "emu/testpc.h"
#include "tam_emu_process.h"

namespace {

std::string output_of(emu::TestPC& pc, const std::string& line, int limit_ms = 20000) {
    std::size_t from = pc.transcript().size();
    EXPECT_TRUE(pc.run(line, limit_ms)) << pc.fault_report();
    return pc.transcript().substr(from);
}

long peak_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

TEST(ShellBatch, LinesAreTakenAsDosTakesThem) {
    const std::string long_word(200, 'X');
    struct Case {
        const char* what;
        std::string text;
        std::string shown;      // must be in the output
        std::string not_shown;  // must not be
    } cases[] = {
        {"CR LF lines", "@echo one\r\n@echo two\r\n", "one\r\ntwo\r\n", "@echo"},
        {"LF lines and a last line without an end", "@echo one\n@echo two", "one\r\ntwo\r\n", "@echo"},
        {"Ctrl-Z ends the file", "@echo one\r\n\x1A@echo two\r\n", "one\r\n", "two"},
        {"a long line is cut at 127 characters", "@echo " + long_word + "\r\n@echo after\r\n",
         std::string(121, 'X') + "\r\nafter\r\n", std::string(122, 'X')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        emu::TestPC pc;
        pc.write_file("B.BAT", c.text);
        ASSERT_TRUE(pc.boot()) << pc.fault_report();
        std::string out = output_of(pc, "B");
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
        EXPECT_EQ(out.find(c.not_shown), std::string::npos) << out;
    }
}

// SELF2.BAT holding "@SELF2" starts itself for ever, as on DOS; the step
// that runs it still ends at its limit, in virtual time.
TEST(ShellBatch, ABatchFileThatStartsItselfEndsTheStepAtItsLimit) {
    emu::TestPC pc;
    pc.write_file("SELF2.BAT", "@SELF2\r\n");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    emu::Time before = pc.machine().now();
    EXPECT_FALSE(pc.run("SELF2", 3000));
    EXPECT_FALSE(pc.machine().faulted()) << pc.fault_report();
    EXPECT_GE(pc.machine().now() - before, 3000 * emu::kMillisecond);
}

TEST(ShellBatch, AStepThatRunsAnEndlessBatchFileFailsWithAClearMessage) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("emu_shell_batch_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "SELF2.BAT", std::ios::binary) << "@SELF2\r\n";
    const emutest::TamEmuResult r =
        emutest::run_tam_emu("--drive-c " + dir.string() + " --step \"run SELF2\"");
    const std::string& out = r.out;
    fs::remove_all(dir);
    EXPECT_EQ(r.status, 1) << out;
    EXPECT_NE(out.find("step \"run SELF2\": the prompt did not come back within 20 s of virtual time"),
              std::string::npos)
        << out;
}

// Ctrl-C or Ctrl-Break in a running batch file: DOS asks, Y ends the batch
// file, N goes on with its next line; a program that Ctrl-C ended asks the
// same.
TEST(ShellBatch, CtrlCAndCtrlBreakAskWhetherToTerminateTheBatchJob) {
    for (const char* key : {"Ctrl+C", "Ctrl+Break"}) {
        SCOPED_TRACE(key);
        emu::TestPC pc;
        pc.write_file("SELF2.BAT", "@SELF2\r\n");
        ASSERT_TRUE(pc.boot()) << pc.fault_report();
        const std::uint64_t prompts = pc.prompts();
        pc.type("SELF2");
        pc.press("Enter", 200);
        pc.press(key, 100);
        ASSERT_TRUE(pc.wait_for_text("Terminate batch job (Y/N)? ", -1, 1000)) << pc.screen_text();
        pc.press("X", 100);
        EXPECT_FALSE(pc.at_prompt_since(prompts));
        pc.press("N", 200);
        EXPECT_FALSE(pc.at_prompt_since(prompts)) << pc.screen_text();  // on with the next line
        const std::size_t asked = pc.transcript().size();
        pc.press(key, 100);
        ASSERT_TRUE(
            pc.run_until([&] { return pc.transcript().find("(Y/N)? ", asked) != std::string::npos; }, 1000));
        pc.press("Shift+Y", 0);
        ASSERT_TRUE(pc.run_until([&] { return pc.at_prompt_since(prompts); }, 1000)) << pc.screen_text();
        const std::string out = pc.transcript();
        EXPECT_NE(out.find("^C\r\nTerminate batch job (Y/N)? N\r\n"), std::string::npos) << out;
        EXPECT_NE(out.find("^C\r\nTerminate batch job (Y/N)? Y\r\n"), std::string::npos) << out;
    }
}

TEST(ShellBatch, AProgramEndedByCtrlCAsksWhetherToTerminateTheBatchJob) {
    for (const char* answer : {"N", "Y"}) {
        SCOPED_TRACE(answer);
        emu::TestPC pc;
        // W.COM: a key through function 01h (which Ctrl-C breaks), then exit.
        pc.write_file("W.COM", std::string("\xB4\x01\xCD\x21\xB8\x00\x4C\xCD\x21", 9));
        pc.write_file("B.BAT", "@W\r\n@echo after\r\n");
        ASSERT_TRUE(pc.boot()) << pc.fault_report();
        const std::uint64_t prompts = pc.prompts();
        const std::size_t from = pc.transcript().size();
        pc.type("B");
        pc.press("Enter", 200);
        pc.press("Ctrl+C", 100);
        ASSERT_TRUE(pc.wait_for_text("Terminate batch job (Y/N)? ", -1, 1000)) << pc.screen_text();
        pc.press(answer, 0);
        ASSERT_TRUE(pc.run_until([&] { return pc.at_prompt_since(prompts); }, 2000)) << pc.screen_text();
        const std::string out = pc.transcript().substr(from);
        EXPECT_EQ(out.find("after\r\n") != std::string::npos, std::string(answer) == "N") << out;
    }
}

// A start-up file as long as TAM-SET edits (65,532 bytes) of short lines:
// the boot runs it to its end.
TEST(ShellBatch, ALongStartUpFileRunsToItsEndAtBoot) {
    emu::TestPC pc;
    std::string text = "@ECHO OFF\r\n";
    const std::string last = "ECHO start-up done\r\n";
    while (text.size() + 5 + last.size() <= 65532) text += "REM\r\n";
    text += last;
    text.resize(65532, ' ');
    pc.write_file("AUTOEXEC.BAT", text);
    ASSERT_TRUE(pc.boot()) << pc.boot_report() << pc.fault_report();
    EXPECT_NE(pc.transcript().find("start-up done\r\n"), std::string::npos);
}

std::string tam_emu(const std::string& args) {
    const emutest::TamEmuResult r = emutest::run_tam_emu(args);
    return r.out + "\nstatus " + std::to_string(r.status);
}

// A start-up file that never ends: the boot says on which line it stopped,
// and --no-autoexec starts without it.
TEST(ShellBatch, AStartUpFileThatNeverEndsIsNamedWithItsLineAndCanBeLeftOut) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("emu_shell_autoexec_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // W.COM waits for a key.
    std::ofstream(dir / "W.COM", std::ios::binary) << std::string("\xB4\x08\xCD\x21\xB8\x00\x4C\xCD\x21", 9);
    std::ofstream(dir / "AUTOEXEC.BAT", std::ios::binary) << "@ECHO OFF\r\nECHO first\r\nW\r\nECHO last\r\n";
    const std::string drive = " --drive-c " + dir.string();
    std::string out = tam_emu(drive + " --screen");
    EXPECT_NE(
        out.find(
            "tam-emu: the machine did not reach the prompt: C:\\AUTOEXEC.BAT was on its line 3 (\"W\")\n"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("status 1"), std::string::npos) << out;
    out = tam_emu(drive + " --no-autoexec --screen");
    EXPECT_NE(out.find("status 0"), std::string::npos) << out;
    EXPECT_EQ(out.find("first"), std::string::npos) << out;
    fs::remove_all(dir);
}

// A batch file far larger than memory: only the line at hand is read.
TEST(ShellBatch, AHugeBatchFileIsReadALineAtATime) {
    emu::TestPC pc;
    constexpr std::uint64_t kGap = 256ull << 20;  // a 256 MiB line of NULs, as a sparse file
    {
        std::ofstream f(pc.drive_c() / "HUGE.BAT", std::ios::binary);
        f << "@echo first\r\n";
        f.seekp(std::streamoff(kGap));
        f << "\r\n@echo last\r\n";
    }
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    long before = peak_kib();
    std::string out = output_of(pc, "HUGE");
    EXPECT_NE(out.find("first\r\n"), std::string::npos) << out.substr(0, 200);
    EXPECT_NE(out.find("last\r\n"), std::string::npos) << out.substr(0, 200);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(peak_kib() - before, 64 * 1024);
#else
    // AddressSanitizer keeps freed memory aside (256 MiB of it) to catch a
    // use after free, so the peak there tells nothing of the batch file.
    (void)before;
#endif
}

}  // namespace
