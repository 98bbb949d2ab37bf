// Handle functions on drive C:, checked from a .COM file the test
// assembles: each INT F0h reports what the call before it returned.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "emu/dos/dos.h"
#include "emu/testpc.h"
#include "emu_machine_asm.h"

namespace {

using emutest::Asm;
using namespace emutest;

constexpr std::uint8_t kReport = 0xF0;

// A .COM image: names and buffers at fixed addresses, code from 400h on.
class ComImage {
  public:
    ComImage() : image_(0x300, 0) {
        const std::uint16_t rel = 0x400 - 0x103;
        place(0x100, {0xE9, std::uint8_t(rel), std::uint8_t(rel >> 8)});
    }
    ComImage& text(std::uint16_t addr, const std::string& s) {
        std::vector<std::uint8_t> b(s.begin(), s.end());
        b.push_back(0);
        return place(addr, b);
    }
    std::string bytes(Asm& code) {
        code.mov(AX, 0x4C00).int_(0x21);
        place(0x400, code.bytes());
        return std::string(image_.begin(), image_.end());
    }

  private:
    ComImage& place(std::uint16_t addr, const std::vector<std::uint8_t>& b) {
        std::size_t at = addr - 0x100u;
        if (image_.size() < at + b.size()) image_.resize(at + b.size());
        std::copy(b.begin(), b.end(), image_.begin() + std::ptrdiff_t(at));
        return *this;
    }
    std::vector<std::uint8_t> image_;
};

struct Report {
    std::uint16_t ax, bx, cx, dx;
    bool carry;
};

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pc.machine().set_service(0xF0, [this](emu::ServiceCall& c) {
            const emu::Regs& r = c.regs();
            reports.push_back({r.ax, r.bx, r.cx, r.dx, (c.flags() & emu::kFlagCarry) != 0});
            return emu::Step::done();
        });
        ASSERT_TRUE(pc.boot()) << pc.fault_report();
    }
    void run(ComImage& img, Asm& code) {
        pc.write_file("T.COM", img.bytes(code));
        reports.clear();
        ASSERT_TRUE(pc.run("T")) << pc.fault_report();
    }
    // Calls that keep the handle from the last create/open in BX.
    static void call(Asm& a, std::uint16_t ax, std::uint16_t dx = 0, std::uint16_t cx = 0) {
        a.mov(AX, ax).mov(CX, cx).mov(DX, dx).int_(0x21).int_(kReport);
    }
    static void keep_handle(Asm& a) { a.mov_r16(BX, AX); }
    emu::TestPC pc;
    std::vector<Report> reports;
};

constexpr std::uint16_t kName = 0x200, kOther = 0x220, kBuf = 0x280, kData = 0x2C0;

TEST_F(FilesTest, CreateWriteSeekReadClose) {
    ComImage img;
    img.text(kName, "new.txt").text(kData, "hello");
    Asm a(0x400);
    call(a, 0x3C00, kName);  // 0 create
    keep_handle(a);
    call(a, 0x4000, kData, 5);  // 1 write 5
    call(a, 0x4200, 1);         // 2 seek to 1 (CX:DX = 0:1)
    call(a, 0x3F00, kBuf, 10);  // 3 read: 4 are left
    call(a, 0x4202, 0);         // 4 seek to the end
    call(a, 0x3E00);            // 5 close
    call(a, 0x3E00);            // 6 close again: not a handle now
    call(a, 0x4300, kName);     // 7 attributes
    run(img, a);
    ASSERT_EQ(reports.size(), 8u);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(reports[i].carry) << i;
    EXPECT_GE(reports[0].ax, 5);  // after the five standard handles
    EXPECT_EQ(reports[1].ax, 5);
    EXPECT_EQ(reports[2].ax, 1);
    EXPECT_EQ(reports[3].ax, 4);
    EXPECT_EQ(reports[4].ax, 5);
    EXPECT_EQ(reports[4].dx, 0);
    EXPECT_TRUE(reports[6].carry);
    EXPECT_EQ(reports[6].ax, emu::dos::err::kInvalidHandle);
    EXPECT_EQ(reports[7].cx, emu::dos::attr::kArchive);
    EXPECT_EQ(pc.read_file("NEW.TXT"), std::string("hello"));
    auto prog = pc.programs().back().psp;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pc.machine().ptr(prog, kBuf)), 4), "ello");
}

TEST_F(FilesTest, ReadOnlyFilesRefuseChangeUntilTheAttributeIsCleared) {
    pc.write_file("RO.TXT", "keep");
    ComImage img;
    img.text(kName, "RO.TXT").text(kOther, "MOVED.TXT");
    Asm a(0x400);
    call(a, 0x4301, kName, 0x01);  // 0 read-only on
    call(a, 0x3D01, kName);        // 1 open for writing
    call(a, 0x3D00, kName);        // 2 open for reading
    call(a, 0x3C00, kName);        // 3 create over it
    call(a, 0x4100, kName);        // 4 delete
    a.mov(DI, kOther);
    call(a, 0x5600, kName);         // 5 rename (read-only files can be renamed)
    call(a, 0x4300, kOther);        // 6 its attributes went with it
    call(a, 0x4301, kOther, 0x00);  // 7 read-only off
    call(a, 0x4100, kOther);        // 8 delete
    call(a, 0x4300, kOther);        // 9 gone
    run(img, a);
    ASSERT_EQ(reports.size(), 10u);
    auto err = [&](int i) { return reports[i].carry ? reports[i].ax : 0; };
    EXPECT_EQ(err(0), 0);
    EXPECT_EQ(err(1), emu::dos::err::kAccessDenied);
    EXPECT_EQ(err(2), 0);
    EXPECT_EQ(err(3), emu::dos::err::kAccessDenied);
    EXPECT_EQ(err(4), emu::dos::err::kAccessDenied);
    EXPECT_EQ(err(5), 0);
    EXPECT_EQ(reports[6].cx & emu::dos::attr::kReadOnly, emu::dos::attr::kReadOnly);
    EXPECT_EQ(err(7), 0);
    EXPECT_EQ(err(8), 0);
    EXPECT_EQ(err(9), emu::dos::err::kFileNotFound);
    EXPECT_FALSE(pc.read_file("RO.TXT"));
    EXPECT_FALSE(pc.read_file("MOVED.TXT"));
}

TEST_F(FilesTest, ErrorsNameWhatWentWrong) {
    pc.write_file("HERE.TXT", "x");
    ComImage img;
    img.text(kName, "HERE.TXT").text(kOther, "NODIR\\X.TXT").text(kBuf, "NOTHERE.TXT");
    Asm a(0x400);
    call(a, 0x5B00, kName);   // 0 create new: it exists
    call(a, 0x3D00, kBuf);    // 1 open: no such file
    call(a, 0x3D00, kOther);  // 2 open: no such folder
    call(a, 0x3D07, kName);   // 3 open: no such access mode
    a.mov(DI, kName);
    call(a, 0x5600, kBuf);  // 4 rename a file that is not there
    a.mov(DI, kName);
    call(a, 0x5600, kName);  // 5 rename onto a name that is taken
    a.mov(BX, 99);
    call(a, 0x3F00, kBuf, 1);  // 6 read from no handle
    run(img, a);
    ASSERT_EQ(reports.size(), 7u);
    const std::uint16_t want[] = {emu::dos::err::kFileExists,   emu::dos::err::kFileNotFound,
                                  emu::dos::err::kPathNotFound, emu::dos::err::kInvalidAccessCode,
                                  emu::dos::err::kFileNotFound, emu::dos::err::kAccessDenied,
                                  emu::dos::err::kInvalidHandle};
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(reports[i].carry) << i;
        EXPECT_EQ(reports[i].ax, want[i]) << i;
    }
}

TEST_F(FilesTest, DeviceNamesOpenDevices) {
    ComImage img;
    img.text(kName, "CON").text(kOther, "C:\\NUL.TXT").text(kData, "on screen");
    Asm a(0x400);
    call(a, 0x3D01, kName);  // 0 open CON for writing
    keep_handle(a);
    call(a, 0x4000, kData, 9);  // 1 write to it
    call(a, 0x3E00);            // 2
    call(a, 0x3D02, kOther);    // 3 open NUL
    keep_handle(a);
    call(a, 0x4000, kData, 9);  // 4 written away
    call(a, 0x3F00, kBuf, 9);   // 5 nothing to read
    call(a, 0x4400);            // 6 device information
    run(img, a);
    ASSERT_EQ(reports.size(), 7u);
    for (const auto& r : reports) EXPECT_FALSE(r.carry);
    EXPECT_NE(pc.transcript().find("on screen"), std::string::npos);
    EXPECT_EQ(reports[4].ax, 9);
    EXPECT_EQ(reports[5].ax, 0);
    EXPECT_EQ(reports[6].dx & 0x80, 0x80);  // a device
    EXPECT_FALSE(pc.read_file("NUL.TXT"));
}

TEST_F(FilesTest, AWriteOfNothingSetsTheLength) {
    pc.write_file("LONG.TXT", "0123456789");
    ComImage img;
    img.text(kName, "LONG.TXT");
    Asm a(0x400);
    call(a, 0x3D02, kName);
    keep_handle(a);
    call(a, 0x4200, 4);
    call(a, 0x4000, kData, 0);
    call(a, 0x3E00);
    run(img, a);
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(pc.read_file("LONG.TXT"), std::string("0123"));
}

}  // namespace

namespace {

TEST_F(FilesTest, DirectoriesAreMadeEnteredAndRemoved) {
    ComImage img;
    img.text(kName, "NEWDIR").text(kOther, "..").text(kData, "\\NEWDIR").text(0x2E0, "INSIDE.TXT");
    Asm a(0x400);
    call(a, 0x3900, kName);  // 0 make it
    call(a, 0x3900, kName);  // 1 again: there already
    call(a, 0x3B00, kName);  // 2 go in
    a.mov(SI, kBuf);
    call(a, 0x4700);         // 3 where we are (DL = 0: the current drive)
    call(a, 0x3C00, 0x2E0);  // 4 a file in it
    keep_handle(a);
    call(a, 0x3E00);          // 5
    call(a, 0x3A00, kData);   // 6 remove the folder we are in
    call(a, 0x3B00, kOther);  // 7 back up
    call(a, 0x3A00, kName);   // 8 not empty
    run(img, a);
    ASSERT_EQ(reports.size(), 9u);
    auto err = [&](int i) { return reports[i].carry ? reports[i].ax : 0; };
    EXPECT_EQ(err(0), 0);
    EXPECT_EQ(err(1), emu::dos::err::kAccessDenied);
    EXPECT_EQ(err(2), 0);
    auto prog = pc.programs().back().psp;
    EXPECT_EQ(pc.machine().read_string(prog, kBuf), "NEWDIR");
    EXPECT_EQ(err(4), 0);
    EXPECT_EQ(err(6), emu::dos::err::kRemoveCurrentDir);
    EXPECT_EQ(err(7), 0);
    EXPECT_EQ(err(8), emu::dos::err::kAccessDenied);
    EXPECT_EQ(pc.read_file("NEWDIR/INSIDE.TXT"), std::string());
}

TEST_F(FilesTest, ADuplicatedHandleSharesThePosition) {
    pc.write_file("TWO.TXT", "abcdef");
    ComImage img;
    img.text(kName, "TWO.TXT");
    Asm a(0x400);
    call(a, 0x3D00, kName);  // 0
    keep_handle(a);
    call(a, 0x4500);  // 1 a second handle
    a.push(AX);
    call(a, 0x3F00, kBuf, 2);  // 2 read 2 through the first
    call(a, 0x3E00);           // 3 close the first
    a.pop(BX);
    call(a, 0x3F00, kBuf + 2, 2);  // 4 the second goes on from there
    call(a, 0x3E00);               // 5
    run(img, a);
    ASSERT_EQ(reports.size(), 6u);
    for (const auto& r : reports) EXPECT_FALSE(r.carry);
    auto prog = pc.programs().back().psp;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pc.machine().ptr(prog, kBuf)), 4), "abcd");
}

}  // namespace

// Two host files that are one DOS name: every call on the name fails with
// access denied, and neither file (nor any other) is changed.
TEST_F(FilesTest, CaseTwinsAreAccessDeniedAndLeftAlone) {
    namespace fs = std::filesystem;
    auto host = [&](const char* n) -> std::optional<std::string> {
        std::ifstream in(pc.drive_c() / n, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::ofstream(pc.drive_c() / "twin.txt", std::ios::binary) << "lower";
    std::ofstream(pc.drive_c() / "TWIN.TXT", std::ios::binary) << "UPPER";
    pc.write_file("OTHER.TXT", "other");
    ComImage img;
    img.text(kName, "TWIN.TXT").text(kOther, "OTHER.TXT").text(kBuf, "NEW.TXT");
    Asm a(0x400);
    call(a, 0x3D00, kName);  // open
    call(a, 0x3D02, kName);  // open to write
    call(a, 0x3C00, kName);  // create
    call(a, 0x5B00, kName);  // create new
    call(a, 0x4100, kName);  // delete
    call(a, 0x4300, kName);  // attributes
    call(a, 0x4301, kName, 1);
    a.mov(DI, kBuf);
    call(a, 0x5600, kName);  // rename it
    a.mov(DI, kName);
    call(a, 0x5600, kOther);  // rename onto it
    run(img, a);
    ASSERT_EQ(reports.size(), 9u);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_TRUE(reports[i].carry) << i;
        EXPECT_EQ(reports[i].ax, emu::dos::err::kAccessDenied) << i;
    }
    EXPECT_EQ(host("twin.txt"), "lower");
    EXPECT_EQ(host("TWIN.TXT"), "UPPER");
    EXPECT_EQ(host("OTHER.TXT"), "other");
    EXPECT_FALSE(host("NEW.TXT"));
}

// A rename never replaces a file, and a create never truncates one its
// lookup did not find: here the host makes the new name's file while DOS
// waits for the disk, between the lookup and the change.
TEST_F(FilesTest, NewNamesNeverReplaceAHostFileThatCameMeanwhile) {
    pc.write_file("OLD.TXT", "old");
    // From INT 60h on, each disk call makes the next of the two files.
    int made = -1;
    pc.machine().set_service(0x60, [&](emu::ServiceCall&) {
        made = 0;
        return emu::Step::done();
    });
    pc.machine().set_service(0x13, [&](emu::ServiceCall& c) {
        const char* const late[] = {"LATE.TXT", "LATE2.TXT"};
        if (made >= 0 && made < 2) std::ofstream(pc.drive_c() / late[made++], std::ios::binary) << "late";
        c.regs().ah = 0;
        c.set_carry(false);
        return emu::Step::done();
    });
    ComImage img;
    img.text(kName, "OLD.TXT").text(kOther, "LATE.TXT").text(kBuf, "LATE2.TXT");
    Asm a(0x400);
    a.int_(0x60).mov(DI, kOther);
    call(a, 0x5600, kName);  // rename OLD.TXT to LATE.TXT
    call(a, 0x3C00, kBuf);   // create LATE2.TXT
    run(img, a);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].carry);
    EXPECT_EQ(reports[0].ax, emu::dos::err::kAccessDenied);
    EXPECT_TRUE(reports[1].carry);
    EXPECT_EQ(reports[1].ax, emu::dos::err::kAccessDenied);
    EXPECT_EQ(pc.read_file("OLD.TXT"), "old");
    EXPECT_EQ(pc.read_file("LATE.TXT"), "late");
    EXPECT_EQ(pc.read_file("LATE2.TXT"), "late");
}

// DOS takes directories of up to 63 characters: CHDIR into a deeper one
// and MKDIR of one fail with path not found, and the current directory is
// never returned cut short.
TEST_F(FilesTest, PathsDeeperThanDosGoesAreRefused) {
    const std::string six = "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF";
    std::string host_six = six;
    std::replace(host_six.begin(), host_six.end(), '\\', '/');
    pc.write_file(host_six + "/ABCDEF.AB/X.TXT", "x");   // 63 characters
    pc.write_file(host_six + "/ABCDEF.ABC/X.TXT", "x");  // 64
    // Names of up to 66 bytes, 80 bytes apart; the answer after them.
    constexpr std::uint16_t kDeep = 0x200, kTooDeep = 0x250, kNew = 0x2A0, kWhere = 0x300;
    ComImage img;
    img.text(kDeep, "\\" + six + "\\ABCDEF.AB").text(kTooDeep, "\\" + six + "\\ABCDEF.ABC");
    img.text(kNew, "\\" + six + "\\ABCDEF.ACD");
    Asm a(0x400);
    call(a, 0x3B00, kTooDeep);  // 0 into the 64-character one
    call(a, 0x3900, kNew);      // 1 make one of 64 characters
    call(a, 0x3B00, kDeep);     // 2 into the 63-character one
    a.mov(SI, kWhere);
    call(a, 0x4700);  // 3 where we are
    run(img, a);
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_TRUE(reports[0].carry);
    EXPECT_EQ(reports[0].ax, emu::dos::err::kPathNotFound);
    EXPECT_TRUE(reports[1].carry);
    EXPECT_EQ(reports[1].ax, emu::dos::err::kPathNotFound);
    EXPECT_FALSE(reports[2].carry);
    EXPECT_FALSE(reports[3].carry);
    auto prog = pc.programs().back().psp;
    EXPECT_EQ(pc.machine().read_string(prog, kWhere, 80), six + "\\ABCDEF.AB");
    EXPECT_FALSE(std::filesystem::exists(pc.drive_c() / host_six / "ABCDEF.ACD"));
}
