// When the pop-up starts: the hot key at the prompt, over a program that
// does not call DOS, during a slow disk call, with the next byte coming in
// while the hooks read port 60h; which combinations count; the multiplex
// answers; a disk call's flags through the disk hook.
#include "tests/system/mix_resident_support.h"

#include <set>

#include "emu/devices/keyboard_controller.h"
#include "emu/service.h"

namespace {

using namespace mixres;

// At the prompt the interpreter waits inside DOS (InDOS 1): the hot key
// leaves a pending request, and DOS's idle call starts the pop-up.
TEST(HotKey, AtThePromptStartsFromDosIdle) {
    MixPC m;
    ASSERT_TRUE(m.booted());
    m.run("TAM-MIX");
    m.pc().press("Alt+1", 0);
    ASSERT_TRUE(m.wait_open());
    EXPECT_EQ(1, m.mix("idle_depth")) << "started inside the idle hook";
    EXPECT_EQ(0, m.mix("popup_pending"));
    ASSERT_TRUE(m.close_popup());
    // Nothing of the hot key reached the command line.
    EXPECT_EQ("hi\r\n", m.run("ECHO hi"));
}

// A program that never calls DOS: the pop-up opens inside the keyboard
// interrupt, and the program stands still until it closes.
TEST(HotKey, OverAProgramWithoutDosCallsOpensAtOnce) {
    MixPC m;
    ASSERT_TRUE(m.booted());
    m.run("TAM-MIX");
    ASSERT_TRUE(m.start("MIXPROBE SPIN", kProbe, "probe_ready"));
    m.pc().press("Alt+1", 0);
    ASSERT_TRUE(m.wait_open(20));
    EXPECT_EQ(0, m.mix("idle_depth"));
    std::uint32_t counter = m.pc().variable<std::uint32_t>(kProbe, "probe_counter");
    m.pc().wait_ms(200);
    EXPECT_EQ(counter, m.pc().variable<std::uint32_t>(kProbe, "probe_counter")) << "the program waits";
    ASSERT_TRUE(m.close_popup());
    m.pc().wait_ms(50);
    EXPECT_NE(counter, m.pc().variable<std::uint32_t>(kProbe, "probe_counter")) << "and goes on";
    m.release(kProbe, "probe_release");
}

// During a disk BIOS call the hot key is only remembered; the first timer
// tick after the call starts the pop-up, and the hot key's character, which
// the BIOS stored meanwhile, is gone when the program reads the keyboard.
TEST(HotKey, DuringASlowDiskCallWaitsForTheFirstFreeTick) {
    emu::MachineOptions o;
    o.disk.delay = 600 * emu::kMillisecond;
    MixPC m(o);
    ASSERT_TRUE(m.booted());
    m.run("TAM-MIX");
    ASSERT_TRUE(m.start("MIXPROBE DISK", kProbe, "probe_ready"));
    ASSERT_TRUE(m.pc().run_until([&] { return m.mix("disk_busy") == 1; }, 1000));
    m.pc().press("Alt+1", 100);
    EXPECT_EQ(1, m.mix("popup_pending"));
    EXPECT_FALSE(m.in_popup());
    EXPECT_EQ(1, m.mix("disk_busy"));

    ASSERT_TRUE(m.wait_open(1500));
    EXPECT_EQ(1, m.var(kProbe, "probe_disk_done")) << "not before the call came back";
    EXPECT_EQ(0, m.mix("disk_busy"));
    EXPECT_EQ(0, m.mix("popup_pending"));
    EXPECT_EQ(0, m.mix("idle_depth"));
    ASSERT_TRUE(m.close_popup());
    EXPECT_EQ("keyboard buffer empty\r\n", m.release(kProbe, "probe_release"));
}

// Every read of port 60h, with who made it and when, on its way to the
// keyboard controller.
class Port60Reads : public emu::Device {
  public:
    struct Read {
        std::uint16_t cs;
        std::uint8_t value;
        emu::Time when;
    };
    explicit Port60Reads(emu::Machine& m) : m_(m) { m.ports().map(0x60, 1, this); }
    ~Port60Reads() override { m_.ports().map(0x60, 1, &m_.keyboard()); }
    std::uint8_t in8(std::uint16_t port) override {
        std::uint8_t v = m_.keyboard().in8(port);
        reads.push_back({m_.regs().cs, v, m_.now()});
        return v;
    }
    void out8(std::uint16_t port, std::uint8_t v) override { m_.keyboard().out8(port, v); }
    void advance(emu::Time now) override { m_.keyboard().advance(now); }
    std::vector<Read> reads;

  private:
    emu::Machine& m_;
};

// The interrupt of the hot key's make code, as the reads of port 60h show
// it: the hook in front of TAM-MIX reads 02h, then TAM-MIX's hook reads,
// then the BIOS; the keyboard's next byte comes in a byte time after the
// first read, wherever the others then are.
struct HotKeyReads {
    bool found = false;
    std::uint8_t mix = 0;                     // TAM-MIX's first read
    std::uint8_t bios = 0;                    // the BIOS's read
    emu::Time mix_after = 0, bios_after = 0;  // after the front hook's read
};

HotKeyReads hot_key_reads(const std::vector<Port60Reads::Read>& reads, std::uint16_t front,
                          std::uint16_t mix) {
    HotKeyReads h;
    std::size_t i = 0;
    while (i < reads.size() && !(reads[i].cs == front && reads[i].value == 0x02)) ++i;
    if (i == reads.size()) return h;
    const emu::Time start = reads[i].when;
    bool mix_seen = false;
    for (++i; i < reads.size() && reads[i].cs != front; ++i) {
        if (reads[i].cs == mix && !mix_seen) {
            mix_seen = true;
            h.mix = reads[i].value;
            h.mix_after = reads[i].when - start;
        } else if (reads[i].cs == emu::kRomSegment) {
            h.found = mix_seen;
            h.bios = reads[i].value;
            h.bios_after = reads[i].when - start;
            break;
        }
    }
    return h;
}

struct RaceCase {
    const char* what;
    std::vector<std::uint8_t> bytes;  // Alt and 1 pressed, then ...
    std::uint8_t next;                // the byte after 1's make code
};

class HotKeyRace : public ::testing::TestWithParam<RaceCase> {};

// A keyboard utility loaded after TAM-MIX reads port 60h first and takes its
// time before it passes the hot key on, so the keyboard's next byte comes in
// while TAM-MIX's hook and the BIOS behind it read the port: before TAM-MIX
// looks, between its look and the BIOS's, or after both. As on a PC,
// TAM-MIX opens when the byte it read was the hot key's and only then;
// nothing reaches the command line, and no key is left down.
TEST_P(HotKeyRace, TheNextByteComingInWhileTheHooksReadPort60h) {
    const RaceCase& rc = GetParam();
    MixPC m;
    ASSERT_TRUE(m.booted());
    m.run("TAM-MIX");
    m.run("KEYLAG 02");
    const std::uint16_t front = *m.pc().program_segment("KEYLAG");
    const std::uint16_t mix = *m.pc().program_segment(kMix);
    Port60Reads log(m.machine());
    auto press = [&](std::uint16_t turns) {
        m.set("KEYLAG", "lag_turns", turns);
        log.reads.clear();
        m.pc().send_scan_codes(rc.bytes);
        const bool opened = m.wait_open(300);
        m.pc().wait_ms(5);  // the BIOS's read, after TAM-MIX has started
        const HotKeyReads h = hot_key_reads(log.reads, front, mix);
        EXPECT_TRUE(h.found) << turns << " turns";
        EXPECT_EQ(opened, h.mix == 0x02) << turns << " turns: TAM-MIX read " << int(h.mix);
        if (opened) {
            EXPECT_TRUE(m.close_popup());
        }
        m.pc().wait_ms(20);
        EXPECT_EQ(0, m.machine().rd8(0x40, 0x17) & 0x0F) << turns << " turns: a shift key left down";
        return h;
    };
    // Where TAM-MIX and the BIOS read when the front hook does not wait, and
    // what a turn of its wait costs.
    const HotKeyReads quick = press(0), slower = press(1000);
    ASSERT_TRUE(quick.found && slower.found);
    const emu::Time turn = (slower.mix_after - quick.mix_after) / 1000;
    ASSERT_GT(turn, 0u);
    const emu::Time byte = emu::KeyboardController::kByteTime;
    const std::uint16_t first = std::uint16_t((byte - quick.bios_after) / turn - 4);
    const std::uint16_t last = std::uint16_t((byte - quick.mix_after) / turn + 4);
    std::set<std::pair<std::uint8_t, std::uint8_t>> met;  // what TAM-MIX and the BIOS read
    for (std::uint16_t turns = first; turns <= last; ++turns) {
        const HotKeyReads h = press(turns);
        met.insert({h.mix, h.bios});
    }
    const std::set<std::pair<std::uint8_t, std::uint8_t>> all = {
        {0x02, 0x02}, {0x02, rc.next}, {rc.next, rc.next}};
    EXPECT_EQ(met, all) << "turns " << first << " to " << last;
    EXPECT_EQ("hi\r\n", m.run("ECHO hi"));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HotKeyRace,
    ::testing::Values(RaceCase{"1 let go", {0x38, 0x02, 0x82, 0xB8}, 0x82},
                      RaceCase{"2 pressed before 1 is let go", {0x38, 0x02, 0x03, 0x82, 0x83, 0xB8}, 0x03}));

struct ComboCase {
    const char* options;
    const char* combo;
    bool opens;
    const char* left_for_program;  // what the program then finds in the buffer
};

class HotKeyCombos : public ::testing::TestWithParam<ComboCase> {};

// Further shift keys don't stop the hot key; a missing one does, and the
// key then reaches the program as typed.
TEST_P(HotKeyCombos, OpenOrPassOn) {
    const ComboCase& c = GetParam();
    MixPC m;
    ASSERT_TRUE(m.booted());
    m.run(std::string("TAM-MIX ") + c.options);
    ASSERT_TRUE(m.start("MIXPROBE SPIN", kProbe, "probe_ready"));
    m.pc().press(c.combo, 200);
    EXPECT_EQ(c.opens, m.in_popup()) << c.combo;
    EXPECT_EQ(0, m.mix("popup_pending")) << c.combo;
    if (c.opens) {
        ASSERT_TRUE(m.close_popup());
    }
    std::string out = m.release(kProbe, "probe_release");
    EXPECT_NE(std::string::npos, out.find(c.left_for_program)) << c.combo << "\n" << out;
}

INSTANTIATE_TEST_SUITE_P(Keys, HotKeyCombos,
                         ::testing::Values(ComboCase{"", "Alt+1", true, "keyboard buffer empty"},
                                           ComboCase{"", "Ctrl+Alt+1", true, "keyboard buffer empty"},
                                           ComboCase{"", "1", false, "key waiting 0231"},
                                           ComboCase{"", "Shift+1", false, "key waiting 0221"},
                                           ComboCase{"", "Alt+2", false, "key waiting 7900"},
                                           ComboCase{"/KCTRL3", "Ctrl+3", true, "keyboard buffer empty"},
                                           ComboCase{"/KCTRL3", "Alt+1", false, "key waiting 7800"},
                                           ComboCase{"/KSHIFTR9", "RShift+9", true, "keyboard buffer empty"},
                                           ComboCase{"/KSHIFTR9", "Shift+9", false, "key waiting 0A28"}));

// The multiplex hook answers its own id only, and passes everything else
// on untouched; AL values it does not know stay unanswered and go no
// further.
TEST(Multiplex, OwnIdAnsweredOthersPassedOn) {
    MixPC m;
    ASSERT_TRUE(m.booted());
    m.run("TAM-MIX");
    // The previous handler is replaced by one that records what reaches it.
    int calls = 0;
    emu::Regs seen{};
    emu::FarPtr recorder = m.machine().add_entry([&](emu::ServiceCall& c) {
        ++calls;
        seen = c.regs();
        return emu::Step::done();
    });
    auto at = m.pc().symbol(kMix, "prev_int2f");
    ASSERT_TRUE(at.has_value());
    m.machine().wr16(at->seg, at->off, recorder.off);
    m.machine().wr16(at->seg, std::uint16_t(at->off + 2), recorder.seg);

    struct Case {
        const char* args;
        const char* answer;
        int passed_on;
    } cases[] = {
        {"C000 1234 5678 9ABC", "AX=C0FF BX=1234 CX=5678 DX=9ABC", 0},
        {"C002 1234 5678 9ABC", "AX=C002 BX=1234 CX=5678 DX=9ABC", 0},
        {"C0FE 1234 5678 9ABC", "AX=C0FE BX=1234 CX=5678 DX=9ABC", 0},
        {"C100 1234 5678 9ABC", "AX=C100 BX=1234 CX=5678 DX=9ABC", 1},
        {"1600 1234 5678 9ABC", "AX=1600 BX=1234 CX=5678 DX=9ABC", 1},
    };
    for (const auto& c : cases) {
        calls = 0;
        std::string out = m.run(std::string("MIXPROBE MUX ") + c.args);
        EXPECT_EQ(std::string(c.answer) + " SI=5151 DI=D1D1 BP=B9B9 DS=same ES=same\r\n", out) << c.args;
        EXPECT_EQ(c.passed_on, calls) << c.args;
        if (c.passed_on) {
            EXPECT_EQ(0x1234, seen.bx) << c.args;
            EXPECT_EQ(0x9ABC, seen.dx) << c.args;
            EXPECT_EQ(0x5151, seen.si) << c.args;
            EXPECT_EQ(0xB9B9, seen.bp) << c.args;
        }
    }
}

// A disk call gets back the flags as the disk BIOS left them, the carry of
// a failure and the interrupt flag included, with or without TAM-MIX.
TEST(DiskHook, CallerGetsTheDiskBiosFlags) {
    MixPC m;
    ASSERT_TRUE(m.booted());
    struct Case {
        const char* drive;
        const char* answer;
    } cases[] = {{"80", "carry 0 status 00 IF 1\r\n"}, {"81", "carry 1 status 01 IF 1\r\n"}};
    for (const auto& c : cases) EXPECT_EQ(c.answer, m.run(std::string("MIXPROBE DISKPARM ") + c.drive));
    m.run("TAM-MIX");
    for (const auto& c : cases) {
        EXPECT_EQ(c.answer, m.run(std::string("MIXPROBE DISKPARM ") + c.drive)) << c.drive;
        EXPECT_EQ(0, m.mix("disk_busy"));
    }
}

}  // namespace
