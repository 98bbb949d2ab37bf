// TAM-SET's save under tam-emu's --fault, run as a user would from the
// command line: each kind of fault at a DOS call of the save, every device
// error answered Abort, and what the last box says and the drive holds.
// Also what --fault accepts.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tam_emu_process.h"

namespace fs = std::filesystem;

namespace {

using Result = emutest::TamEmuResult;

Result tam_emu(const std::string& args) { return emutest::run_tam_emu(args); }

// A drive C: of its own holding TAM-SET.COM and an AUTOEXEC.BAT.
struct Drive {
    fs::path path;
    explicit Drive(const std::string& name)
        : path(fs::temp_directory_path() / ("tam_set_fault_cli_" + name + "_" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
        fs::copy_file(fs::path(TAM_DOS_DIR) / "TAM-SET.COM", path / "TAM-SET.COM");
    }
    ~Drive() { fs::remove_all(path); }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
    }
    std::optional<std::string> read(const std::string& name) const {
        std::ifstream in(path / name, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(path)) out.insert(e.path().filename());
        return out;
    }
};

constexpr const char* kBefore = "@ECHO OFF\r\nSET TAMBREL=A240 I5 D3 T2\r\nPATH C:\\DOS\r\n";
constexpr const char* kAfter = "@ECHO OFF\r\nSET TAMBREL=A220 I7 D1 T2\r\nPATH C:\\DOS\r\n";

// TAM-SET started at the prompt and taken through its boxes and the three
// steps on a card set to the defaults (12 times Enter), then `aborts` device
// errors answered A. The run ends with the last box on the screen.
std::string setup_steps(int aborts) {
    std::string s = "--step \"type TAM-SET\" --step \"keys Enter\" --step \"wait 1000\"";
    for (int i = 0; i < 12; ++i) s += " --step \"keys Enter\" --step \"wait 1000\"";
    for (int i = 0; i < aborts; ++i) s += " --step \"keys A\" --step \"wait 1000\"";
    return s;
}

}  // namespace

// The save's DOS calls that write to the drive: 1 creates the new file under
// its temporary name, 2 writes it, 3 closes it, 4 renames AUTOEXEC.BAT to
// AUTOEXEC.B~K, 5 the new file to AUTOEXEC.BAT. Whatever the fault,
// AUTOEXEC.BAT stays the old file byte for byte and nothing else is left
// but what the box names.
TEST(SetAutoexecCommandLine, EachKindOfFaultDuringTheSave) {
    const struct Case {
        const char* faults;
        int aborts;            // device errors met (a full disk is none)
        const char* told;      // a line of the last box besides the first two
        const char* left;      // the file the box names, or nullptr
        const char* contents;  // what it holds
    } cases[] = {
        {"--fault write-protect@1", 1, nullptr, nullptr, nullptr},
        {"--fault full@2", 0, nullptr, nullptr, nullptr},
        // The drive stays not ready: writing, closing and removing the new
        // file fail in turn.
        {"--fault not-ready@2", 3, "An incomplete new file is left in AUTOEXEC.~00; please remove it.",
         "AUTOEXEC.~00", ""},
        {"--fault write-protect@4", 2, "The new AUTOEXEC.BAT file is left in AUTOEXEC.~00.", "AUTOEXEC.~00",
         kAfter},
        // Repeatable: the disk is full from the first write call on, then
        // write-protected from the third (the close).
        {"--fault write-protect@3 --fault full@1", 2,
         "An incomplete new file is left in AUTOEXEC.~00; please remove it.", "AUTOEXEC.~00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        const Drive drive("each");
        drive.write("AUTOEXEC.BAT", kBefore);
        const Result r = tam_emu("--drive-c " + drive.path.string() + " " + c.faults + " " +
                                 setup_steps(c.aborts) + " --screen --status");
        ASSERT_EQ(0, r.status) << r.out;
        EXPECT_NE(std::string::npos, r.out.find("Error in writing \\AUTOEXEC.BAT")) << r.out;
        EXPECT_NE(std::string::npos, r.out.find("Your AUTOEXEC.BAT file has not been changed.")) << r.out;
        EXPECT_NE(std::string::npos, r.out.find("Press [Enter] to continue")) << r.out;
        EXPECT_EQ(std::string::npos, r.out.find("[R]e-try or [A]bort")) << "a question is left\n" << r.out;
        if (c.told) {
            EXPECT_NE(std::string::npos, r.out.find(c.told)) << r.out;
        }
        EXPECT_EQ(kBefore, drive.read("AUTOEXEC.BAT").value_or("(none)"));
        std::set<std::string> expected = {"AUTOEXEC.BAT", "TAM-SET.COM"};
        if (c.left) {
            expected.insert(c.left);
            EXPECT_EQ(c.contents, drive.read(c.left).value_or("(none)"));
        }
        EXPECT_EQ(expected, drive.names());
    }
}

// The same steps with no fault record the settings.
TEST(SetAutoexecCommandLine, WithoutAFaultTheSaveIsDone) {
    const Drive drive("none");
    drive.write("AUTOEXEC.BAT", kBefore);
    const Result r = tam_emu("--drive-c " + drive.path.string() + " " + setup_steps(0) + " --screen");
    ASSERT_EQ(0, r.status) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("Reboot your system now (Y/N)?")) << r.out;
    EXPECT_EQ(kAfter, drive.read("AUTOEXEC.BAT").value_or("(none)"));
    EXPECT_EQ(kBefore, drive.read("AUTOEXEC.B~K").value_or("(none)"));
    EXPECT_EQ((std::set<std::string>{"AUTOEXEC.B~K", "AUTOEXEC.BAT", "TAM-SET.COM"}), drive.names());
}

TEST(SetAutoexecCommandLine, BadFaultsGetTheUsageAndStatusTwo) {
    const struct {
        const char* value;
        const char* why;
    } cases[] = {
        {"full", "KIND@N, e.g. write-protect@1"},
        {"jammed@3", "KIND is write-protect, not-ready or full"},
        {"Full@3", "KIND is write-protect, not-ready or full"},
        {"full@0", "N is a write call's number, 1 (the first)"},
        {"full@", "N is a write call's number"},
        {"full@-1", "N is a write call's number"},
        {"full@+1", "N is a write call's number"},
        {"full@1x", "N is a write call's number"},
        {"full@99999999999", "N is a write call's number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const Result r = tam_emu(std::string("--fault ") + c.value + " --screen");
        EXPECT_EQ(2, r.status) << r.out;
        const std::string first = r.out.substr(0, r.out.find('\n'));
        EXPECT_EQ(0u, first.rfind(std::string("tam-emu: bad value for --fault: \"") + c.value + "\": ", 0))
            << first;
        EXPECT_NE(std::string::npos, first.find(c.why)) << first;
        EXPECT_NE(std::string::npos, r.out.find("usage: tam-emu")) << r.out;
    }
    const Result help = tam_emu("--help");
    EXPECT_NE(std::string::npos, help.out.find("--fault KIND@N")) << help.out;
}
