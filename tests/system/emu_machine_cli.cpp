// The tam-emu command line: usage errors, steps and the printed screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "emu/key_names.h"
#include "emu/testpc.h"
#include "tam_emu_process.h"

namespace {

using Result = emutest::TamEmuResult;

Result tam_emu(const std::string& args) { return emutest::run_tam_emu(args); }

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

TEST(TamEmuCommandLine, ABadStepSaysWhatInItIsWrong) {
    struct Case {
        const char* step;
        const char* message;  // after "tam-emu: bad value for --step: "
    } cases[] = {
        {"keys BkSp", "\"keys BkSp\": no key is named \"BkSp\"; tam-emu --help lists the key names"},
        {"keys Enter Ctrl+Q3", "no key is named \"Q3\" (in \"Ctrl+Q3\")"},
        {"keys Alt+", "no key is named \"Alt+\" (a key name follows the last \"+\""},
        {"keys Alt+\xC3\xBC", "no key is named \"\xC3\xBC\" (in \"Alt+\xC3\xBC\")"},
        {"keys \xC3\xA9"
         "1",
         "no key is named \"\xC3\xA9"
         "1\""},
        {"keys", "no key named"},
        {"dance 3", "no step is named \"dance\" (steps: run, keys, type, wait, mouse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        Result r = tam_emu(std::string("--step \"") + c.step + "\" --screen");
        EXPECT_EQ(r.status, 2) << r.out;
        // The message is the first line, before the usage.
        const std::string first = r.out.substr(0, r.out.find('\n'));
        EXPECT_EQ(first.rfind("tam-emu: bad value for --step: ", 0), 0u) << first;
        EXPECT_NE(first.find(c.message), std::string::npos) << first;
    }
}

TEST(TamEmuCommandLine, TheHelpListsEveryKeyName) {
    Result r = tam_emu("--help");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::size_t at = r.out.find("Key names");
    ASSERT_NE(at, std::string::npos) << r.out;
    // The names as written there, ranges ("F1-F12") opened out.
    std::set<std::string> listed;
    std::istringstream in(r.out.substr(at));
    for (std::string word; in >> word;) {
        if (word.size() > 1 && (word.back() == ',' || word.back() == ')')) word.pop_back();
        listed.insert(word);
        for (const char* prefix : {"F", "KP", ""}) {
            int from = 0, to = 0;
            char tail = 0;
            const std::string pattern = std::string(prefix) + "%d-" + prefix + "%d%c";
            if (std::sscanf(word.c_str(), pattern.c_str(), &from, &to, &tail) == 2)
                for (int k = from; k <= to; ++k) listed.insert(prefix + std::to_string(k));
        }
        if (word == "A-Z")
            for (char ch = 'A'; ch <= 'Z'; ++ch) listed.insert(std::string(1, ch));
    }
    for (auto name : emu::all_key_names()) EXPECT_TRUE(listed.count(std::string(name))) << name;
}

TEST(TamEmuCommandLine, RunsStepsAndPrintsTheScreenAndAttributes) {
    Result r = tam_emu("--step \"run VER\" --screen --attrs");
    ASSERT_EQ(r.status, 0) << r.out;
    // 25 screen lines of 80 characters, then 25 lines of 80 hex bytes.
    EXPECT_NE(r.out.find("C:\\>VER"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("07 07 07"), std::string::npos);
    std::size_t lines = 0;
    // Adds 1 for each newline: 25 screen rows and 25 attribute rows give 50. The last row must end
    // in a newline too, and any stray message would upset the count.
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
    // DIR pads the name to eight columns before the extension, so the seven letters of TAM-MIX are
    // followed by two spaces.
    EXPECT_NE(r.out.find("TAM-MIX  COM"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("TAM-SET  COM"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("TAM-MIX.COM 0 resident"), std::string::npos) << r.out;
}

// After a restart nothing is running or resident any more, and --status
// says how each program ended.
TEST(TamEmuCommandLine, StatusAfterARestartShowsNothingStale) {
    // TAM-SET is typed rather than run, because it has to be still running when Ctrl+Alt+Del
    // arrives. The second wait leaves time for the restart before VER is run.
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
        // The refused forms include near misses: 3.100 must not pass as 3.10, nor 6.2 as 6.22.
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

namespace {

// A folder to hand tam-emu as drive C:, removed at the end.
struct Folder {
    std::filesystem::path path;
    // The process id keeps test processes running side by side apart. Anything left under the same
    // name is removed first, so the folder starts empty.
    explicit Folder(const std::string& name)
        : path(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    // Binary mode and the string's own length keep zero bytes and line ends as given. The
    // temporary stream closes at the end of the statement, so the file is complete before tam-emu
    // starts.
    void file(const std::string& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
    }
};

}  // namespace

TEST(TamEmuCommandLine, WhatCannotBeDoneEndsWithAMessageAndStatus) {
    struct Case {
        const char* args;
        // 2 for a command line that is refused, 1 for a request that fails when it is carried out.
        int status;
        const char* message;
    } cases[] = {
        {"", 2, "nothing to do"},
        {"--step \"run VER\" --screenshot /no/such/folder/shot.png", 1, "--screenshot: cannot create"},
        {"--step \"run echo \xC3\xA9t\xC3\xA9\"", 1,
         "step \"run echo \xC3\xA9t\xC3\xA9\": no key types \"\xC3\xA9\""},
        {"--step \"type \xE2\x82\xAC\" --screen", 1, "no key types \"\xE2\x82\xAC\" (nothing was typed)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = tam_emu(std::string(c.args) + " </dev/null");
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

// In the 40-column text modes each screen row is one line of 40.
TEST(TamEmuCommandLine, TheScreenIsPrintedARowALineIn40Columns) {
    Folder drive("tam_emu_cli_mode1");
    // The length 6 is needed because the third byte is zero: without it the string would end after
    // B8 01.
    drive.file("MODE1.COM", std::string("\xB8\x01\x00\xCD\x10\xC3", 6));  // MOV AX,1; INT 10h; RET
    Result r =
        tam_emu("--drive-c " + drive.path.string() + " --step \"run MODE1\" --step \"run ECHO HI\" --screen");
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> lines;
    std::size_t at = 0;
    // Splits at newlines, with the search resuming just past the last one; text after the final
    // newline would not count as a line.
    for (std::size_t nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(r.out.substr(at, nl - at));
    ASSERT_EQ(lines.size(), 25u) << r.out;
    for (const auto& l : lines) EXPECT_EQ(l.size(), 40u) << l;
    EXPECT_NE(r.out.find("C:\\>ECHO HI"), std::string::npos) << r.out;
}

// Ended by a signal, tam-emu removes the drive C: folder it made, and the
// signal is what ends it.
TEST(TamEmuCommandLine, ASignalStillRemovesTheFreshDrive) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        Folder tmp("tam_emu_cli_signal");
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Far more output than a pipe holds: tam-emu waits in its
            // reports, after the steps, until it is read or ended.
            dup2(out[1], 1);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 2);
            close(out[0]);
            // Makes tam-emu create its drive folder where the test can see it come and go.
            setenv("TMPDIR", tmp.path.c_str(), 1);
            std::vector<std::string> args{TAM_EMU_BINARY, "--step", "run VER"};
            // One attribute report is 25 lines of 80 two-digit bytes with separators, about 6000
            // bytes, so 40 of them come to some 240,000.
            for (int i = 0; i < 40; ++i) args.emplace_back("--attrs");
            std::vector<char*> argv;
            // The pointers are taken only once args is full, since growing the vector could move
            // the strings.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only if execv fails. _exit skips the test program's own cleanup, which
            // belongs to the parent.
            _exit(127);
        }
        // With the parent's write end closed, the read below returns 0 instead of hanging if the
        // child dies without output.
        close(out[1]);
        char first = 0;
        ASSERT_EQ(read(out[0], &first, 1), 1);  // the reports have begun
        bool made = false;
        for (const auto& e : std::filesystem::directory_iterator(tmp.path))
            made |= e.path().filename().string().rfind("tam-emu-c-", 0) == 0;
        EXPECT_TRUE(made);
        kill(pid, sig);
        int st = 0;
        waitpid(pid, &st, 0);
        // The read end stays open until the child is gone; closed earlier, it could end the child
        // with SIGPIPE instead of the signal under test.
        close(out[0]);
        EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << st;
        EXPECT_TRUE(std::filesystem::is_empty(tmp.path));
    }
}

namespace {

// The modification time of a host file, in seconds since 1970.
long long mtime_of(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return -1;
    return st.st_mtime;
}

// "MM-DD-YY" as DIR shows a date.
std::string dir_date(const std::tm& tm) {
    char b[16];
    std::strftime(b, sizeof b, "%m-%d-%y", &tm);
    return b;
}

}  // namespace

// A scripted run starts the clock at one fixed moment, or the one --clock
// gives; a file DOS writes takes that time, on DOS and on the host (as UTC).
TEST(TamEmuCommandLine, AScriptedRunsClockIsFixedOrSetByClock) {
    Folder drive("tam_emu_cli_clock");
    std::filesystem::copy_file(emu::TestPC::dos_build_dir() / "EMUDISK.COM", drive.path / "EMUDISK.COM");
    struct Case {
        const char* clock;
        const char* listed;  // DISK.TXT in DIR
        long long host;      // its host time
    } cases[] = {
        {"", "DISK     TXT         29 06-01-94   9:00a", 770461200},
        {"--clock 2001-02-03T04:05:06", "DISK     TXT         29 02-03-01   4:05a", 981173106},
        {"--clock 2024-02-29T23:59", "DISK     TXT         29 02-29-24  11:59p", 1709251140},
        {"--clock 1980-01-01", "DISK     TXT         29 01-01-80  12:00a", 315532800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock);
        std::filesystem::remove(drive.path / "DISK.TXT");
        const std::string args = "--drive-c " + drive.path.string() + " " + c.clock +
                                 " --step \"run EMUDISK\" --step \"run DIR\" --screen";
        Result r = tam_emu(args);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(c.listed), std::string::npos) << r.out;
        EXPECT_EQ(mtime_of(drive.path / "DISK.TXT"), c.host);
        // The same steps again: the same screen, to the byte.
        std::filesystem::remove(drive.path / "DISK.TXT");
        EXPECT_EQ(tam_emu(args).out, r.out);
    }
}

// The fresh drive's programs date from the clock's start: DIR shows the
// same whenever they were built.
TEST(TamEmuCommandLine, TheFreshDrivesDirShowsTheSameOnEveryRun) {
    Result r = tam_emu("--step \"run DIR\" --screen");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::size_t line = r.out.find("TAM-MIX  COM");
    ASSERT_NE(line, std::string::npos) << r.out;
    EXPECT_NE(r.out.substr(line, 80).find("06-01-94   9:00a"), std::string::npos) << r.out;
    const Result later = tam_emu("--clock 2020-05-06T07:08 --step \"run DIR\" --screen");
    EXPECT_NE(later.out.find("05-06-20   7:08a"), std::string::npos) << later.out;
}

// --clock now is the host's local time, and host file times are then local
// too (in a zone five hours behind UTC here).
TEST(TamEmuCommandLine, ClockNowIsTheHostsLocalTime) {
    Folder drive("tam_emu_cli_clock_now");
    std::filesystem::copy_file(emu::TestPC::dos_build_dir() / "EMUDISK.COM", drive.path / "EMUDISK.COM");
    const char* old_tz = std::getenv("TZ");
    const std::string saved = old_tz ? old_tz : "";
    ::setenv("TZ", "EST5", 1);
    ::tzset();
    const std::time_t before = std::time(nullptr);
    Result r = tam_emu("--drive-c " + drive.path.string() +
                       " --clock now --step \"run EMUDISK\" --step \"run DIR\" --screen");
    const std::time_t after = std::time(nullptr);
    std::tm b{}, a{};
    localtime_r(&before, &b);
    localtime_r(&after, &a);
    if (old_tz)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string listed = "DISK     TXT         29 ";
    EXPECT_TRUE(r.out.find(listed + dir_date(b)) != std::string::npos ||
                r.out.find(listed + dir_date(a)) != std::string::npos)
        << r.out;
    // The file's host time is the moment it was written, give or take the
    // run's own virtual seconds.
    const long long t = mtime_of(drive.path / "DISK.TXT");
    EXPECT_GE(t, before - 2);
    EXPECT_LE(t, after + 30);
}

TEST(TamEmuCommandLine, ABadClockIsRefusedWithWhatIsWrong) {
    struct Case {
        const char* value;
        const char* message;
    } cases[] = {
        {"tomorrow", "WHEN is now, or YYYY-MM-DD[THH:MM[:SS]]"},
        {"2020-1-1", "WHEN is now, or YYYY-MM-DD[THH:MM[:SS]]"},
        {"2020-01-01 10:00", "WHEN is now, or YYYY-MM-DD[THH:MM[:SS]]"},
        {"2020-01-01T10", "WHEN is now"},
        {"2020-01-01T10:00:", "WHEN is now"},
        {"2023-02-29", "no such date (2023-02-29)"},
        {"2020-13-01", "no such date"},
        {"2020-04-31", "no such date"},
        {"2020-01-01T24:00", "no such time of day (24:00)"},
        {"2020-01-01T12:60", "no such time of day"},
        {"1979-12-31", "the year must be one of 1980 to 2099"},
        {"2100-01-01", "the year must be one of 1980 to 2099"},
        {"", "WHEN is now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Result r = tam_emu(std::string("--clock \"") + c.value + "\" --step \"run VER\" --screen");
        EXPECT_EQ(r.status, 2) << r.out;
        const std::string first = r.out.substr(0, r.out.find('\n'));
        EXPECT_EQ(first.rfind(std::string("tam-emu: bad value for --clock: \"") + c.value + "\": ", 0), 0u)
            << first;
        EXPECT_NE(first.find(c.message), std::string::npos) << first;
    }
}
