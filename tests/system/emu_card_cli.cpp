// tam-emu's options for the card, the mouse and the screen: jumpers, no
// card, no mouse driver, the driver's state size, the mouse step, the
// mixer grid and screenshots.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "emu/testpc.h"
#include "tam_emu_process.h"

namespace {

namespace fs = std::filesystem;

using Result = emutest::TamEmuResult;

// A drive C: holding the device test programs, for the whole file; gone
// when the tests end.
struct Drive {
    fs::path path;
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    Drive() : path(fs::temp_directory_path() / ("tam-emu-cli-" + std::to_string(::getpid()))) {
        fs::create_directories(path);
        // A directory left by an earlier process with the same id may still hold these files, so
        // existing copies are overwritten instead of raising an error.
        for (const char* f : {"CARDTEST.COM", "MOUSETST.COM", "GFXDEMO.COM"})
            fs::copy_file(emu::TestPC::dos_build_dir() / f, path / f, fs::copy_options::overwrite_existing);
    }
    // The error_code form of remove_all reports failure without a filesystem exception, which must
    // not leave a destructor. The result is ignored.
    ~Drive() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};
// The static is built on the first call and destroyed at process exit, so the tests of one process
// share the directory. Files a test puts there, such as shot.png and BADBDA.COM, stay for the
// tests after it.
const fs::path& drive() {
    static const Drive d;
    return d.path;
}

// The arguments travel as one string, so a step containing blanks needs its own quotes inside
// `args`.
Result tam_emu(const std::string& args) {
    return emutest::run_tam_emu("--drive-c " + drive().string() + " " + args);
}

// Finds the text anywhere in the output, so several checks on one result say nothing about the
// order of the lines.
bool has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

struct Png {
    int width = 0, height = 0;
};
// Only the size is wanted, so the read is begun but never finished, and png_image_free releases
// what libpng holds. A missing or unreadable file gives 0 x 0, which fails the caller's size
// checks.
Png read_png(const fs::path& file) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    Png r;
    if (!png_image_begin_read_from_file(&img, file.c_str())) return r;
    r.width = int(img.width);
    r.height = int(img.height);
    png_image_free(&img);
    return r;
}

}  // namespace

TEST(TamEmuDevices, BadDeviceArgumentsGetUsageAndStatusTwo) {
    // The list covers values off the jumper positions, missing and surplus fields, blanks, signs,
    // leading zeros and prefixes inside numbers, contradicting options, and options without a
    // usable value. Each must end in status 2 with the usage text, not in a run with a guessed
    // setting.
    for (const char* args : {"--card 230,7,1",
                             "--card 220,3,1",
                             "--card 220,7,2",
                             "--card 220,7",
                             "--card 220,7,1,0",
                             "--card x",
                             "--card 220,7,1,",
                             "--card 0x220,7,1",
                             "--card \" 220,7,1\"",
                             "--card \"220 ,7,1\"",
                             "--card \"220,7,1 \"",
                             "--card +220,7,1",
                             "--card 220,+7,1",
                             "--card 220,07,1",
                             "--card 220,,7,1",
                             "--card 220hh,7,1",
                             "--card 220,7,1 --no-card",
                             "--no-card --card 240,5,3",
                             "--mouse-state-bytes -1",
                             "--mouse-state-bytes many",
                             "--no-card=1",
                             "--step \"mouse 10\"",
                             "--step \"mouse 10,20 middle\"",
                             "--step \"mouse 10,20 left x\"",
                             "--screenshot"}) {
        Result r = tam_emu(args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.out;
        EXPECT_TRUE(has(r.out, "usage: tam-emu")) << args;
    }
}

// The card and no card at once: one message naming both.
TEST(TamEmuDevices, CardAndNoCardAreRefusedTogether) {
    // Both orders are tried, once with the value after a blank and once after an equals sign.
    for (const char* args : {"--card 220,7,1 --no-card", "--no-card --card=240,5,3"}) {
        Result r = tam_emu(args);
        EXPECT_EQ(r.status, 2) << args;
        // Either order of the two names is accepted, as long as one message holds both.
        EXPECT_TRUE(has(r.out, "--card and --no-card contradict each other") ||
                    has(r.out, "--no-card and --card contradict each other"))
            << args << "\n"
            << r.out;
    }
}

TEST(TamEmuDevices, TheCardSitsWhereTheJumpersSay) {
    // The base may carry an h suffix, although the 0x prefix is refused above. CARDTEST first
    // probes 240h, where the card sits, with reset, IRQ 10 and DMA 3, then turns to 220h, where
    // the reset must find nothing.
    Result r = tam_emu("--card 240h,10,3 --step \"run CARDTEST B240 R I10 D3,10 B220 R\" --screen");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "reset=AA"));
    EXPECT_TRUE(has(r.out, "irq=10 count=1"));
    EXPECT_TRUE(has(r.out, "dma=3 count=1 byte=80 tc=1"));
    EXPECT_TRUE(has(r.out, "reset=none"));
    // Without a card the default address has to stay silent too.
    r = tam_emu("--no-card --step \"run CARDTEST R\" --screen");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "reset=none"));
}

TEST(TamEmuDevices, TheMixerGridShowsEveryRegister) {
    // The program sets two registers before the grid is printed: 9C must appear in row 20 at
    // column 2, and 5A in row 30 at column F. The remaining values of those rows are checked as
    // well, so a write that spills into a neighbour fails.
    Result r = tam_emu("--step \"run CARDTEST M22=9C M3F=5A\" --mixer");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "00: 00 00 00 00 99 00 00 00 00 00 00 00 00 00 00 00\n"));
    EXPECT_TRUE(has(r.out, "20: 00 00 9C 00 00 00 99 00 00 00 00 00 00 00 00 00\n"));
    EXPECT_TRUE(has(r.out, "30: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 5A\n"));
    EXPECT_TRUE(has(r.out, "F0: "));
    // With no card to answer, the grid is still printed and its reads give FF.
    r = tam_emu("--no-card --mixer");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "00: FF FF FF"));
}

TEST(TamEmuDevices, MouseOptionsAndTheMouseStep) {
    Result r = tam_emu("--no-mouse --step \"run MOUSETST D\" --screen");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "driver=no"));
    // The size given on the command line must come back through the driver, as MOUSETST reports
    // it.
    r = tam_emu("--mouse-state-bytes 1200 --step \"run MOUSETST Z\" --screen");
    EXPECT_TRUE(has(r.out, "state=1200")) << r.out;
    // MOUSETST waits for a key while the step clicks twice at (216, 64).
    r = tam_emu(
        "--step \"type MOUSETST R K P0 Q\" --step \"keys Enter\" --step \"mouse 216,64 left 2\" "
        "--step \"keys Enter\" --step \"wait 500\" --screen");
    ASSERT_EQ(r.status, 0) << r.out;
    // Two presses of button 0 are counted with the position of the click, and the line after it
    // shows the button released again.
    EXPECT_TRUE(has(r.out, "presses0=2 at=216,64"));
    EXPECT_TRUE(has(r.out, "pos=216,64 buttons=0"));
}

TEST(TamEmuDevices, ScreenshotsOfAGraphicsPictureAndOfATextScreen) {
    const fs::path shot = drive() / "shot.png";
    struct Case {
        std::string steps;
        int width, height;
    };
    // The GFXDEMO cases type the command and then wait, so the picture is taken 2000 ms after
    // Enter without asking for a return to the prompt. The last case is a text screen: 80 columns
    // of 8 pixels by 25 rows of 16 lines give 640 x 400.
    const Case cases[] = {
        {"--step \"type GFXDEMO 12\" --step \"keys Enter\" --step \"wait 2000\"", 640, 480},
        {"--step \"type GFXDEMO 13\" --step \"keys Enter\" --step \"wait 2000\"", 320, 200},
        {"--step \"run CARDTEST R\"", 640, 400},
    };
    for (const Case& c : cases) {
        // The picture of the previous case is removed first; otherwise a run that writes nothing
        // would be measured by the old file.
        fs::remove(shot);
        Result r = tam_emu(c.steps + " --screenshot " + shot.string());
        ASSERT_EQ(r.status, 0) << r.out;
        Png p = read_png(shot);
        EXPECT_EQ(p.width, c.width) << c.steps;
        EXPECT_EQ(p.height, c.height) << c.steps;
    }
    // The parent directories do not exist, so the file cannot be created, and the option has to
    // say so by name.
    Result r = tam_emu("--screenshot " + (drive() / "no" / "such" / "x.png").string());
    EXPECT_TRUE(has(r.out, "--screenshot: cannot create")) << r.out;
}

// The screen reports show what the adapter can show, whatever a program
// writes into the data area's column count and row count: here FFFFh
// columns and 256 rows, which once made --screen print 16 million cells.
TEST(TamEmuDevices, ScreenReportsKeepToTheAdaptersSize) {
    // mov ax,40h; mov ds,ax; mov word [4Ah],FFFFh; mov byte [84h],FFh;
    // mov ax,4C00h; int 21h
    const unsigned char program[] = {0xB8, 0x40, 0x00, 0x8E, 0xD8, 0xC7, 0x06, 0x4A, 0x00, 0xFF, 0xFF,
                                     0xC6, 0x06, 0x84, 0x00, 0xFF, 0xB8, 0x00, 0x4C, 0xCD, 0x21};
    {
        // Binary mode keeps the machine code byte for byte. The file is closed before tam-emu
        // starts, so the guest finds the whole program on drive C:.
        FILE* f = std::fopen((drive() / "BADBDA.COM").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(program, 1, sizeof program, f), sizeof program);
        std::fclose(f);
    }
    // Both reports are checked, since each walks the screen's rows and columns.
    for (const char* report : {"--screen", "--attrs"}) {
        Result r = tam_emu(std::string("--step \"run BADBDA\" ") + report);
        ASSERT_EQ(r.status, 0) << report;
        int lines = 0;
        std::size_t widest = 0, start = 0;
        // Counts the lines ended by a newline and measures the widest in bytes, not characters;
        // text after the last newline is not counted.
        for (std::size_t at; (at = r.out.find('\n', start)) != std::string::npos; start = at + 1) {
            ++lines;
            widest = std::max(widest, at - start);
        }
        EXPECT_EQ(lines, 50) << report;                    // 400 scan lines in 8-line cells
        // A cell takes at most three bytes, so 80 cells need no more than 240.
        EXPECT_LE(widest, std::size_t(80 * 3)) << report;  // 80 cells, as UTF-8 or hex
    }
}
