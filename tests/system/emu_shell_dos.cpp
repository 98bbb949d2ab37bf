// The command interpreter's disk work goes through DOS as a program's
// does: a device error while a batch file runs comes to the critical-error
// prompt, and a resident program watching INT 21h sees the batch file's
// reads, the PATH search and DIR's search.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "emu/dos/dos.h"
#include "emu/testpc.h"

namespace {

// W.COM: waits for a key (function 08h), then ends.
const std::string kWaitForKey("\xB4\x08\xCD\x21\xB8\x00\x4C\xCD\x21", 9);

bool program_waits(const emu::TestPC& pc, const std::string& name) {
    for (const auto& p : pc.programs())
        if (p.name == name && p.running) return true;
    return false;
}

struct FaultCase {
    const char* what;
    int major, minor;
    const char* question;  // the choices the prompt offers
    const char* answer;    // the key pressed at each question (echoed as typed)
    bool ready_again;      // the drive is ready before the first answer
    bool goes_on;          // the rest of the batch file runs
};

// The drive stops being ready while a batch file's program runs; the next
// line's read meets it and the user answers, as on a PC.
TEST(ShellDos, ADriveFaultWhileABatchFileRunsComesToTheCriticalErrorPrompt) {
    const FaultCase cases[] = {
        {"retry once the drive is ready", 6, 22, "Abort, Retry, Ignore, Fail?", "r", true, true},
        {"fail ends the batch file", 6, 22, "Abort, Retry, Ignore, Fail?", "f", false, false},
        {"abort ends the batch file", 6, 22, "Abort, Retry, Ignore, Fail?", "a", false, false},
        {"DOS 2.11 offers ignore, and the reads go on", 2, 11, "Abort, Retry, Ignore?", "i", false, true},
        {"DOS 2.11 abort ends the batch file", 2, 11, "Abort, Retry, Ignore?", "a", false, false},
    };
    for (const FaultCase& k : cases) {
        SCOPED_TRACE(k.what);
        emu::MachineOptions o;
        o.dos.major = k.major;
        o.dos.minor = k.minor;
        emu::TestPC pc(o);
        pc.write_file("W.COM", kWaitForKey);
        pc.write_file("B.BAT", "@ECHO one\r\n@W\r\n@ECHO two\r\n@ECHO three\r\n");
        ASSERT_TRUE(pc.boot()) << pc.fault_report();
        auto* dos = emu::dos::find_dos(pc.machine());
        const std::uint64_t prompts = pc.prompts();
        const std::size_t from = pc.transcript().size();
        pc.type("B");
        pc.press("Enter");
        ASSERT_TRUE(pc.run_until([&] { return program_waits(pc, "W.COM"); })) << pc.screen_text();
        dos->set_not_ready(true);
        pc.press("Space");
        const std::string asked = std::string("Not ready error reading drive C\r\n") + k.question;
        // Every call that meets the drive asks (an ignored error lets the
        // next one ask again) until the batch file ends.
        int questions = 0;
        std::size_t seen = from;
        while (!pc.at_prompt_since(prompts)) {
            ASSERT_TRUE(pc.run_until([&] {
                return pc.at_prompt_since(prompts) || pc.transcript().find(asked, seen) != std::string::npos;
            })) << pc.screen_text();
            if (pc.at_prompt_since(prompts)) break;
            seen = pc.transcript().find(asked, seen) + asked.size();
            ASSERT_LT(++questions, 20) << pc.transcript().substr(from);
            if (k.ready_again) dos->set_not_ready(false);
            pc.press(k.answer);
        }
        dos->set_not_ready(false);
        const std::string out = pc.transcript().substr(from);
        EXPECT_GE(questions, 1) << out;
        EXPECT_NE(out.find(asked + k.answer + "\r\n"), std::string::npos) << out;
        EXPECT_NE(out.find("one\r\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("two\r\n") != std::string::npos, k.goes_on) << out;
        EXPECT_EQ(out.find("three\r\n") != std::string::npos, k.goes_on) << out;
        EXPECT_EQ(out.find("Batch file missing"), std::string::npos) << out;
        EXPECT_FALSE(pc.machine().faulted()) << pc.fault_report();
        // The drive is ready again: batch files run as before.
        pc.write_file("C.BAT", "@ECHO again\r\n");
        const std::size_t later = pc.transcript().size();
        ASSERT_TRUE(pc.run("C")) << pc.fault_report();
        EXPECT_NE(pc.transcript().find("again\r\n", later), std::string::npos);
    }
}

// A fault the options schedule (tam-emu's --fault): the batch file's
// redirected ECHO meets it, and so does the read of the next line.
TEST(ShellDos, AScheduledFaultReachesTheBatchFilesNextRead) {
    emu::MachineOptions o;
    o.dos.faults_at.push_back({emu::DriveFaultAt::Kind::NotReady, 1});
    emu::TestPC pc(o);
    pc.write_file("B.BAT", "@ECHO one > F.TXT\r\n@ECHO two\r\n");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    const std::uint64_t prompts = pc.prompts();
    const std::size_t from = pc.transcript().size();
    pc.type("B");
    pc.press("Enter");
    const std::string writing = "Not ready error writing drive C\r\nAbort, Retry, Ignore, Fail?";
    const std::string reading = "Not ready error reading drive C\r\nAbort, Retry, Ignore, Fail?";
    ASSERT_TRUE(pc.run_until([&] { return pc.transcript().find(writing, from) != std::string::npos; }))
        << pc.screen_text();
    pc.press("f");
    ASSERT_TRUE(pc.run_until([&] { return pc.transcript().find(reading, from) != std::string::npos; }))
        << pc.screen_text();
    pc.press("a");
    ASSERT_TRUE(pc.run_until([&] { return pc.at_prompt_since(prompts); })) << pc.screen_text();
    const std::string out = pc.transcript().substr(from);
    EXPECT_NE(out.find(writing + "f\r\nFile creation error\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find(reading + "a\r\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("two"), std::string::npos) << out;
    EXPECT_FALSE(pc.read_file("F.TXT"));
}

// The shell asks DOS only what DOS 2.0 already answers: on every version
// the start-up file, PATH, a batch file in a folder, DIR and redirection
// work alike.
TEST(ShellDos, TheShellsFileWorkRunsOnEveryDosVersion) {
    const std::pair<int, int> versions[] = {{2, 11}, {3, 0}, {3, 30}, {5, 0}, {6, 22}};
    for (const auto& [major, minor] : versions) {
        SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor));
        emu::MachineOptions o;
        o.dos.major = major;
        o.dos.minor = minor;
        emu::TestPC pc(o);
        pc.write_file("AUTOEXEC.BAT", "@SET PATH=C:\\TOOLS\r\n@ECHO started\r\n");
        std::filesystem::create_directories(pc.drive_c() / "TOOLS");
        pc.write_file("TOOLS\\GREET.BAT",
                      "@ECHO greet %0 %1\r\n@DIR \\TOOLS > LIST.TXT\r\n@TYPE LIST.TXT\r\n");
        ASSERT_TRUE(pc.boot()) << pc.fault_report();
        EXPECT_NE(pc.transcript().find("started\r\n"), std::string::npos) << pc.transcript();
        const std::size_t from = pc.transcript().size();
        ASSERT_TRUE(pc.run("GREET you")) << pc.fault_report();
        const std::string out = pc.transcript().substr(from);
        EXPECT_NE(out.find("greet C:\\TOOLS\\GREET.BAT you\r\n"), std::string::npos) << out;
        EXPECT_NE(out.find(" Directory of C:\\TOOLS\r\n"), std::string::npos) << out;
        EXPECT_NE(out.find("GREET    BAT"), std::string::npos) << out;
        EXPECT_EQ(out.find("Bad command"), std::string::npos) << out;
    }
}

template <class T>
T watched(const emu::TestPC& pc, const char* name) {
    return pc.variable<T>("EMUWATCH", name);
}
std::string watched_name(const emu::TestPC& pc, const char* name) {
    const auto text = pc.variable<std::array<char, 80>>("EMUWATCH", name);
    return std::string(text.data());
}

// EMUWATCH, made resident by the start-up file, sees the shell open that
// file again for its next line, each line of a batch file read by handle,
// the PATH search and DIR's directory search.
TEST(ShellDos, AResidentProgramOnInt21hSeesTheShellsFileWork) {
    emu::TestPC pc;
    pc.copy_program("EMUWATCH.COM");
    pc.write_file("AUTOEXEC.BAT", "@EMUWATCH\r\n@ECHO started\r\n");
    pc.write_file("B.BAT", "@ECHO one\r\n@ECHO two\r\n@ECHO three\r\n");
    std::filesystem::create_directories(pc.drive_c() / "TOOLS");
    pc.write_file("TOOLS\\GREET.BAT", "@ECHO greet\r\n");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    ASSERT_NE(pc.transcript().find("EMUWATCH resident\r\nstarted\r\n"), std::string::npos) << pc.transcript();
    EXPECT_EQ(watched_name(pc, "watch_opened"), "C:\\AUTOEXEC.BAT");
    // The second line and the end: one open each.
    EXPECT_EQ(watched<std::uint16_t>(pc, "watch_opens"), 2);

    const auto opens = watched<std::uint16_t>(pc, "watch_opens");
    const auto reads = watched<std::uint16_t>(pc, "watch_reads");
    ASSERT_TRUE(pc.run("B")) << pc.fault_report();
    EXPECT_NE(pc.transcript().find("one\r\ntwo\r\nthree\r\n"), std::string::npos);
    EXPECT_EQ(watched_name(pc, "watch_found"), "B.BAT");
    EXPECT_EQ(watched_name(pc, "watch_opened"), "C:\\B.BAT");
    EXPECT_EQ(watched<std::uint16_t>(pc, "watch_opens"), opens + 4);  // three lines and the end
    EXPECT_GE(watched<std::uint16_t>(pc, "watch_reads"), reads + 4);

    ASSERT_TRUE(pc.run("SET PATH=C:\\NONE;C:\\TOOLS")) << pc.fault_report();
    const auto finds = watched<std::uint16_t>(pc, "watch_finds");
    ASSERT_TRUE(pc.run("GREET")) << pc.fault_report();
    EXPECT_NE(pc.transcript().find("greet\r\n"), std::string::npos);
    EXPECT_EQ(watched_name(pc, "watch_found"), "C:\\TOOLS\\GREET.BAT");
    // .COM, .EXE and .BAT here, in C:\NONE and in C:\TOOLS until found.
    EXPECT_EQ(watched<std::uint16_t>(pc, "watch_finds"), finds + 9);
    EXPECT_EQ(watched_name(pc, "watch_opened"), "C:\\TOOLS\\GREET.BAT");

    ASSERT_TRUE(pc.run("DIR TOOLS")) << pc.fault_report();
    EXPECT_EQ(watched_name(pc, "watch_found"), "TOOLS\\*.*");
}

}  // namespace
