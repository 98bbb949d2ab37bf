// Drive C: under load and in trouble: a slow disk, a full disk, and device
// errors that go through the program's own critical-error handler.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>

#include "emu/bios/keyboard_bios.h"
#include "emu/dos/dos.h"
#include "emu/testpc.h"

namespace {

TEST(DosDisk, ASlowDiskCallKeepsDosBusyWhileTimeAndKeysGoOn) {
    emu::MachineOptions o;
    o.disk.delay = 300 * emu::kMillisecond;
    emu::TestPC pc(o);
    pc.copy_program("EMUDISK.COM");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    auto* dos = emu::dos::find_dos(pc.machine());
    std::uint64_t prompts = pc.prompts();
    pc.type("EMUDISK");
    pc.press("Enter", 0);
    ASSERT_TRUE(pc.run_until([&] {
        return pc.program_segment("EMUDISK") && pc.variable<std::uint16_t>("EMUDISK", "disk_busy") == 1;
    })) << pc.fault_report();
    // Inside the file call, inside the disk BIOS: DOS is busy, the clock
    // ticks, the keyboard still takes keys.
    EXPECT_EQ(dos->indos(), 1);
    pc.press("a", 100);
    EXPECT_EQ(pc.variable<std::uint16_t>("EMUDISK", "disk_busy"), 1);
    auto key = pc.machine().bios_keyboard().peek();
    ASSERT_TRUE(key);
    EXPECT_EQ(*key & 0xFF, 'a');
    ASSERT_TRUE(pc.run_until([&] { return pc.at_prompt_since(prompts); }, 10000)) << pc.fault_report();
    std::string out = pc.transcript();
    std::size_t at = out.find("\r\nwritten, ");
    ASSERT_NE(at, std::string::npos) << out;
    int calls = 0, ticks = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "\r\nwritten, %d disk calls, %d ticks", &calls, &ticks), 2)
        << out;
    EXPECT_GT(ticks, 0);  // the clock went on while the disk was busy
    EXPECT_EQ(pc.read_file("DISK.TXT"), std::string("written through a slow disk\r\n"));
    EXPECT_EQ(pc.exit_status("EMUDISK"), 0);
}

TEST(DosDisk, AFullDiskTakesWhatFitsAndSaysSoByTheCount) {
    emu::TestPC pc;
    pc.copy_program("EMUDISK.COM");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    emu::dos::find_dos(pc.machine())->set_disk_full_after(10);
    ASSERT_TRUE(pc.run("EMUDISK")) << pc.fault_report();
    EXPECT_NE(pc.transcript().find("not written"), std::string::npos) << pc.transcript();
    EXPECT_EQ(pc.read_file("DISK.TXT"), std::string("written th"));
    EXPECT_EQ(pc.exit_status("EMUDISK"), 1);
}

// EMUCRIT waits for a key, then creates a file; its handler waits for a
// key too. The test switches the fault on, looks at the machine while the
// handler waits, and answers like a user.
struct CritCase {
    const char* name;
    int major, minor;
    bool not_ready;       // else write-protected
    const char* answer;   // the key pressed in the handler, each time it is asked
    bool clear_fault;     // the fault goes away before the first answer
    std::uint16_t flags;  // AH as the handler got it
    const char* result;   // what the program printed at the end ("": it was ended)
};

void PrintTo(const CritCase& c, std::ostream* os) { *os << c.name; }

class CriticalErrorTest : public ::testing::TestWithParam<CritCase> {};

TEST_P(CriticalErrorTest, TheProgramsHandlerRunsAndItsAnswerCounts) {
    const CritCase& k = GetParam();
    emu::MachineOptions o;
    o.dos.major = k.major;
    o.dos.minor = k.minor;
    emu::TestPC pc(o);
    pc.copy_program("EMUCRIT.COM");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    auto* dos = emu::dos::find_dos(pc.machine());
    std::uint64_t prompts = pc.prompts();
    pc.type("EMUCRIT");
    pc.press("Enter");
    ASSERT_TRUE(pc.wait_for_text("Press a key to create")) << pc.fault_report();
    if (k.not_ready)
        dos->set_not_ready(true);
    else
        dos->set_write_protected(true);
    pc.press("Space");
    ASSERT_TRUE(pc.run_until([&] { return pc.variable<std::uint16_t>("EMUCRIT", "crit_calls") == 1; }))
        << pc.fault_report();
    pc.wait_ms(50);
    // While the handler runs: the critical-error byte is set where a
    // resident program looks for it on this version, and DOS is not busy.
    EXPECT_EQ(dos->critical_error_flag(), 1);
    EXPECT_EQ(pc.variable<std::uint16_t>("EMUCRIT", "crit_flag_seen"), 1);
    EXPECT_EQ(pc.variable<std::uint16_t>("EMUCRIT", "crit_indos_seen"), 0);
    EXPECT_EQ(pc.variable<std::uint16_t>("EMUCRIT", "crit_ax"), (k.flags << 8) | 0x02);  // drive C:
    EXPECT_EQ(pc.variable<std::uint16_t>("EMUCRIT", "crit_di"), k.not_ready ? 0x02 : 0x00);
    if (k.clear_fault) {
        dos->set_not_ready(false);
        dos->set_write_protected(false);
    }
    // Answer each question until the program is done.
    for (int asked = 1; !pc.at_prompt_since(prompts) && asked < 10;) {
        pc.press(k.answer);
        pc.run_until([&] {
            // The program's variables are there only while it runs.
            return pc.at_prompt_since(prompts) ||
                   (pc.program_segment("EMUCRIT") &&
                    pc.variable<std::uint16_t>("EMUCRIT", "crit_calls") > asked);
        });
        if (!pc.at_prompt_since(prompts)) ++asked;
    }
    ASSERT_TRUE(pc.at_prompt_since(prompts)) << pc.fault_report() << pc.transcript();
    EXPECT_EQ(dos->critical_error_flag(), 0);
    std::string out = pc.transcript();
    if (*k.result) {
        EXPECT_NE(out.find(k.result), std::string::npos) << out;
    } else {
        EXPECT_EQ(out.find("create failed"), std::string::npos) << out;
        EXPECT_EQ(out.find("created"), std::string::npos) << out;
        ASSERT_FALSE(dos->exits().empty());
        EXPECT_EQ(dos->exits().back().kind, emu::dos::ExitKind::CriticalError);
    }
    EXPECT_EQ(pc.read_file("CRIT.TXT").has_value(), std::string(k.result).rfind("created", 0) == 0);
}

constexpr std::uint16_t kWriteInDirectory = 0x05;  // write, directory area
constexpr std::uint16_t kAllAnswers = 0x38;        // fail, retry, ignore allowed

INSTANTIATE_TEST_SUITE_P(
    Answers, CriticalErrorTest,
    ::testing::Values(
        CritCase{"retry_622", 6, 22, false, "r", true, kAllAnswers | kWriteInDirectory,
                 "created, 1 handler calls"},
        CritCase{"fail_622", 6, 22, false, "f", false, kAllAnswers | kWriteInDirectory,
                 "create failed, error 0053, 1 handler calls"},
        CritCase{"notready_330", 3, 30, true, "f", false, kAllAnswers | kWriteInDirectory,
                 "create failed, error 0053, 1 handler calls"},
        CritCase{"retry_30", 3, 0, false, "r", true, kWriteInDirectory, "created, 1 handler calls"},
        // DOS 3.0 has no "fail" yet: the answer ends the program.
        CritCase{"fail_30", 3, 0, false, "f", false, kWriteInDirectory, ""},
        CritCase{"retry_211", 2, 11, true, "r", true, kWriteInDirectory, "created, 1 handler calls"},
        // Ignored, the file is made as if the disk had taken it; the close
        // writes the directory again and asks again.
        CritCase{"ignore_211", 2, 11, false, "i", false, kWriteInDirectory, "created, 2 handler calls"},
        CritCase{"abort_211", 2, 11, false, "a", false, kWriteInDirectory, ""}),
    [](const ::testing::TestParamInfo<CritCase>& i) { return std::string(i.param.name); });

TEST(DosDisk, RetryAsksAgainWhileTheFaultStays) {
    emu::TestPC pc;
    pc.copy_program("EMUCRIT.COM");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    auto* dos = emu::dos::find_dos(pc.machine());
    std::uint64_t prompts = pc.prompts();
    pc.type("EMUCRIT");
    pc.press("Enter");
    ASSERT_TRUE(pc.wait_for_text("Press a key to create")) << pc.fault_report();
    dos->set_write_protected(true);
    pc.press("Space");
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(pc.run_until([&] { return pc.variable<std::uint16_t>("EMUCRIT", "crit_calls") == n; }))
            << pc.fault_report();
        pc.press(n < 3 ? "r" : "f");
    }
    ASSERT_TRUE(pc.run_until([&] { return pc.at_prompt_since(prompts); })) << pc.fault_report();
    EXPECT_NE(pc.transcript().find("create failed, error 0053, 3 handler calls"), std::string::npos);
}

// A fault the options schedule (tam-emu's --fault) comes at the Nth DOS
// call that writes to the drive, takes the same way through the program's
// handler as one a test switches on, and stays, across a restart too. A
// retry is the same call.
TEST(DosDisk, AScheduledFaultComesAtItsWriteCallAndStays) {
    emu::MachineOptions o;
    o.dos.faults_at.push_back({emu::DriveFaultAt::Kind::WriteProtect, 2});
    emu::TestPC pc(o);
    pc.copy_program("EMUCRIT.COM");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    auto* dos = emu::dos::find_dos(pc.machine());
    // Answers each question of one run of EMUCRIT with the keys given.
    const auto run_crit = [&](std::initializer_list<const char*> answers) {
        std::uint64_t prompts = pc.prompts();
        pc.type("EMUCRIT");
        pc.press("Enter");
        ASSERT_TRUE(pc.wait_for_text("Press a key to create")) << pc.fault_report();
        pc.press("Space");
        int n = 0;
        for (const char* answer : answers) {
            ++n;
            ASSERT_TRUE(pc.run_until([&] {
                return pc.variable<std::uint16_t>("EMUCRIT", "crit_calls") == n;
            })) << pc.fault_report()
                << pc.transcript();
            EXPECT_EQ(pc.variable<std::uint16_t>("EMUCRIT", "crit_di"), 0x00) << "write-protected";
            pc.press(answer);
        }
        ASSERT_TRUE(pc.run_until([&] { return pc.at_prompt_since(prompts); })) << pc.fault_report();
    };
    // The create is call 1; the close, call 2, meets the fault, on retry
    // too.
    run_crit({"r", "f"});
    EXPECT_NE(pc.transcript().find("created, 2 handler calls"), std::string::npos) << pc.transcript();
    EXPECT_EQ(dos->write_calls(), 2u);
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    run_crit({"f"});
    EXPECT_NE(pc.transcript().find("create failed, error 0053, 1 handler calls"), std::string::npos)
        << pc.transcript();
    EXPECT_EQ(dos->write_calls(), 3u);
}

TEST(DosDisk, WithoutAHandlerOfItsOwnAProgramGetsTheShellsQuestion) {
    struct Case {
        int major, minor;
        const char* question;
    } cases[] = {
        {6, 22, "Write protect error writing drive C\r\nAbort, Retry, Ignore, Fail?"},
        {3, 0, "Write protect error writing drive C\r\nAbort, Retry, Ignore?"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.question);
        emu::MachineOptions o;
        o.dos.major = k.major;
        o.dos.minor = k.minor;
        o.disk.delay = 200 * emu::kMillisecond;  // time to switch the fault on
        emu::TestPC pc(o);
        pc.copy_program("EMUDISK.COM");
        ASSERT_TRUE(pc.boot()) << pc.fault_report();
        auto* dos = emu::dos::find_dos(pc.machine());
        std::uint64_t prompts = pc.prompts();
        pc.type("EMUDISK");
        pc.press("Enter");
        // Loaded first, then the drive goes write-protected during its
        // first disk call.
        ASSERT_TRUE(pc.run_until([&] { return pc.program_segment("EMUDISK").has_value(); }))
            << pc.fault_report();
        dos->set_write_protected(true);
        ASSERT_TRUE(pc.wait_for_text("Abort, Retry")) << pc.fault_report() << pc.transcript();
        EXPECT_NE(pc.transcript().find(k.question), std::string::npos) << pc.transcript();
        pc.press("x");  // not an answer: asked on
        pc.press("a");
        ASSERT_TRUE(pc.run_until([&] { return pc.at_prompt_since(prompts); })) << pc.fault_report();
        ASSERT_FALSE(dos->exits().empty());
        EXPECT_EQ(dos->exits().back().kind, emu::dos::ExitKind::CriticalError);
        EXPECT_EQ(pc.transcript().find("written,"), std::string::npos);
    }
}

}  // namespace
