// Where TAM-VOL looks for the card: /A, else the A field of TAMBREL in its
// environment, else 220h; and what it does when no mixer answers there.
#include <array>
#include <cstdio>

#include "tests/system/vol_support.h"

namespace {

using namespace vol_test;
using W = std::vector<std::pair<int, int>>;

bool touches(const Result& r, std::uint16_t base) {
    for (const Access& a : r.log)
        if (a.port >= base && a.port < base + 0x10) return true;
    return false;
}

TEST(VolCard, ThePortComesFromSlashAThenTambrelThen220h) {
    struct Case {
        std::uint16_t card;
        const char* set;  // the TAMBREL line typed first, if any
        const char* line;
    } cases[] = {
        {0x220, nullptr, "TAM-VOL MASTER=1"},
        {0x240, "SET TAMBREL=A240 I5 D1 T2", "TAM-VOL MASTER=1"},
        {0x240, "SET TAMBREL=a240 i5 d1", "TAM-VOL MASTER=1"},
        {0x240, "SET TAMBREL=I5 D1 A240", "TAM-VOL MASTER=1"},
        {0x220, "SET TAMBREL=A220 I7 D1 T2", "TAM-VOL MASTER=1"},
        {0x220, "SET TAMBREL=I7 D1 T2", "TAM-VOL MASTER=1"},  // no A field: 220h
        {0x240, nullptr, "TAM-VOL /A240 MASTER=1"},
        {0x240, "SET TAMBREL=A220 I7 D1 T2", "TAM-VOL MASTER=1 /a240"},
        {0x220, "SET TAMBREL=A240 I5 D1 T2", "TAM-VOL /A220 MASTER=1"},
        {0x220, "SET TAMBREL=A230 I5 D1 T2", "TAM-VOL /A220 MASTER=1"},  // /A: TAMBREL not read
    };
    for (const Case& c : cases) {
        VolPC v(with_card(c.card));
        ASSERT_TRUE(v.booted());
        if (c.set) {
            ASSERT_TRUE(v.pc().run(c.set));
        }
        Result r = v.run(c.line);
        std::string what = std::string(c.set ? c.set : "") + " / " + c.line;
        EXPECT_EQ(r.status, 0) << what << "\n" << r.text();
        EXPECT_EQ(v.mixer().reg(0x22), 0x11) << what;
        EXPECT_FALSE(touches(r, c.card == 0x220 ? 0x240 : 0x220)) << what;
        W writes = register_writes(r.log, c.card);
        ASSERT_FALSE(writes.empty()) << what;
        EXPECT_EQ(writes.back(), std::make_pair(0x22, 0x11)) << what;
    }
}

// No mixer where TAM-VOL looks: status 2, the port it tried, and nothing
// written but its check, which finds the bus does not keep a value.
TEST(VolCard, NoMixerAtThePortTriedChangesNothing) {
    struct Case {
        emu::MachineOptions machine;
        const char* set;
        const char* line;
        std::uint16_t tried;
    } cases[] = {
        {without_card(), nullptr, "TAM-VOL MASTER=1", 0x220},
        {without_card(), nullptr, "TAM-VOL", 0x220},
        {without_card(), nullptr, "TAM-VOL /A240 RESET", 0x240},
        {with_card(0x240), nullptr, "TAM-VOL MASTER=1 RESET", 0x220},
        {with_card(0x240), nullptr, "TAM-VOL", 0x220},
        {with_card(0x220), "SET TAMBREL=A240 I5 D1 T2", "TAM-VOL RESET VOC=3", 0x240},
        {with_card(0x220), nullptr, "TAM-VOL /A240 /Q VOC=3", 0x240},
    };
    for (const Case& c : cases) {
        VolPC v(c.machine);
        ASSERT_TRUE(v.booted());
        if (c.set) {
            ASSERT_TRUE(v.pc().run(c.set));
        }
        emu::SoundCard* card = emu::sound_card(v.pc().machine());
        std::array<std::uint8_t, 256> before{};
        if (card) before = card->mixer().regs();
        Result r = v.run(c.line);
        EXPECT_EQ(r.status, 2) << c.line;
        ASSERT_EQ(r.lines.size(), 1u) << c.line << "\n" << r.text();
        char expected[40];
        std::snprintf(expected, sizeof expected, "No mixer found at %Xh", c.tried);
        EXPECT_EQ(r.lines[0], expected) << c.line;
        if (card) {
            EXPECT_EQ(card->mixer().regs(), before) << c.line;
        }
        EXPECT_FALSE(touches(r, c.tried == 0x220 ? 0x240 : 0x220)) << c.line;
        // The check alone: register 04h turned, then put back as it read.
        EXPECT_EQ(register_writes(r.log, c.tried), (W{{0x04, 0x00}, {0x04, 0xFF}})) << c.line;
    }
}

TEST(VolCard, ATambrelPortOtherThan220hOr240hIsRefused) {
    for (const char* set : {"SET TAMBREL=A230 I5 D1 T2", "SET TAMBREL=A2A0 I5 D1", "SET TAMBREL=A22 I5"}) {
        VolPC v;
        ASSERT_TRUE(v.booted());
        ASSERT_TRUE(v.pc().run(set));
        auto before = v.mixer().regs();
        Result r = v.run("TAM-VOL MASTER=1");
        EXPECT_EQ(r.status, 1) << set;
        EXPECT_TRUE(r.log.empty()) << set;
        EXPECT_EQ(v.mixer().regs(), before) << set;
        ASSERT_EQ(r.lines.size(), 1u) << r.text();
        std::string value = std::string(set).substr(4);
        EXPECT_EQ(r.lines[0], value + ": its A field must be A220 or A240 (or give /A)");
    }
}

}  // namespace
