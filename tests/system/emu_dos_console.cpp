// Console input: a program waiting for a key inside DOS, with the idle
// interrupt going on meanwhile, and the prompt waiting the same way.
#include <gtest/gtest.h>

#include <string>

#include "emu/dos/dos.h"
#include "emu/testpc.h"
#include "emu_machine_asm.h"

namespace {

using namespace emutest;  // registers

// A program that prints for long: the transcript keeps what it last wrote,
// never all of it.
TEST(DosConsole, TheTranscriptKeepsTheLastBytesWritten) {
    emu::MachineOptions o;
    // A limit far below the 20000 characters the program prints, so the transcript has to drop
    // text several times over.
    o.dos.transcript_bytes = 4096;
    emu::TestPC pc(o);
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    Asm a(0x100);
    // AX is loaded anew on each pass because the DOS call may change AL, while DX keeps the
    // character. LOOP counts CX down from 20000.
    a.mov(CX, 20000).mov(DX, 'x').label("out").mov(AX, 0x0200).int_(0x21).loop("out");
    // The end marker is printed with AH still 02h from the first call; only DX changes between the
    // letters.
    a.mov(DX, 'E').mov(AX, 0x0200).int_(0x21).mov(DX, 'N').int_(0x21).mov(DX, 'D').int_(0x21);
    a.mov(AX, 0x4C00).int_(0x21);
    pc.write_file("T.COM", std::string(a.bytes().begin(), a.bytes().end()));
    ASSERT_TRUE(pc.run("T", 60000)) << pc.fault_report();
    const std::string& t = pc.transcript();
    EXPECT_GE(t.size(), 4096u);
    // The transcript may grow past its limit before it is cut, but must stay below twice the
    // limit.
    EXPECT_LT(t.size(), 8192u);
    const std::size_t end = t.find("xxxxEND");
    ASSERT_NE(end, std::string::npos);
    // The match starts four characters before the E, so end + 4 is the E itself. If that is the
    // first character other than x, the boot text and the command line have been dropped from the
    // front.
    EXPECT_EQ(t.find_first_not_of('x'), end + 4);  // the oldest bytes went first
}

TEST(DosConsole, AProgramWaitingForAKeyIsInsideDosAndDosCallsTheIdleInterrupt) {
    emu::TestPC pc;
    pc.copy_program("EMUWAIT.COM");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    auto* dos = emu::dos::find_dos(pc.machine());
    // The count is taken before the command is typed, so at_prompt_since answers only for a prompt
    // that appears after the program has run.
    std::uint64_t prompts = pc.prompts();
    pc.type("EMUWAIT");
    pc.press("Enter");
    ASSERT_TRUE(pc.wait_for_text("Press a key:")) << pc.fault_report();
    pc.wait_ms(200);
    EXPECT_FALSE(pc.at_prompt_since(prompts));
    // The flag is 1 while the program sits in its read: DOS is busy, though the machine is only
    // waiting for a key.
    EXPECT_EQ(dos->indos(), 1);
    EXPECT_EQ(dos->critical_error_flag(), 0);
    auto calls = pc.variable<std::uint16_t>("EMUWAIT", "wait_idle_calls");
    EXPECT_GT(calls, 0);
    pc.wait_ms(200);
    // A second look after another 200 ms shows that the idle calls go on for as long as the read
    // waits, and were not a single burst at its start.
    EXPECT_GT(pc.variable<std::uint16_t>("EMUWAIT", "wait_idle_calls"), calls);
    pc.press("x");
    ASSERT_TRUE(pc.run_until([&] { return pc.at_prompt_since(prompts); })) << pc.fault_report();
    EXPECT_NE(pc.transcript().find("Press a key: x\r\nkey x after "), std::string::npos) << pc.transcript();
    EXPECT_NE(pc.transcript().find("idle calls, InDOS 1 to 1"), std::string::npos) << pc.transcript();
    EXPECT_EQ(pc.exit_status("EMUWAIT"), 0);
    EXPECT_EQ(dos->indos(), 1);  // the prompt waits in DOS's buffered input
}

TEST(DosConsole, TheLineEditorTakesBackspaceAndEscape) {
    emu::TestPC pc;
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    // Searches start from this point, so text from the boot cannot satisfy them.
    std::size_t from = pc.transcript().size();
    pc.type("echo abX");
    pc.press("Backspace");
    pc.type("c");
    // The empty command adds only the Enter that ends the line typed above. Backspace took the X
    // away, so echo prints abc.
    ASSERT_TRUE(pc.run("")) << pc.fault_report();
    EXPECT_NE(pc.transcript().find("abc\r\n", from), std::string::npos) << pc.transcript().substr(from);
    from = pc.transcript().size();
    pc.type("echo wrong");
    // Escape gives up the line: DOS shows a backslash, moves to a new line and starts the input
    // afresh, so only the next command is carried out.
    pc.press("Esc");
    ASSERT_TRUE(pc.run("echo right")) << pc.fault_report();
    std::string out = pc.transcript().substr(from);
    EXPECT_NE(out.find("\\\r\n"), std::string::npos) << out;
    // The line break in front separates echo's output from the typed command, where the word
    // follows "echo " instead.
    EXPECT_NE(out.find("\r\nright\r\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("\r\nwrong\r\n"), std::string::npos) << out;
}

TEST(DosConsole, CtrlCAndCtrlBreakEndAProgramWaitingForInput) {
    for (const char* key : {"Ctrl+C", "Ctrl+Break"}) {
        SCOPED_TRACE(key);
        // Each key gets a fresh machine, so the exit list and the transcript hold nothing from the
        // other one.
        emu::TestPC pc;
        pc.copy_program("EMUWAIT.COM");
        ASSERT_TRUE(pc.boot()) << pc.fault_report();
        auto* dos = emu::dos::find_dos(pc.machine());
        std::uint64_t prompts = pc.prompts();
        pc.type("EMUWAIT");
        pc.press("Enter");
        ASSERT_TRUE(pc.wait_for_text("Press a key:")) << pc.fault_report();
        pc.press(key);
        ASSERT_TRUE(pc.run_until([&] { return pc.at_prompt_since(prompts); })) << pc.fault_report();
        EXPECT_NE(pc.transcript().find("Press a key: ^C\r\n"), std::string::npos) << pc.transcript();
        // The program's closing report is absent, which shows it was ended inside the read and
        // never continued.
        EXPECT_EQ(pc.transcript().find("idle calls"), std::string::npos);
        ASSERT_FALSE(dos->exits().empty());
        EXPECT_EQ(dos->exits().back().name, "EMUWAIT.COM");
        EXPECT_EQ(dos->exits().back().kind, emu::dos::ExitKind::CtrlC);
        // The idle hook it had set is still in the vector table: a program
        // ended this way does not get to clean up. DOS puts back only what
        // the PSP keeps (INT 22h, 23h, 24h).
        EXPECT_EQ(pc.vector(0x23).seg, pc.word(pc.vector(0x2E).seg, 0x10));
    }
}

TEST(DosConsole, AProgramsOwnCtrlCHandlerLetsTheReadGoOn) {
    emu::TestPC pc;
    pc.copy_program("EMUWAIT.COM");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    std::uint64_t prompts = pc.prompts();
    // With /B the program handles INT 23h itself, so Ctrl+C reaches its handler and does not end
    // it.
    pc.type("EMUWAIT /B");
    pc.press("Enter");
    ASSERT_TRUE(pc.wait_for_text("Press a key:")) << pc.fault_report();
    pc.press("Ctrl+C");
    // The machine needs time to run the handler before the counter is read.
    pc.wait_ms(100);
    EXPECT_FALSE(pc.at_prompt_since(prompts));
    EXPECT_EQ(pc.variable<std::uint16_t>("EMUWAIT", "wait_breaks"), 1);
    // This key answers the same read that Ctrl+C interrupted. The text below shows ^C, a new line
    // and then y, without the question being printed again.
    pc.press("y");
    ASSERT_TRUE(pc.run_until([&] { return pc.at_prompt_since(prompts); })) << pc.fault_report();
    EXPECT_NE(pc.transcript().find("Press a key: ^C\r\ny\r\nkey y after"), std::string::npos)
        << pc.transcript();
    EXPECT_EQ(pc.exit_status("EMUWAIT"), 0);
}

TEST(DosConsole, CtrlCAtThePromptDropsTheLine) {
    emu::TestPC pc;
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    std::size_t from = pc.transcript().size();
    pc.type("echo never");
    pc.press("Ctrl+C");
    // No Enter is sent for the dropped line. If its text were still in the buffer, this command
    // would be added to it and the output would not be a plain "after".
    ASSERT_TRUE(pc.run("echo after")) << pc.fault_report();
    std::string out = pc.transcript().substr(from);
    EXPECT_NE(out.find("echo never^C\r\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("\r\nnever\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\r\nafter\r\n"), std::string::npos) << out;
}

}  // namespace
