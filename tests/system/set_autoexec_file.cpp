// The TAMBREL line written into AUTOEXEC.BAT: SETSCR runs update_autoexec
// with the default card's settings on an emulated PC whose drive C: holds the
// file of each case; the boxes are read off the screen and the files off the
// drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "emu/dos/dos.h"
#include "tests/system/set_screens_support.h"

using namespace set_screens;
namespace fs = std::filesystem;

namespace {

constexpr const char* kChanged = "changed to following settings.";
constexpr const char* kAdded = "Following statement is added into your AUTOEXEC.BAT file.";
constexpr const char* kAccessError = "Error in accessing \\AUTOEXEC.BAT";
constexpr const char* kWriteError = "Error in writing \\AUTOEXEC.BAT";
constexpr const char* kNotChanged = "Your AUTOEXEC.BAT file has not been changed.";
constexpr const char* kDefaultLine = "SET TAMBREL=A220 I7 D1 T2";

emu::MachineOptions quiet_boot() {
    emu::MachineOptions o;
    o.dos.run_autoexec = false;  // the file under test is data, not a script
    return o;
}

bool read_only(const Setscr& s, const std::string& name) {
    auto perms = fs::status(s.pc.drive_c() / name).permissions();
    return (perms & fs::perms::owner_write) == fs::perms::none;
}

void make_read_only(const Setscr& s, const std::string& name) {
    fs::permissions(s.pc.drive_c() / name,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// Waits for a waiting box holding `line`, then closes it with Enter.
void expect_box(Setscr& s, const std::string& line) {
    ASSERT_TRUE(s.pc.wait_for_text(line)) << s.pc.screen_text();
    ASSERT_TRUE(s.wait_for_enter_prompt());
    s.pc.press("Enter");
}

struct EditCase {
    const char* what;
    std::optional<std::string> before;  // nothing: no AUTOEXEC.BAT at all
    std::string after;
    const char* box;       // the line that tells what was done
    const char* box_line;  // the value or line it shows
};

TEST(SetAutoexec, EditsTheFile) {
    const EditCase cases[] = {
        {"value replaced, other lines and CR LF kept",
         "@ECHO OFF\r\nSET TAMBREL=A240 I5 D3 T2\r\nPATH C:\\DOS\r\n",
         "@ECHO OFF\r\nSET TAMBREL=A220 I7 D1 T2\r\nPATH C:\\DOS\r\n", kChanged, "A220 I7 D1 T2"},
        {"two matching lines: the later one changes",
         "SET TAMBREL=A240 I5 D3 T2\r\nREM\r\nset tambrel=A240 I10 D0 T2\r\n",
         "SET TAMBREL=A240 I5 D3 T2\r\nREM\r\nset tambrel=A220 I7 D1 T2\r\n", kChanged, "A220 I7 D1 T2"},
        {"mixed case and extra spaces", "sEt  TamBrel=  A240 I5 D3 T2\r\n",
         "sEt  TamBrel=  A220 I7 D1 T2\r\n", kChanged, "A220 I7 D1 T2"},
        {"the line ends after the = and three spaces", "SET TAMBREL=   \r\nREM\r\n",
         "SET TAMBREL= A220 I7 D1 T2\r\nREM\r\n", kChanged, "A220 I7 D1 T2"},
        {"indented, and a space before the =: a new first line",
         "  SET TAMBREL=A240 I5 D3 T2\r\nSET TAMBREL =A240 I5 D3 T2\r\n",
         "SET TAMBREL=A220 I7 D1 T2\r\n  SET TAMBREL=A240 I5 D3 T2\r\nSET TAMBREL =A240 I5 D3 T2\r\n", kAdded,
         kDefaultLine},
        {"no final line end, value replaced", "REM x\r\nSET TAMBREL=A240 I5 D3 T2",
         "REM x\r\nSET TAMBREL=A220 I7 D1 T2", kChanged, "A220 I7 D1 T2"},
        {"no final line end, line added", "REM x", "SET TAMBREL=A220 I7 D1 T2\r\nREM x", kAdded,
         kDefaultLine},
        {"a trailing Ctrl-Z and what follows it go",
         "REM\r\n\x1A"
         "GARBAGE\r\n",
         "SET TAMBREL=A220 I7 D1 T2\r\nREM\r\n", kAdded, kDefaultLine},
        {"a lone CR stays", "REM a\rb\r\nSET TAMBREL=x\r\n", "REM a\rb\r\nSET TAMBREL=A220 I7 D1 T2\r\n",
         kChanged, "A220 I7 D1 T2"},
        {"empty file", "", "SET TAMBREL=A220 I7 D1 T2\r\n", kAdded, kDefaultLine},
        {"no file at all", std::nullopt, "SET TAMBREL=A220 I7 D1 T2\r\n", kAdded, kDefaultLine},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        Setscr s(quiet_boot());
        if (c.before) s.pc.write_file("AUTOEXEC.BAT", *c.before);
        ASSERT_TRUE(s.boot());
        s.start("AUTOEXEC 220 7 1");
        ASSERT_TRUE(s.pc.wait_for_text(c.box)) << s.pc.screen_text();
        EXPECT_GE(s.row_of(c.box_line), 8);
        EXPECT_GE(s.row_of("Your original AUTOEXEC.BAT file is copied into AUTOEXEC.B~K"), 8);
        ASSERT_TRUE(s.wait_for_enter_prompt());
        s.pc.press("Enter");
        EXPECT_EQ(0, s.finish());
        EXPECT_EQ(c.after, s.pc.read_file("AUTOEXEC.BAT").value_or("(none)"));
        // The backup is the old file; with no file, the empty one made first.
        EXPECT_EQ(c.before.value_or(""), s.pc.read_file("AUTOEXEC.B~K").value_or("(none)"));
    }
}

TEST(SetAutoexec, ReadOnlyFileIsSavedAndOldBackupReplaced) {
    const std::string before = "SET TAMBREL=A240 I5 D3 T2\r\n";
    Setscr s(quiet_boot());
    s.pc.write_file("AUTOEXEC.BAT", before);
    s.pc.write_file("AUTOEXEC.B~K", "an older backup\r\n");
    make_read_only(s, "AUTOEXEC.BAT");
    make_read_only(s, "AUTOEXEC.B~K");
    ASSERT_TRUE(s.boot());
    s.start("AUTOEXEC 220 7 1");
    expect_box(s, kChanged);
    EXPECT_EQ(0, s.finish());
    EXPECT_EQ("SET TAMBREL=A220 I7 D1 T2\r\n", s.pc.read_file("AUTOEXEC.BAT").value_or("(none)"));
    EXPECT_FALSE(read_only(s, "AUTOEXEC.BAT"));
    EXPECT_EQ(before, s.pc.read_file("AUTOEXEC.B~K").value_or("(none)"));
    EXPECT_FALSE(read_only(s, "AUTOEXEC.B~K"));
}

constexpr char kWithZero[] = "REM a\0b\r\nSET TAMBREL=A240 I5 D3 T2\r\nREM after\r\n";

// Files the editor must not touch: the access error box, and nothing on the
// drive changes.
TEST(SetAutoexec, UnreadableFilesAreLeftAlone) {
    constexpr const char* kTooLarge = "The file is too large to edit (65535 bytes or more).";
    struct Case {
        const char* what;
        std::string before;
        const char* why;  // the line under the access error
    } cases[] = {
        {"65535 bytes", std::string(65535, 'x'), kTooLarge},
        {"far more than fits", std::string(70000, 'x'), kTooLarge},
        {"a zero byte in the text", std::string(kWithZero, sizeof kWithZero - 1),
         "The file holds a NUL byte and cannot be edited."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Setscr s(quiet_boot());
        s.pc.write_file("AUTOEXEC.BAT", c.before);
        ASSERT_TRUE(s.boot());
        s.start("AUTOEXEC 220 7 1");
        ASSERT_TRUE(s.pc.wait_for_text(kAccessError)) << s.pc.screen_text();
        EXPECT_EQ(s.row_of(kAccessError) + 2, s.row_of(c.why)) << s.pc.screen_text();
        expect_box(s, kAccessError);
        EXPECT_NE(0, s.finish());
        EXPECT_EQ(c.before, s.pc.read_file("AUTOEXEC.BAT").value_or("(none)"));
        EXPECT_FALSE(s.pc.read_file("AUTOEXEC.B~K").has_value());
    }
}

// An AUTOEXEC.BAT that is there but cannot be opened is not replaced by an
// empty file.
TEST(SetAutoexec, OpenFailureOtherThanMissingCreatesNothing) {
    {
        SCOPED_TRACE("a directory of that name");
        Setscr s(quiet_boot());
        fs::create_directory(s.pc.drive_c() / "AUTOEXEC.BAT");
        ASSERT_TRUE(s.boot());
        s.start("AUTOEXEC 220 7 1");
        expect_box(s, kAccessError);
        EXPECT_NE(0, s.finish());
        EXPECT_TRUE(fs::is_directory(s.pc.drive_c() / "AUTOEXEC.BAT"));
        EXPECT_FALSE(s.pc.read_file("AUTOEXEC.B~K").has_value());
    }
    {
        SCOPED_TRACE("the drive is not ready when the file is opened");
        const std::string before = "SET TAMBREL=A240 I5 D3 T2\r\n";
        Setscr s(quiet_boot());
        s.pc.write_file("AUTOEXEC.BAT", before);
        ASSERT_TRUE(s.boot());
        auto* dos = s.pc.machine().find_component<emu::dos::Dos>();
        ASSERT_NE(nullptr, dos);
        // The drive comes back as soon as the device error has been
        // answered with "fail": a file created after that would replace
        // the user's.
        emu::Machine& m = s.pc.machine();
        m.set_vector(0x24, m.add_entry([dos](emu::ServiceCall& c) {
            dos->set_not_ready(false);
            c.regs().al = 3;
            return emu::Step::done();
        }));
        // The drive stops answering once the program is loaded.
        s.start("KEYWAIT AUTOEXEC 220 7 1");
        ASSERT_TRUE(s.pc.wait_for_text("Tambrel Pro", 1));
        dos->set_not_ready(true);
        s.pc.press("Space");
        expect_box(s, kAccessError);
        EXPECT_NE(0, s.finish());
        EXPECT_EQ(before, s.pc.read_file("AUTOEXEC.BAT").value_or("(none)"));
        EXPECT_FALSE(s.pc.read_file("AUTOEXEC.B~K").has_value());
    }
}

// A save that cannot be completed puts the old file back and says so.
TEST(SetAutoexec, FailedSaveKeepsTheOldFile) {
    const std::string before = "@ECHO OFF\r\nSET TAMBREL=A240 I5 D3 T2\r\nPATH C:\\DOS;C:\\UTIL\r\nREM " +
                               std::string(200, '-') + "\r\n";
    struct Case {
        const char* what;
        std::int64_t space;  // bytes that can still be written, -1 no limit
        bool write_protected;
    } cases[] = {
        {"the disk is full", 0, false},
        {"the disk fills during the save", 100, false},
        {"the drive is write-protected", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emu::MachineOptions o = quiet_boot();
        o.dos.disk_full_after = c.space;
        o.dos.write_protected = c.write_protected;
        Setscr s(o);
        s.pc.write_file("AUTOEXEC.BAT", before);
        make_read_only(s, "AUTOEXEC.BAT");
        ASSERT_TRUE(s.boot());
        s.start("FAIL24 AUTOEXEC 220 7 1");
        expect_box(s, kChanged);
        ASSERT_TRUE(s.pc.wait_for_text(kWriteError)) << s.pc.screen_text();
        EXPECT_GE(s.row_of(kNotChanged), 8);
        expect_box(s, kWriteError);
        EXPECT_EQ(1, s.finish());
        EXPECT_EQ(before, s.pc.read_file("AUTOEXEC.BAT").value_or("(none)"));
        EXPECT_TRUE(read_only(s, "AUTOEXEC.BAT"));
        EXPECT_FALSE(s.pc.read_file("AUTOEXEC.B~K").has_value());
    }
}

}  // namespace
