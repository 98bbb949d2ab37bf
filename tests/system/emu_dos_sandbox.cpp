// Drive C: is a host folder, and no DOS path may reach anything outside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "emu/dos/dos_fs.h"

namespace fs = std::filesystem;
using emu::dos::Device;
using emu::dos::DosFs;
using emu::dos::Resolved;
namespace err = emu::dos::err;

namespace {

void write_file(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

class SandboxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("emu_dos_sandbox_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base_);
        fs::create_directories(base_ / "drive" / "sub" / "deeper");
        fs::create_directories(base_ / "outside");
        write_file(base_ / "outside" / "secret.txt", "secret");
        write_file(base_ / "drive" / "readme.txt", "hello");
        write_file(base_ / "drive" / "sub" / "Inner.Dat", "inner");
        root_ = base_ / "drive";
    }
    void TearDown() override { fs::remove_all(base_); }

    fs::path base_;
    fs::path root_;
};

// Paths that try to leave the folder. Whatever DOS answers, the host path it
// would use must lie inside the folder.
TEST_F(SandboxTest, EscapingPathsStayInside) {
    fs::create_directory_symlink(base_ / "outside", root_ / "link");
    fs::create_symlink(base_ / "outside" / "secret.txt", root_ / "secret.txt");
    fs::create_symlink(base_ / "outside" / "secret.txt", root_ / "sub" / "s.txt");
    DosFs dfs(root_);
    struct Case {
        const char* path;
        const char* cwd;
        uint16_t error;  // expected error, 0 for a path that resolves inside
    } cases[] = {
        {"..\\outside\\secret.txt", "\\", err::kPathNotFound},
        {"\\..\\outside\\secret.txt", "\\", err::kPathNotFound},
        {"C:\\..\\..\\etc\\passwd", "\\", err::kPathNotFound},
        {"sub\\..\\..\\outside\\secret.txt", "\\", err::kPathNotFound},
        {"..\\..\\outside\\secret.txt", "\\SUB", err::kPathNotFound},
        {"/etc/passwd", "\\", err::kPathNotFound},
        {"\\\\server\\share\\x", "\\", err::kPathNotFound},
        {"LINK\\SECRET.TXT", "\\", err::kPathNotFound},  // a link to a folder is not a folder
        {"SECRET.TXT", "\\", err::kAccessDenied},        // a link to a file is not a file
        {"S.TXT", "\\SUB", err::kAccessDenied},
        {"D:\\README.TXT", "\\", err::kPathNotFound},  // the one drive is C:
        {"..", "\\SUB", 0},                            // back to the root, no further
        {"SUB\\..\\README.TXT", "\\", 0},
    };
    const std::string inside = fs::canonical(root_).string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Resolved r = dfs.resolve(c.path, c.cwd);
        EXPECT_EQ(r.error, c.error);
        if (r.error == 0) {
            std::string host = fs::weakly_canonical(r.host).string();
            EXPECT_EQ(host.rfind(inside, 0), 0u) << host;
        }
    }
}

TEST_F(SandboxTest, NamesAreEightDotThreeWithoutCase) {
    DosFs dfs(root_);
    struct Case {
        const char* path;
        const char* cwd;
        bool exists;
        const char* dos_path;
    } cases[] = {
        {"readme.txt", "\\", true, "C:\\README.TXT"},
        {"C:\\README.TXT", "\\SUB", true, "C:\\README.TXT"},
        {"c:/sub/inner.dat", "\\", true, "C:\\SUB\\INNER.DAT"},
        {"INNER.DAT", "\\SUB", true, "C:\\SUB\\INNER.DAT"},
        {"readme.txtx", "\\", true, "C:\\README.TXT"},  // DOS cuts long names to 8.3
        {"inner123456.dat", "\\SUB", false, "C:\\SUB\\INNER123.DAT"},
        {"new.txt", "\\SUB\\DEEPER", false, "C:\\SUB\\DEEPER\\NEW.TXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Resolved r = dfs.resolve(c.path, c.cwd);
        ASSERT_EQ(r.error, 0);
        EXPECT_EQ(r.exists, c.exists);
        EXPECT_EQ(r.dos_path(), c.dos_path);
    }
    // A new file is created under its upper-case name in the right folder.
    Resolved fresh = dfs.resolve("new.txt", "\\SUB\\DEEPER");
    EXPECT_EQ(fresh.host, fs::canonical(root_) / "sub" / "deeper" / "NEW.TXT");
}

TEST_F(SandboxTest, InvalidNamesAreRefused) {
    DosFs dfs(root_);
    for (const char* bad : {"a*b\\c.txt", "x?.txt\\y", "bad|name", "a.b.c", ".hidden", "", "sub\\\\x"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(dfs.resolve(bad, "\\").error, 0);
    }
}

TEST_F(SandboxTest, DeviceNamesAreDevicesInAnyFolder) {
    write_file(root_ / "con", "not a device");  // a host file cannot hide the device
    DosFs dfs(root_);
    struct Case {
        const char* path;
        Device device;
    } cases[] = {
        {"CON", Device::Con},     {"con", Device::Con},         {"NUL", Device::Nul},
        {"nul.txt", Device::Nul}, {"SUB\\NUL", Device::Nul},    {"C:\\SUB\\PRN", Device::Prn},
        {"PRN.DAT", Device::Prn}, {"CONFIG.SYS", Device::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Resolved r = dfs.resolve(c.path, "\\");
        ASSERT_EQ(r.error, 0);
        EXPECT_EQ(r.device, c.device);
    }
    // NUL in a folder that is not there: the folder is looked up first.
    EXPECT_EQ(dfs.resolve("NODIR\\NUL", "\\").error, err::kPathNotFound);
}

TEST_F(SandboxTest, ListingShowsOnlyWhatDosCanName) {
    write_file(root_ / "CMakeLists.txt", "x");  // no 8.3 name
    write_file(root_ / "README.TXT", "other");  // same DOS name as readme.txt
    fs::create_symlink(base_ / "outside" / "secret.txt", root_ / "secret.txt");
    DosFs dfs(root_);
    std::vector<std::string> names;
    for (const auto& e : dfs.list("\\")) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"README.TXT", "SUB"}));
    std::vector<std::string> sub;
    for (const auto& e : dfs.list("\\SUB")) sub.push_back(e.name);
    EXPECT_EQ(sub, (std::vector<std::string>{".", "..", "DEEPER", "INNER.DAT"}));
}

TEST_F(SandboxTest, WildcardsMatchLikeDos) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README.TXT", true},
        {"*.*", "SUB", true},
        {"*", "SUB", true},
        {"*", "README.TXT", false},
        {"R*.T?T", "README.TXT", true},
        {"?????.TXT", "READ.TXT", true},
        {"????.TXT", "READM.TXT", false},
        {"*.BAT", "AUTOEXEC.BAT", true},
        {"AUTO*.B~K", "AUTOEXEC.B~K", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
        auto p = emu::dos::to_fcb_name(c.pattern);
        auto n = emu::dos::to_fcb_name(c.name);
        ASSERT_TRUE(p && n);
        EXPECT_EQ(emu::dos::fcb_match(*p, *n), c.match);
    }
}

TEST_F(SandboxTest, ReadOnlyIsTheHostWriteBitAndArchiveIsKept) {
    DosFs dfs(root_);
    Resolved r = dfs.resolve("README.TXT", "\\");
    EXPECT_EQ(dfs.attributes(r), emu::dos::attr::kArchive);
    ASSERT_EQ(dfs.set_attributes(r, emu::dos::attr::kReadOnly), 0);
    EXPECT_EQ(dfs.attributes(r), emu::dos::attr::kReadOnly);
    EXPECT_EQ(fs::status(r.host).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(dfs.set_attributes(r, emu::dos::attr::kDirectory), err::kAccessDenied);
    ASSERT_EQ(dfs.set_attributes(r, emu::dos::attr::kArchive), 0);
    EXPECT_EQ(dfs.attributes(r), emu::dos::attr::kArchive);
}

}  // namespace

// Host names that differ only in case are one DOS name: DOS may use none of
// them, in the last component or on the way.
TEST_F(SandboxTest, CaseTwinsAreRefused) {
    write_file(root_ / "README.TXT", "other");  // beside readme.txt
    fs::create_directories(root_ / "SUB");      // beside sub
    DosFs dfs(root_);
    struct Case {
        const char* path;
        std::uint16_t error;
    } cases[] = {
        {"README.TXT", err::kAccessDenied},
        {"readme.txt", err::kAccessDenied},
        {"SUB", err::kAccessDenied},
        {"SUB\\INNER.DAT", err::kPathNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(dfs.resolve(c.path, "\\").error, c.error);
    }
    EXPECT_EQ(dfs.resolve_dir("SUB", "\\").error, err::kPathNotFound);
}

// DOS names directories of up to 63 characters after "C:\"; nothing deeper
// can be reached, though files in the deepest one can.
TEST_F(SandboxTest, DirectoriesDeeperThanDosNamesAreRefused) {
    const std::string six = "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF";  // 53 characters
    fs::path host = root_;
    for (const char* d : {"AAAAAAAA", "BBBBBBBB", "CCCCCCCC", "DDDDDDDD", "EEEEEEEE", "FFFFFFFF"}) host /= d;
    fs::create_directories(host / "ABCDEF.AB");   // 63 characters
    fs::create_directories(host / "ABCDEF.ABC");  // 64
    write_file(host / "ABCDEF.AB" / "LONGNAME.TXT", "deep");
    write_file(host / "ABCDEF.ABC" / "X.TXT", "too deep");
    DosFs dfs(root_);
    struct Case {
        std::string path;
        std::uint16_t error;
    } cases[] = {
        {six + "\\ABCDEF.AB\\LONGNAME.TXT", 0},
        {six + "\\ABCDEF.AB", 0},
        {six + "\\ABCDEF.ABC", 0},  // the name itself is fine: only going into it is not
        {six + "\\ABCDEF.ABC\\X.TXT", err::kPathNotFound},
        {six + "\\ABCDEF.ABC\\NEW.TXT", err::kPathNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(dfs.resolve(c.path, "\\").error, c.error);
    }
    EXPECT_EQ(dfs.resolve_dir(six + "\\ABCDEF.AB", "\\").error, 0);
    EXPECT_EQ(dfs.resolve_dir(six + "\\ABCDEF.AB", "\\").dos_dir.size(), 64u);  // with the first backslash
    EXPECT_EQ(dfs.resolve_dir(six + "\\ABCDEF.ABC", "\\").error, err::kPathNotFound);
    EXPECT_EQ(dfs.resolve("X.TXT", "\\" + six + "\\ABCDEF.ABC").error, err::kPathNotFound);
}
