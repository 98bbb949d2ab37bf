// The command interpreter, used the way a person at the prompt uses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "emu/dos/dos.h"
#include "emu/shell/shell.h"
#include "emu/testpc.h"

namespace {

// Drives an emulated PC from its command prompt and checks the transcript, the screen rows or the
// emulated memory afterwards. Most checks go through output_of, which runs one line and returns
// what the transcript gained, so an expected string holds the echoed command, its output, a blank
// line and the next prompt. Options go in at construction, and disk files are written before
// boot(), which must succeed before commands are run. Two of the tests that restart the machine
// wait for the prompt count to rise, since no command is there to wait for.
emu::MachineOptions dos_version(int major, int minor) {
    emu::MachineOptions o;
    o.dos.major = major;
    o.dos.minor = minor;
    return o;
}

// What a command printed: the transcript from the command's echo on.
std::string output_of(emu::TestPC& pc, const std::string& line) {
    // The transcript keeps what the boot and earlier commands printed, so its length is taken
    // before the run and used as the starting point afterwards.
    std::size_t from = pc.transcript().size();
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a string cannot do. After a failed run the caller still gets whatever was printed.
    EXPECT_TRUE(pc.run(line)) << pc.fault_report();
    return pc.transcript().substr(from);
}

TEST(ShellCommands, PromptAndVersionFollowTheDosVersion) {
    struct Case {
        int major, minor;
        const char* prompt;
        const char* ver;
    } cases[] = {
        {2, 11, "C>", "DOS Version 2.11"},
        {3, 30, "C>", "DOS Version 3.30"},
        {6, 22, "C:\\>", "DOS Version 6.22"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ver);
        // The version is fixed at construction, so each case gets a machine of its own.
        emu::TestPC pc(dos_version(c.major, c.minor));
        ASSERT_TRUE(pc.boot()) << pc.fault_report();
        // The prompt is on row 1 because a blank line comes before it. Only its own length is
        // compared, as the row is padded with blanks; "C>" still cannot pass for "C:\>", whose
        // second character differs.
        EXPECT_EQ(pc.row_text(1).substr(0, std::string(c.prompt).size()), c.prompt);
        std::string out = output_of(pc, "ver");
        EXPECT_NE(out.find(c.ver), std::string::npos) << out;
    }
}

TEST(ShellCommands, EchoAndRemPrintWhatTheySay) {
    emu::TestPC pc;
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    // The whole transcript piece is compared, so a stray or lacking line end fails too. It ends
    // right behind the prompt, with no line end after it.
    EXPECT_EQ(output_of(pc, "echo hello there"), "echo hello there\r\nhello there\r\n\r\nC:\\>");
    EXPECT_EQ(output_of(pc, "rem nothing"), "rem nothing\r\n\r\nC:\\>");
    // Without arguments echo reports its state instead of printing an empty line.
    EXPECT_EQ(output_of(pc, "echo"), "echo\r\nECHO is on\r\n\r\nC:\\>");
    EXPECT_EQ(output_of(pc, "nosuchprog"), "nosuchprog\r\nBad command or file name\r\n\r\nC:\\>");
}

TEST(ShellCommands, SetChangesTheMasterEnvironmentInMemory) {
    emu::TestPC pc;
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    ASSERT_TRUE(pc.run("set TAMBREL=A240 I5 D1 T2"));
    auto* sh = pc.machine().find_component<emu::shell::Shell>();
    // Fatal, because sh is dereferenced a few lines on.
    ASSERT_NE(sh, nullptr);
    // The master environment is where INT 2Eh's segment leads: that PSP's
    // environment block, with its memory control block before it.
    std::uint16_t shell_psp = pc.vector(0x2E).seg;
    EXPECT_EQ(shell_psp, sh->psp());
    // The word at offset 2Ch of a PSP is the segment of the program's environment block.
    std::uint16_t env = pc.word(shell_psp, 0x2C);
    std::string block;
    // The memory control block sits one paragraph below the block, hence env - 1, and its word at
    // offset 3 is the size in paragraphs. A size of 10 gives 10 * 16 = 160 bytes to read.
    for (std::uint16_t i = 0; i < pc.word(env - 1, 3) * 16; ++i) block.push_back(char(pc.byte(env, i)));
    // The text has 21 characters; the length of 22 takes in the zero behind it, so the match also
    // shows that the variable ends there in memory.
    EXPECT_NE(block.find(std::string("TAMBREL=A240 I5 D1 T2\0", 22)), std::string::npos);
    std::string listing = output_of(pc, "set");
    EXPECT_NE(listing.find("TAMBREL=A240 I5 D1 T2\r\n"), std::string::npos) << listing;
    // A name with nothing after the equals sign removes the variable, so not even an empty entry
    // may be listed.
    ASSERT_TRUE(pc.run("set TAMBREL="));
    EXPECT_EQ(output_of(pc, "set").find("TAMBREL"), std::string::npos);
}

TEST(ShellCommands, SetRefusesWhatDoesNotFit) {
    emu::MachineOptions o;
    // Each variable below takes 4 + 100 characters and a closing zero, 105 bytes. One fits in 160
    // beside what the shell sets itself; two would need 210.
    o.dos.environment_size = 160;
    emu::TestPC pc(o);
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    std::string big(100, 'X');
    EXPECT_EQ(output_of(pc, "set ONE=" + big).find("Out of environment space"), std::string::npos);
    std::string out = output_of(pc, "set TWO=" + big);
    EXPECT_NE(out.find("Out of environment space"), std::string::npos) << out;
    // The variable that did not fit is not there, the one before still is.
    auto* sh = pc.machine().find_component<emu::shell::Shell>();
    // Kept in a local vector so that both searches below run over one and the same list.
    std::vector<std::string> vars = sh->variables();
    EXPECT_NE(std::find(vars.begin(), vars.end(), "ONE=" + big), vars.end());
    EXPECT_EQ(std::find(vars.begin(), vars.end(), "TWO=" + big), vars.end());
}

TEST(ShellCommands, TypeAndDirShowDriveC) {
    emu::TestPC pc;
    // 1Ah is the DOS end-of-file character: type has to stop there although the file goes on. The
    // hex escape ends before the i, which is no hex digit.
    pc.write_file("NOTE.TXT", "first line\r\nsecond line\r\n\x1Aignored");
    pc.write_file("SUB/INNER.DAT", "x");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    std::string typed = output_of(pc, "type note.txt");
    EXPECT_NE(typed.find("first line\r\nsecond line\r\n"), std::string::npos);
    EXPECT_EQ(typed.find("ignored"), std::string::npos);
    std::string dir = output_of(pc, "dir");
    EXPECT_NE(dir.find("Directory of C:\\"), std::string::npos) << dir;
    // The name is padded to eight columns and followed by a space, so NOTE has five blanks before
    // TXT.
    EXPECT_NE(dir.find("NOTE     TXT"), std::string::npos) << dir;
    // The line end in front ties the match to the start of a listing line.
    std::size_t sub = dir.find("\r\nSUB ");
    ASSERT_NE(sub, std::string::npos) << dir;
    // The marker must come before the end of SUB's own line; sub + 2 steps over the line end
    // already matched. If no marker follows, find gives npos, the largest value, and the
    // comparison fails.
    EXPECT_LT(dir.find("<DIR>", sub), dir.find("\r\n", sub + 2)) << dir;
    EXPECT_NE(output_of(pc, "type nothere.txt").find("File not found"), std::string::npos);
}

// A folder DIR is given by name, with a backslash at its end, as the root
// or as the drive alone is listed whole, under its own name.
TEST(ShellCommands, DirListsAFolderHoweverItIsNamed) {
    emu::TestPC pc;
    pc.write_file("TOP.TXT", "t");
    pc.write_file("SUB/INNER.DAT", "x");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    ASSERT_TRUE(pc.run("cd sub")) << pc.fault_report();
    const struct {
        const char* line;
        const char* directory;
        const char* entry;  // listed
    } cases[] = {
        {"dir", "C:\\SUB", "INNER    DAT"},
        {"dir c:", "C:\\SUB", "INNER    DAT"},
        {"dir \\", "C:\\", "TOP      TXT"},
        {"dir c:\\", "C:\\", "TOP      TXT"},
        {"dir ..", "C:\\", "TOP      TXT"},
        {"dir ..\\", "C:\\", "TOP      TXT"},
        {"dir \\sub", "C:\\SUB", "INNER    DAT"},
        {"dir \\sub\\", "C:\\SUB", "INNER    DAT"},
        {"dir ..\\sub\\*.dat", "C:\\SUB", "INNER    DAT"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line);
        const std::string dir = output_of(pc, k.line);
        EXPECT_NE(dir.find(std::string("Directory of ") + k.directory + "\r\n"), std::string::npos) << dir;
        EXPECT_NE(dir.find(k.entry), std::string::npos) << dir;
        EXPECT_EQ(dir.find("File not found"), std::string::npos) << dir;
    }
}

TEST(ShellCommands, AutoexecRunsAtBootAndAgainAfterAReboot) {
    emu::TestPC pc;
    pc.write_file("AUTOEXEC.BAT", "@echo off\r\nset TAMBREL=A220 I7 D1 T2\r\necho booted %TAMBREL%\r\n");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    EXPECT_NE(pc.transcript().find("booted A220 I7 D1 T2\r\n"), std::string::npos) << pc.transcript();
    auto* sh = pc.machine().find_component<emu::shell::Shell>();
    EXPECT_NE(std::find(sh->variables().begin(), sh->variables().end(), "TAMBREL=A220 I7 D1 T2"),
              sh->variables().end());
    // The first boot printed the same text, so the later search has to start behind it to prove a
    // second run.
    std::size_t before = pc.transcript().size();
    pc.machine().reboot();
    std::uint64_t prompts = pc.prompts();
    // AUTOEXEC.BAT runs before the first prompt of the new boot, so once one more prompt is
    // counted its output is in the transcript.
    ASSERT_TRUE(pc.run_until([&] { return pc.prompts() > prompts; })) << pc.fault_report();
    EXPECT_NE(pc.transcript().find("booted A220 I7 D1 T2", before), std::string::npos);
}

TEST(ShellCommands, CdMovesThePromptAndTheSearchForPrograms) {
    emu::TestPC pc;
    pc.write_file("GAMES/README.TXT", "in games");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    // The prompt shows the directory in capitals, however it was typed.
    EXPECT_EQ(output_of(pc, "cd games"), "cd games\r\n\r\nC:\\GAMES>");
    EXPECT_NE(output_of(pc, "type readme.txt").find("in games"), std::string::npos);
    EXPECT_EQ(output_of(pc, "cd"), "cd\r\nC:\\GAMES\r\n\r\nC:\\GAMES>");
    // A failed cd leaves the current directory alone, as the prompt behind the message shows.
    EXPECT_EQ(output_of(pc, "cd nowhere"), "cd nowhere\r\nInvalid directory\r\n\r\nC:\\GAMES>");
    EXPECT_EQ(output_of(pc, "cd .."), "cd ..\r\n\r\nC:\\>");
    EXPECT_EQ(output_of(pc, "cd .."), "cd ..\r\nInvalid directory\r\n\r\nC:\\>");  // nothing above the root
}

TEST(ShellCommands, ClsClearsTheScreenAndHomesTheCursor) {
    emu::TestPC pc;
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    ASSERT_TRUE(pc.run("echo something"));
    ASSERT_TRUE(pc.run("cls"));
    // Only the new prompt is left, after the blank line the shell puts
    // before every prompt.
    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(pc.row_text(r), r == 1 ? "C:\\>" + std::string(76, ' ') : std::string(80, ' ')) << r;
    // Row 1, column 4: right behind the four characters of the prompt.
    EXPECT_EQ(pc.cursor(), std::make_pair(1, 4));
}

TEST(ShellCommands, MemShowsWhatAResidentProgramKeeps) {
    emu::TestPC pc;
    pc.copy_program("EMUTSR.COM");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    std::string before = output_of(pc, "mem");
    EXPECT_NE(before.find("SHELL.COM\r\n"), std::string::npos) << before;
    EXPECT_NE(before.find("SHELL.COM (environment)\r\n"), std::string::npos) << before;
    // 640 * 1024 = 655360.
    EXPECT_NE(before.find("655360 bytes total conventional memory"), std::string::npos) << before;
    ASSERT_TRUE(pc.run("EMUTSR"));
    std::string after = output_of(pc, "mem");
    EXPECT_NE(after.find("EMUTSR.COM\r\n"), std::string::npos) << after;
    EXPECT_EQ(after.find("EMUTSR.COM (environment)"), std::string::npos) << after;  // given back
    EXPECT_EQ(output_of(pc, "exit"), "exit\r\n\r\nC:\\>");                          // the first shell stays
}

TEST(ShellCommands, AJumpToTheResetEntryRebootsAndRunsAutoexecAgain) {
    emu::TestPC pc;
    pc.write_file("AUTOEXEC.BAT", "@echo off\r\necho started\r\n");
    const unsigned char reboot[] = {0xEA, 0xF0, 0xFF, 0x00, 0xF0};  // JMP FAR F000:FFF0
    // Built with an explicit length because the code contains a zero byte, where a plain C string
    // would end.
    pc.write_file("REBOOT.COM", std::string(reinterpret_cast<const char*>(reboot), sizeof reboot));
    pc.write_file("OLD.TXT", "x");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    // A marker that lives only in memory; its absence later tells a real restart from a mere
    // return to the prompt.
    ASSERT_TRUE(pc.run("set GONE=after the reboot"));
    std::size_t from = pc.transcript().size();
    ASSERT_TRUE(pc.run("REBOOT")) << pc.fault_report();
    EXPECT_NE(pc.transcript().find("started\r\n", from), std::string::npos) << pc.transcript().substr(from);
    // Memory was cleared: the master environment is new, drive C: is as it was.
    EXPECT_EQ(output_of(pc, "set").find("GONE"), std::string::npos);
    EXPECT_TRUE(pc.read_file("OLD.TXT"));
}

}  // namespace

// The programs of the last boot are gone after a restart: none is found
// resident or running.
TEST(ShellCommands, ARestartLeavesNoProgramResidentOrRunning) {
    emu::TestPC pc;
    pc.copy_program("TAM-MIX.COM");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    ASSERT_TRUE(pc.run("TAM-MIX")) << pc.fault_report();
    // Checked before the restart, as otherwise the program's absence afterwards would prove
    // nothing.
    ASSERT_TRUE(pc.program_segment("TAM-MIX"));
    // Counted before the keys are sent, so the prompt of the new boot is the one waited for.
    std::uint64_t prompts = pc.prompts();
    pc.keys("Ctrl+Alt+Del");
    ASSERT_TRUE(pc.run_until([&] { return pc.prompts() > prompts; })) << pc.fault_report();
    EXPECT_FALSE(pc.program_segment("TAM-MIX"));
    for (const auto& p : pc.programs()) {
        EXPECT_FALSE(p.running || p.resident) << p.name;
        EXPECT_TRUE(p.ended_by_restart) << p.name;
    }
}

// The machine has drive C: only; the commands that take a path say so for
// any other, as DOS does.
TEST(ShellCommands, AnotherDriveIsAnInvalidDriveSpecification) {
    emu::TestPC pc;
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    // The samples mix cases and forms: a bare drive, a wildcard, a root path and a file name.
    for (const char* line : {"DIR D:", "dir a:\\*.*", "CD D:\\", "TYPE D:X.TXT"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(output_of(pc, line), std::string(line) + "\r\nInvalid drive specification\r\n\r\nC:\\>");
    }
    // Changing to a drive by its letter gets a shorter message than a command given a path there.
    EXPECT_EQ(output_of(pc, "D:"), "D:\r\nInvalid drive\r\n\r\nC:\\>");
}

// A .COM file of no bytes runs what memory holds from 100h to the end of
// its segment, then wraps to its PSP, whose INT 20h ends it: it never runs
// on through the rest of memory.
TEST(ShellCommands, AnEmptyComFileEndsAtItsPsp) {
    emu::TestPC pc;
    pc.write_file("EMPTY.COM", "");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    EXPECT_TRUE(pc.run("EMPTY", 2000)) << pc.fault_report();
    EXPECT_FALSE(pc.machine().faulted());
    // INT 20h carries no exit code, so the program counts as ended with 0.
    EXPECT_EQ(pc.exit_status("EMPTY"), 0);
    // A further command shows that the shell got control back and still works.
    EXPECT_TRUE(pc.run("VER")) << pc.fault_report();
}
