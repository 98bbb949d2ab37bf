// TAM-MIX /U: the resident copy leaves only when all five vectors are still
// its own, and then everything is as before it came; otherwise it stays and
// keeps working.
#include "tests/system/mix_resident_support.h"

#include <cstdio>

namespace {

using namespace mixres;

TEST(Uninstall, RightAfterInstallPutsEverythingBack) {
    MixPC m;
    ASSERT_TRUE(m.booted());
    Vectors before = m.vectors();
    std::uint32_t free_before = free_paragraphs(m.memory());
    std::uint16_t largest_before = m.largest_free();
    m.run("TAM-MIX");
    std::uint16_t psp = *m.pc().program_segment(kMix);
    ASSERT_NE(before, m.vectors());

    EXPECT_EQ(uninstalled(), m.run("TAM-MIX /U"));
    EXPECT_EQ(0, m.status());
    EXPECT_EQ(before, m.vectors());
    auto chain = m.memory();
    EXPECT_EQ(0u, owned_paragraphs(chain, psp));
    EXPECT_EQ(free_before, free_paragraphs(chain));
    EXPECT_EQ(largest_before, m.largest_free());
    EXPECT_EQ("AX=C000 BX=0000 CX=0000 DX=0000 SI=5151 DI=D1D1 BP=B9B9 DS=same ES=same\r\n",
              m.run("MIXPROBE MUX C000 0 0 0"));
    // And it can come again.
    EXPECT_EQ(default_notice(), m.run("TAM-MIX"));
    EXPECT_EQ(0, m.status());
}

TEST(Uninstall, SecondRequestFindsNothing) {
    MixPC m;
    ASSERT_TRUE(m.booted());
    m.run("TAM-MIX");
    EXPECT_EQ(uninstalled(), m.run("TAM-MIX -u"));
    EXPECT_EQ(not_installed(), m.run("TAM-MIX /u"));
    EXPECT_EQ(0, m.status());
}

// The request goes under the id the requester's own options gave.
TEST(Uninstall, UnderTheIdOfF) {
    MixPC m;
    ASSERT_TRUE(m.booted());
    m.run("TAM-MIX /F3");
    EXPECT_EQ(not_installed(), m.run("TAM-MIX /U"));
    EXPECT_EQ(0, m.status());
    EXPECT_TRUE(m.mix_is_resident());
    EXPECT_EQ(uninstalled(), m.run("TAM-MIX /F3 /Uanything /KALT9"));
    EXPECT_EQ(0, m.status());
    EXPECT_FALSE(m.mix_is_resident());
}

// A resident program loaded later has INT 08h: the request is refused, and
// the copy still opens on its hot key.
TEST(Uninstall, RefusedWhenALaterProgramHookedTheTimer) {
    MixPC m;
    ASSERT_TRUE(m.booted());
    m.run("TAM-MIX");
    EXPECT_EQ("MIXHOOK resident on 08\r\n", m.run("MIXHOOK"));
    Vectors hooked = m.vectors();
    EXPECT_EQ(not_last(), m.run("TAM-MIX /U"));
    EXPECT_EQ(1, m.status());
    EXPECT_EQ(hooked, m.vectors());
    EXPECT_TRUE(m.mix_is_resident());
    m.pc().press("Alt+1", 0);
    EXPECT_TRUE(m.wait_open());
    EXPECT_TRUE(m.close_popup());
}

// Every vector is tested before any is put back: whichever one a later
// program holds, nothing changes; once it is given back the copy can leave.
TEST(Uninstall, AnyForeignVectorRefusesWithoutChangingOne) {
    for (std::uint8_t n : {0x08, 0x09, 0x13, 0x28, 0x2F}) {
        MixPC m;
        ASSERT_TRUE(m.booted());
        Vectors original = m.vectors();
        m.run("TAM-MIX");
        emu::FarPtr ours = m.pc().vector(n);
        char line[16];
        std::snprintf(line, sizeof line, "MIXHOOK %X", n);
        m.run(line);
        ASSERT_NE(ours, m.pc().vector(n));
        Vectors taken = m.vectors();
        EXPECT_EQ(not_last(), m.run("TAM-MIX /U")) << int(n);
        EXPECT_EQ(1, m.status()) << int(n);
        EXPECT_EQ(taken, m.vectors()) << int(n);

        // The later program gives the vector back.
        m.machine().set_vector(n, ours);
        EXPECT_EQ(uninstalled(), m.run("TAM-MIX /U")) << int(n);
        EXPECT_EQ(original, m.vectors()) << int(n);
    }
}

// While the pop-up is open the request is refused with AL unchanged; the
// requester tells that apart from "not installed" by the installation check.
TEST(Uninstall, RefusedWhileThePopupIsOpen) {
    MixPC m;
    ASSERT_TRUE(m.booted());
    m.run("TAM-MIX");
    m.set(kMix, "in_popup", 1);
    EXPECT_EQ(uninstall_header() + lines({"ERROR: TAM-MIX is open and cannot be un-installed now.",
                                          "Close the TAM-MIX window, then try again."}),
              m.run("TAM-MIX /U"));
    EXPECT_EQ(1, m.status());
    EXPECT_TRUE(m.mix_is_resident());
    m.set(kMix, "in_popup", 0);
    EXPECT_EQ(uninstalled(), m.run("TAM-MIX /U"));
}

}  // namespace
