// A thousand hot-key presses at seeded random virtual times over STRESMIX,
// a program that goes by turns through DOS calls, slow disk calls, console
// waits and register soaks: the machine never faults, a pop-up never opens
// inside another (main_window is entered once per window the test sees and
// closes), every press made while no window is open is served in the end
// (at once, or pending until the timer or the DOS idle call takes it), and
// the program finds its own state as it left it after every phase.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <random>

#include "emu/devices/keyboard_controller.h"
#include "tests/system/mix_resident_support.h"
#include "tests/system/stress_seeds.h"

namespace {

using namespace mixres;

constexpr const char* kMixer = "STRESMIX";
constexpr int kPresses = 1000;

emu::MachineOptions slow_disk() {
    emu::MachineOptions o;
    o.disk.delay = 2 * emu::kMillisecond;  // interrupts stay enabled meanwhile
    return o;
}

class HotKeys {
  public:
    explicit HotKeys(std::uint32_t seed) : m_(slow_disk()), rng_(seed) {
        m_.pc().copy_program("STRESMIX.COM");
    }

    MixPC& m() { return m_; }
    emu::TestPC& pc() { return m_.pc(); }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // Counts the entries into main_window from now on.
    bool count_windows() {
        auto psp = pc().program_segment(kMix);
        auto at = pc().symbol(kMix, "_Z11main_windowv");
        if (!psp || !at) return false;
        const std::uint32_t entry = at->linear();
        m_.machine().count_instructions(entry, entry + 1);
        return true;
    }
    std::uint64_t entries() const { return const_cast<MixPC&>(m_).machine().instructions_counted(); }
    bool open() const { return m_.in_popup() && entries() == closed_ + 1; }
    // Never a second window inside the first (nor one the test missed,
    // which would show at the next one).
    bool nested() const { return entries() > closed_ + 1; }

    // Lets `ms` of virtual time pass, watching for a nested window.
    void pass(int ms) {
        pc().run_until([&] { return nested(); }, ms);
        ASSERT_FALSE(nested()) << "main_window entered " << entries() << " times, " << closed_ << " closed";
    }

    // With the mouse, which takes the window's least virtual time: a right
    // click highlights Exit, a left click then chooses it at once. (The
    // window resets the mouse as it opens, and a left click that came
    // before the right one had been seen would start another entry.)
    void close_window() {
        // Every key byte sent is taken first: one held back by the keyboard
        // controller would otherwise arrive after the window, a hot key
        // pressed inside it becoming one pressed outside.
        ASSERT_TRUE(pc().run_until([&] { return keys_taken(); }, 2000));
        const std::uint16_t passes = m_.mix("pass_count");
        ASSERT_TRUE(pc().run_until([&] { return m_.mix("pass_count") != passes; }, 2000));
        pc().click("right", 1, 0);
        ASSERT_TRUE(pc().run_until([&] { return m_.mix("current_item") == 11; }, 2000));
        pc().click("left", 1, 0);
        ASSERT_TRUE(pc().run_until([&] { return !m_.in_popup() || nested(); }, 2000)) << pc().screen_text();
        ASSERT_FALSE(nested());
        ++closed_;
        ASSERT_EQ(closed_, entries());
    }

    bool keys_taken() {
        emu::KeyboardController& k = m_.machine().keyboard();
        return k.queued() == 0 && !k.output_full();
    }

    std::uint64_t closed() const { return closed_; }

  private:
    MixPC m_;
    std::mt19937 rng_;
    std::uint64_t closed_ = 0;
};

void thousand_presses(std::uint32_t seed) {
    const auto host_start = std::chrono::steady_clock::now();
    HotKeys h(seed);
    ASSERT_TRUE(h.m().booted());
    h.m().run("TAM-MIX");
    ASSERT_TRUE(h.m().mix_is_resident());
    ASSERT_TRUE(h.count_windows());
    ASSERT_TRUE(h.m().start("STRESMIX " + std::to_string(seed), kMixer, "mix_ready"));
    const emu::Time start = h.m().machine().now();

    int inside = 0;  // presses that came while a window was open
    emu::Time worst_wait = 0;
    for (int i = 0; i < kPresses; ++i) {
        SCOPED_TRACE("press " + std::to_string(i));
        if (!h.open()) {
            h.pass(h.pick(0, 15));
            if (h.pick(0, 3) == 0) h.pc().press("X", 0);  // ends a console wait
        }
        const bool was_open = h.open();
        const emu::Time pressed = h.m().machine().now();
        h.pc().press("Alt+1", 0);
        if (was_open) {
            // An ordinary key for the window: nothing nests.
            ++inside;
            ASSERT_TRUE(h.pc().run_until([&] { return h.keys_taken() || h.nested(); }, 2000));
            ASSERT_FALSE(h.nested());
            ASSERT_TRUE(h.open());
        } else {
            ASSERT_TRUE(h.pc().run_until([&] { return h.open() || h.nested(); }, 3000))
                << "not served; pending " << h.m().mix("popup_pending") << "\n"
                << h.pc().screen_text();
            ASSERT_FALSE(h.nested());
            worst_wait = std::max(worst_wait, h.m().machine().now() - pressed);
        }
        if (h.pick(0, 3) != 0) h.close_window();
        ASSERT_FALSE(h.m().machine().faulted()) << h.pc().fault_report();
        ASSERT_EQ(0, h.m().var(kMixer, "mix_failed"))
            << h.pc().variable<std::array<char, 80>>(kMixer, "mix_failure").data();
    }
    if (h.open()) h.close_window();
    h.pass(300);
    EXPECT_EQ(0, h.m().mix("popup_pending"));
    EXPECT_EQ(h.closed(), h.entries());

    h.m().set(kMixer, "mix_stop", 1);
    h.pc().press("X", 0);
    const std::string out = h.m().release(kMixer, "mix_stop");
    EXPECT_EQ(0, h.m().status(kMixer)) << out;
    EXPECT_NE(std::string::npos, out.find("state kept")) << out;
    EXPECT_TRUE(h.m().mix_is_resident());

    const double host_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - host_start).count();
    std::printf(
        "seed %u: %d presses (%d inside a window), %llu windows, longest wait %.1f ms,\n"
        "%.1f s virtual, %.1f s host\n%s\n",
        seed, kPresses, inside, (unsigned long long)h.closed(), double(worst_wait) / emu::kMillisecond,
        double(h.m().machine().now() - start) / emu::kSecond, host_s, out.c_str());
}

TEST(StressHotKeys, AThousandPressesOverAProgramThatKeepsBusy) {
    for (std::uint32_t seed : stress_seeds({7})) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        thousand_presses(seed);
    }
}

}  // namespace
