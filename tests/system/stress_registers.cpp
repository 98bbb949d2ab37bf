// Every register of an interrupted program survives TAM-MIX: STRESREG fills
// all of them (32-bit general registers, ESP's upper half, DS, ES, FS, GS,
// the flags with DF) and 64 stack words with patterns and checks them round
// after round, while the test lets the timer tick, types keys, opens the
// pop-up over it, moves about and opens panels in it, closes it again, and
// at last makes the soak itself ask TAM-MIX to un-install. The events come
// at seeded random virtual times, so each seed is one repeatable run.
#include <chrono>
#include <cstdio>
#include <random>

#include "tests/system/mix_resident_support.h"
#include "tests/system/stress_seeds.h"

namespace {

using namespace mixres;

constexpr const char* kSoak = "STRESREG";

class Soak {
  public:
    explicit Soak(std::uint32_t seed) : rng_(seed) { m_.pc().copy_program("STRESREG.COM"); }

    MixPC& m() { return m_; }
    emu::TestPC& pc() { return m_.pc(); }
    std::uint16_t var(const char* name) { return m_.var(kSoak, name); }
    std::uint32_t var32(const char* name) { return pc().variable<std::uint32_t>(kSoak, name); }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // The soak's verdict so far: empty while every round found everything.
    std::string failure() {
        if (var("soak_failure") == 0) return {};
        char buf[96];
        std::snprintf(buf, sizeof buf, "soak failure %u: seen %08X expected %08X at %04X",
                      var("soak_failure"), var32("soak_seen"), var32("soak_expected"), var("soak_where"));
        return buf;
    }
    bool soaking() { return var("soak_running") != 0 && var("soak_failure") == 0; }

    // One pop-up over the soak: at once from the keyboard hook, or, with
    // the disk made to look busy when the hot key comes, as a pending
    // request that the timer hook serves at the next tick. Inside: moves in
    // the menu and now and then a volume panel opened and closed; then Esc
    // and Enter on Exit.
    void popup() {
        const bool from_timer = pick(0, 2) == 0;
        if (from_timer) m_.set(kMix, "disk_busy", 1);
        pc().press("Alt+1", 0);
        if (from_timer) {
            ASSERT_TRUE(pc().run_until([&] { return m_.mix("popup_pending") != 0; }, 500));
            pc().wait_ms(pick(0, 60));
            EXPECT_FALSE(m_.in_popup());
            m_.set(kMix, "disk_busy", 0);
        }
        ASSERT_TRUE(m_.wait_open()) << "the pop-up did not open";
        ++popups_;
        for (int n = pick(0, 3); n > 0; --n) {
            switch (pick(0, 3)) {
            case 0:
                pc().press("Up", 2);
                break;
            case 1:
                pc().press("Down", 2);
                break;
            default:
                if (m_.mix("current_item") <= 5) {  // a volume panel
                    pc().press("Enter", 10);
                    pc().press(pick(0, 1) ? "Up" : "Down", 2);
                    pc().press("Esc", 10);
                }
                break;
            }
        }
        pc().press("Esc", 0);
        pc().press("Enter", 0);
        ASSERT_TRUE(pc().run_until([&] { return !m_.in_popup(); }, 2000)) << pc().screen_text();
    }

    // `count` events at random: ticks passing, ordinary keys, the pop-up.
    void events(int count, bool with_popups) {
        static const char* const keys[] = {"A",       "Z",      "Space", "Enter", "F1",
                                           "Shift+1", "Ctrl+C", "Down",  "Alt+2"};
        for (int i = 0; i < count && soaking(); ++i) {
            switch (pick(0, 5)) {
            case 0:
            case 1:
                pc().wait_ms(pick(1, 120));
                break;
            case 2:
            case 3:
                pc().press(keys[pick(0, 8)], pick(0, 30));
                break;
            default:
                if (with_popups)
                    popup();
                else
                    pc().press("Alt+1", pick(0, 30));  // an ordinary key once TAM-MIX is gone
                break;
            }
        }
    }

    int popups() const { return popups_; }

  private:
    MixPC m_;
    std::mt19937 rng_;
    int popups_ = 0;
};

TEST(StressRegisters, EverythingSurvivesTicksKeysPopupsAndTheUninstall) {
    for (std::uint32_t seed : stress_seeds({1, 2})) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto host_start = std::chrono::steady_clock::now();
        const emu::Time virtual_start = 0;
        Soak s(seed);
        ASSERT_TRUE(s.m().booted());
        const Vectors before = s.m().vectors();
        s.m().run("TAM-MIX");
        ASSERT_TRUE(s.m().mix_is_resident());

        // First soak: flags and DF set.
        ASSERT_TRUE(s.m().start("STRESREG " + std::to_string(seed), kSoak, "soak_running"));
        s.events(40, true);
        EXPECT_EQ("", s.failure());
        const std::uint32_t rounds = s.var32("soak_rounds");
        s.m().set(kSoak, "soak_stop", 1);

        // Second soak: flags clear. Pop-ups, then the un-install asked from
        // inside the soak, then ticks and keys without TAM-MIX.
        ASSERT_TRUE(
            s.pc().run_until([&] { return s.var("soak_stop") == 0 && s.var("soak_running") != 0; }, 2000))
            << s.pc().screen_text();
        s.events(24, true);
        s.m().set(kSoak, "soak_request", 1);
        ASSERT_TRUE(s.pc().run_until([&] { return s.var("soak_requests_done") != 0; }, 2000));
        EXPECT_EQ(2, (std::int16_t)s.var("soak_request_result"))
            << "TAM-MIX ended and DOS came back to the soak";
        EXPECT_FALSE(s.m().mix_is_resident());
        EXPECT_EQ(before, s.m().vectors());
        s.events(20, false);
        EXPECT_EQ("", s.failure());
        std::string out = s.m().release(kSoak, "soak_stop");

        EXPECT_EQ(0, s.m().status(kSoak)) << out;
        EXPECT_NE(std::string::npos, out.find("soak 1: ")) << out;
        EXPECT_NE(std::string::npos, out.find("soak 2: ")) << out;
        EXPECT_EQ(std::string::npos, out.find("expected")) << out;
        EXPECT_NE(std::string::npos, out.find("request: 2")) << out;
        EXPECT_GT(rounds, 1000u);
        EXPECT_GT(s.popups(), 5);

        const double host_s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - host_start).count();
        std::printf("seed %u: %d pop-ups, %u rounds in the first soak, %.1f s virtual, %.2f s host\n", seed,
                    s.popups(), rounds, double(s.m().machine().now() - virtual_start) / emu::kSecond, host_s);
    }
}

}  // namespace
