// Programs written to break the machine: data area values no BIOS would
// set, pointers into the ROM or across the top of memory, stores into the
// ROM. The guest may do any of it; the machine stays inside its 1 MiB and
// the ROM keeps its bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "emu/bios/bios.h"
#include "emu/bios/video.h"
#include "emu/testpc.h"
#include "emu_machine_asm.h"

using namespace emutest;

namespace {

constexpr emu::Time ms = emu::kMillisecond;

// The ROM as it stands, without the far-jump slot its stubs use (F000:0000).
std::vector<std::uint8_t> rom_image(const emu::Machine& m) { return {m.mem() + 0xF0004, m.mem() + 0x100000}; }

}  // namespace

// A store into the ROM never reads back, in the same block or later; the
// machine starts to watch loads from the ROM at the first such store, so
// the program makes one before it looks.
TEST(HostileRom, CpuStoresDoNotReadBack) {
    GuestRun g;
    const std::vector<std::uint8_t> rom = rom_image(g.m);
    Asm a(0x100);
    a.mov(AX, 0xF000).mov_sreg(DS, AX);
    a.db({0xC6, 0x06, 0x00, 0x09, 0x11});  // mov byte [0900h], 11h
    a.int_(0xF0);
    a.load_ax(0x0800).mov_r16(BX, AX);           // what the ROM holds
    a.db({0xC7, 0x06, 0x00, 0x08, 0x5A, 0xA5});  // mov word [0800h], A55Ah
    a.load_ax(0x0800).mov_r16(CX, AX);           // read back at once
    a.db({0xC6, 0x06, 0x01, 0x08, 0x77});        // mov byte [0801h], 77h
    a.db({0x8A, 0x16, 0x01, 0x08});              // mov dl, [0801h]
    a.int_(0xF0);
    a.jmp("next").label("next");
    a.load_ax(0x0800).int_(0xF0);  // in a later block
    a.mov(AX, 0x1000).mov_sreg(DS, AX).int_(0xF1);
    g.start(a);
    ASSERT_TRUE(g.run()) << (g.m.faulted() ? g.m.fault()->report : "");
    ASSERT_EQ(g.reports.size(), 3u);
    EXPECT_EQ(g.reports[1].cx, g.reports[1].bx);
    EXPECT_EQ(g.reports[1].dl, std::uint8_t(g.reports[1].bx >> 8));
    EXPECT_EQ(g.reports[2].ax, g.reports[1].bx);
    EXPECT_TRUE(rom_image(g.m) == rom);
}

// A restart puts back the ROM as it was built, whatever became of it.
TEST(HostileRom, RestartReloadsTheRom) {
    GuestRun g;
    const std::vector<std::uint8_t> rom = rom_image(g.m);
    Asm a(0x100);
    a.sti().here_forever();
    g.start(a);
    g.m.run_for(1 * ms);
    std::memset(g.m.raw_memory() + 0xF0100, 0xCC, 0x100);
    std::memset(g.m.raw_memory() + 0xFE000, 0xCC, 0x100);
    g.m.reboot();
    g.m.run_for(20 * ms);
    EXPECT_TRUE(rom_image(g.m) == rom);
}

// ---- the video BIOS over a data area no BIOS would leave --------------------

namespace {

// Bytes of memory that no INT 10h call may touch: everything but the
// vector table, the data area, the video memory and the test program.
std::vector<std::uint8_t> outside_video(const emu::Machine& m) {
    std::vector<std::uint8_t> v(m.mem() + 0x500, m.mem() + 0x10000);  // the program is at 1000:0100
    v.insert(v.end(), m.mem() + 0x20000, m.mem() + 0xA0000);
    v.insert(v.end(), m.mem() + 0xC0000, m.mem() + 0xF0000);
    return v;
}

// Index of the first byte that differs, -1 for none.
long first_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) return long(i);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

struct DataAreaWord {
    std::uint16_t off, value;
};

struct VideoCase {
    const char* what;
    std::vector<DataAreaWord> area;  // written by the program before the call
    std::uint16_t ax, bx, cx, dx, es, bp;
};

void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.what; }

class HostileVideo : public ::testing::TestWithParam<VideoCase> {};

}  // namespace

TEST_P(HostileVideo, StaysInsideTheVideoMemory) {
    const VideoCase& p = GetParam();
    GuestRun g;
    Asm a(0x100);
    a.mov(AX, 0x40).mov_sreg(ES, AX);
    for (const DataAreaWord& w : p.area)
        a.db({0x26, 0xC7, 0x06}).dw(w.off).dw(w.value);  // mov es:[off], value
    a.mov(AX, p.es).mov_sreg(ES, AX).mov(BP, p.bp);
    a.mov(AX, p.ax).mov(BX, p.bx).mov(CX, p.cx).mov(DX, p.dx).int_(0x10).int_(0xF0);
    a.int_(0xF1);
    const std::vector<std::uint8_t> rom = rom_image(g.m);
    g.start(a);
    const std::vector<std::uint8_t> before = outside_video(g.m);
    ASSERT_TRUE(g.run(2000 * ms)) << p.what << (g.m.faulted() ? g.m.fault()->report : "");
    EXPECT_EQ(g.reports.size(), 1u) << p.what;
    const std::vector<std::uint8_t> after = outside_video(g.m);
    EXPECT_EQ(first_difference(after, before), -1) << p.what;
    EXPECT_TRUE(rom_image(g.m) == rom) << p.what;
    // What the screen shows is read from the video memory too.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) (void)g.m.video().cell(r, c, g.m.video().active_page());
}

INSTANTIATE_TEST_SUITE_P(
    DataArea, HostileVideo,
    ::testing::Values(
        VideoCase{"teletype, FFFFh columns", {{0x4A, 0xFFFF}, {0x50, 0x1850}}, 0x0E41, 0, 0, 0, 0, 0},
        VideoCase{"teletype, FFFFh page size, page 7",
                  {{0x4C, 0xFFFF}, {0x62, 0x0007}, {0x5E, 0x1850}},
                  0x0E41,
                  0,
                  0,
                  0,
                  0,
                  0},
        VideoCase{"teletype, FFFFh cursor", {{0x50, 0xFFFF}}, 0x0E41, 0, 0, 0, 0, 0},
        VideoCase{"teletype at the bottom, 256 rows of FFFFh columns",
                  {{0x4A, 0xFFFF}, {0x84, 0x00FF}, {0x50, 0xFFFF}},
                  0x0E0A,
                  0,
                  0,
                  0,
                  0,
                  0},
        VideoCase{"write FFFFh characters from an FFFFh cursor",
                  {{0x4A, 0xFFFF}, {0x50, 0xFFFF}},
                  0x0941,
                  0x001F,
                  0xFFFF,
                  0,
                  0,
                  0},
        VideoCase{"read the character at an FFFFh cursor",
                  {{0x4A, 0xFFFF}, {0x4C, 0xFFFF}, {0x50, 0xFFFF}},
                  0x0800,
                  0x0700,
                  0,
                  0,
                  0,
                  0},
        VideoCase{"scroll the whole screen, FFFFh columns",
                  {{0x4A, 0xFFFF}, {0x84, 0x00FF}},
                  0x0601,
                  0x0700,
                  0,
                  0xFFFF,
                  0,
                  0},
        VideoCase{"string from FFFF:FFFF, FFFFh long", {}, 0x1303, 0x001F, 0xFFFF, 0, 0xFFFF, 0xFFFF},
        VideoCase{"string from FFFF:FFFF, FFFFh columns",
                  {{0x4A, 0xFFFF}, {0x4C, 0xFFFF}},
                  0x1301,
                  0x001F,
                  0xFFFF,
                  0x1850,
                  0xFFFF,
                  0xFFFF},
        VideoCase{"palette read into the ROM", {}, 0x1017, 0, 0x0100, 0, 0xF000, 0}));

// A program that only writes the data area: the screen is still read from
// the text segment, wrapped inside it (an odd page size puts characters
// on attribute bytes, so every byte here is the same).
TEST(HostileScreen, IsReadFromTheTextSegment) {
    GuestRun g;
    const std::vector<std::uint8_t> text(0x8000, 'H');
    g.m.write_linear(0xB8000, text.data(), text.size());
    for (const DataAreaWord& w : {DataAreaWord{0x4A, 0xFFFF}, {0x4C, 0xFFFF}, {0x62, 0x0007}, {0x5E, 0xFFFF}})
        g.m.wr16(0x40, w.off, w.value);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            const emu::Cell k = g.m.video().cell(r, c, 7);
            ASSERT_EQ(k.ch, 'H') << r << "," << c;
            ASSERT_EQ(k.attr, 'H') << r << "," << c;
        }
}

// ---- DOS and the mouse driver writing where the program points -------------

namespace {

// A .COM file: a jump to the code at 400h, NUL-terminated names at 200h
// ("D.TXT"), 210h ("*.*") and 220h ("SUB").
std::string com_file(Asm code) {
    code.mov(AX, 0x4C00).int_(0x21);
    std::string image(0x300, '\0');
    const std::uint16_t rel = 0x400 - 0x103;
    image[0] = char(0xE9);
    image[1] = char(rel & 0xFF);
    image[2] = char(rel >> 8);
    image.replace(0x100, 5, "D.TXT");
    image.replace(0x110, 3, "*.*");
    image.replace(0x120, 3, "SUB");
    image.append(code.bytes().begin(), code.bytes().end());
    return image;
}

struct ServiceCase {
    const char* what;
    std::function<void(Asm&)> code;
};

void PrintTo(const ServiceCase& c, std::ostream* os) { *os << c.what; }

class HostileDos : public ::testing::TestWithParam<ServiceCase> {};

}  // namespace

TEST_P(HostileDos, ServicesLeaveTheRomAlone) {
    const ServiceCase& p = GetParam();
    emu::TestPC pc;
    pc.write_file("D.TXT", std::string(512, 'x'));
    std::filesystem::create_directory(pc.drive_c() / "SUB");
    int reports = 0;
    pc.machine().set_service(0xF0, [&](emu::ServiceCall&) {
        ++reports;
        return emu::Step::done();
    });
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    const std::vector<std::uint8_t> rom = rom_image(pc.machine());
    Asm a(0x400);
    p.code(a);
    a.mov(AX, 0x1000).mov_sreg(DS, AX).int_(0xF0);
    pc.write_file("T.COM", com_file(a));
    ASSERT_TRUE(pc.run("T")) << p.what << pc.fault_report();
    EXPECT_EQ(reports, 1) << p.what;
    EXPECT_TRUE(rom_image(pc.machine()) == rom) << p.what;
    // The keyboard BIOS in the ROM still answers, and so does the prompt.
    ASSERT_TRUE(pc.run("REM")) << p.what << pc.fault_report();
    EXPECT_FALSE(pc.machine().faulted()) << p.what;
}

INSTANTIATE_TEST_SUITE_P(
    IntoTheRom, HostileDos,
    ::testing::Values(
        ServiceCase{"read (3Fh)",
                    [](Asm& a) {
                        a.mov(AX, 0x3D00).mov(DX, 0x200).int_(0x21).mov_r16(BX, AX);
                        a.mov(AX, 0xF000).mov_sreg(DS, AX).mov(DX, 0x1000).mov(CX, 0x200);
                        a.mov(AX, 0x3F00).int_(0x21);
                    }},
        ServiceCase{
            "find first (4Eh) into a DTA in the ROM",
            [](Asm& a) {
                a.push_sreg(DS).mov(AX, 0xF000).mov_sreg(DS, AX).mov(DX, 0x2000).mov(AX, 0x1A00).int_(0x21);
                a.pop_sreg(DS).mov(CX, 0x0010).mov(DX, 0x210).mov(AX, 0x4E00).int_(0x21);
                a.mov(AX, 0x4F00).int_(0x21);
            }},
        ServiceCase{
            "current directory (47h)",
            [](Asm& a) {
                a.mov(DX, 0x220).mov(AX, 0x3B00).int_(0x21);
                a.mov(AX, 0xF000).mov_sreg(DS, AX).mov(SI, 0x3000).mov(DX, 0).mov(AX, 0x4700).int_(0x21);
            }},
        ServiceCase{"mouse state (INT 33h 16h)",
                    [](Asm& a) {
                        a.mov(AX, 0).int_(0x33);
                        a.mov(AX, 0xF000).mov_sreg(ES, AX).mov(DX, 0x4000).mov(AX, 0x0016).int_(0x33);
                    }},
        ServiceCase{"read across the start of the ROM", [](Asm& a) {
                        a.mov(AX, 0x3D00).mov(DX, 0x200).int_(0x21).mov_r16(BX, AX);
                        a.mov(AX, 0xEFFF).mov_sreg(DS, AX).mov(DX, 0x00F8).mov(CX, 0x200);
                        a.mov(AX, 0x3F00).int_(0x21);
                    }}));

// ---- every service, random registers, a hostile data area ------------------
//
// A loop calls one service a turn with registers drawn from values programs
// get wrong (0, FFFFh, segments at the ROM and the top of memory), over a
// data area with some words set the same way. Memory below the video
// memory is put back before each turn, so a call that wrecks the vector
// table or the memory chain does not end the run; the ROM must stay as it
// is and the machine must not fault. Under the sanitizers (scripts/
// sanitize.sh) any host access outside guest memory stops the test.

namespace {

// Functions that return without a key or a program's end.
struct ServiceTable {
    std::uint8_t intno;
    std::vector<std::uint8_t> functions;
};

const std::vector<ServiceTable>& services() {
    static const std::vector<ServiceTable> t = {
        {0x10, {0x00, 0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x1A}},
        {0x16, {0x01, 0x02, 0x11, 0x12}},
        {0x1A, {0x00, 0x02, 0x04}},
        {0x21, {0x02, 0x06, 0x09, 0x0E, 0x19, 0x1A, 0x25, 0x2A, 0x2C, 0x2F, 0x30, 0x33, 0x35, 0x36,
                0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x45, 0x46, 0x47,
                0x48, 0x49, 0x4A, 0x4E, 0x4F, 0x51, 0x52, 0x54, 0x56, 0x57, 0x59, 0x5A, 0x5B, 0x62}},
        {0x33, {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
                0x0F, 0x10, 0x13, 0x15, 0x16, 0x17, 0x1A, 0x1B, 0x1D, 0x1E, 0x21, 0x24}},
    };
    return t;
}

constexpr std::uint16_t kHostileWords[] = {0x0000, 0x0001, 0x007F, 0x0080, 0x00FF,
                                           0x0100, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF};
constexpr std::uint16_t kHostileSegments[] = {0x0000, 0x0040, 0xA000, 0xB800, 0xEFFF, 0xF000, 0xFFFF};
// Words of the data area the video, keyboard and mouse code read.
constexpr std::uint16_t kDataAreaWords[] = {0x1A, 0x1C, 0x49, 0x4A, 0x4C, 0x4E, 0x50, 0x52, 0x5E,
                                            0x60, 0x62, 0x63, 0x80, 0x82, 0x84, 0x85, 0x87};

class Turns {
  public:
    Turns(emu::TestPC& pc, std::uint32_t seed, int turns) : pc_(pc), rng_(seed), left_(turns) {}

    // INT F0h, once a turn: check the last call, set up the next.
    emu::Step turn(emu::ServiceCall& c) {
        emu::Machine& m = pc_.machine();
        emu::Regs& r = c.regs();
        if (snapshot_.empty()) {
            psp_ = pc_.programs().back().psp;
            snapshot_.resize(0xA0000);
            m.read_linear(0, snapshot_.data(), snapshot_.size());
            rom_ = rom_image(m);
            site_ = c.return_address().linear() + 1;  // the number of the INT that follows
        } else {
            ++done_;
            if (rom_image(m) != rom_) failure_ = "the ROM changed after " + last_;
        }
        // Everything below the program's stack as it was.
        const std::uint32_t stack = emu::linear(psp_, 0x1000);
        m.write_linear(0, snapshot_.data(), stack);
        m.write_linear(stack + 0xF000, snapshot_.data() + stack + 0xF000, snapshot_.size() - stack - 0xF000);
        m.invalidate_code(0, 0xA0000);
        if (left_-- <= 0 || !failure_.empty()) {
            set_call(0x21);
            r.ax = 0x4C00;
            return emu::Step::done();
        }
        for (std::uint16_t w : kDataAreaWords)
            if (pick(4) == 0) m.wr16(0x40, w, word());
        const ServiceTable& s = services()[pick(services().size())];
        set_call(s.intno);
        r.ax = std::uint16_t(s.functions[pick(s.functions.size())] << 8 | (word() & 0xFF));
        r.bx = s.intno == 0x21 && r.ah == 0x3F ? std::uint16_t(5 + pick(15)) : word();
        r.cx = word();
        r.dx = word();
        r.si = word();
        r.di = word();
        r.bp = word();
        r.ds = segment();
        r.es = segment();
        last_ = "INT " + std::to_string(s.intno) + " AX=" + std::to_string(r.ax) +
                " BX=" + std::to_string(r.bx) + " CX=" + std::to_string(r.cx) +
                " DX=" + std::to_string(r.dx) + " DS=" + std::to_string(r.ds) + " ES=" + std::to_string(r.es);
        return emu::Step::done();
    }

    int done() const { return done_; }
    const std::string& failure() const { return failure_; }
    const std::string& last() const { return last_; }

  private:
    std::size_t pick(std::size_t n) { return std::size_t(rng_() % n); }
    std::uint16_t word() {
        return pick(3) == 0 ? std::uint16_t(rng_()) : kHostileWords[pick(std::size(kHostileWords))];
    }
    std::uint16_t segment() {
        return pick(3) == 0 ? std::uint16_t(rng_()) : kHostileSegments[pick(std::size(kHostileSegments))];
    }
    void set_call(std::uint8_t intno) {
        pc_.machine().write_linear(site_, &intno, 1);
        pc_.machine().invalidate_code(site_ - 1, site_ + 1);
    }

    emu::TestPC& pc_;
    std::mt19937 rng_;
    int left_;
    int done_ = 0;
    std::uint16_t psp_ = 0;
    std::uint32_t site_ = 0;
    std::vector<std::uint8_t> snapshot_, rom_;
    std::string last_, failure_;
};

}  // namespace

TEST(HostileServices, RandomCallsOverAHostileDataAreaStayInside) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        emu::TestPC pc;
        pc.write_file("D.TXT", std::string(512, 'x'));
        Turns turns(pc, seed, 400);
        pc.machine().set_service(0xF0, [&turns](emu::ServiceCall& c) { return turns.turn(c); });
        ASSERT_TRUE(pc.boot()) << pc.fault_report();
        Asm a(0x100);
        a.label("turn").int_(0xF0).int_(0x21).jmp("turn");
        pc.write_file("T.COM", std::string(a.bytes().begin(), a.bytes().end()));
        const std::uint64_t prompts = pc.prompts();
        pc.type("T");
        pc.press("Enter", 0);
        const bool back = pc.run_until([&] { return pc.at_prompt_since(prompts); }, 60000);
        EXPECT_EQ(turns.failure(), "");
        ASSERT_TRUE(back) << "stuck after " << turns.done() << " calls, in " << turns.last() << "\n"
                          << pc.fault_report();
        EXPECT_EQ(turns.done(), 400);
    }
}
