// TAM-MIX started with little memory left: HOLDMEM, resident before it,
// leaves the largest free block at the size of each case. Whatever the
// size, TAM-MIX either installs and pops up, or says that memory is short
// before any notice, with status 1, nothing hooked and the memory as it was.
// Two sizes matter: what the file and its start-up need, which is all the
// installation check, the already-installed answer and /U ask for, and what
// installing needs besides (the resident part with its pop-up stack).
#include <cstdint>
#include <string>
#include <vector>

#include "tests/system/mix_resident_support.h"

namespace {

using namespace mixres;

constexpr const char* kDosRefusal = "Program too big to fit in memory\r\n";
enum class Outcome { dos_refuses, entry_refuses, install_refuses, installs, any };

// Where a case's size is counted from: nothing, the file's image, the
// file's need (the entry's check) or the installation's need.
enum class From { absolute, image, file, install };

std::uint32_t paragraphs_from(From from) {
    switch (from) {
    case From::absolute:
        return 0;
    case From::image:
        return image_paragraphs(kMix);
    case From::file:
        return memory_paragraphs(kMix);
    case From::install:
        return install_paragraphs();
    }
    return 0;
}

struct MemoryCase {
    const char* name;
    From from;
    std::int32_t paragraphs;  // added to the size it is counted from
    const char* args;
    Outcome outcome;
};

class LittleMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(LittleMemory, InstallsAndPopsUpOrRefusesCleanly) {
    const MemoryCase& c = GetParam();
    const std::uint32_t base = paragraphs_from(c.from);
    ASSERT_TRUE(c.from == From::absolute || base != 0) << "TAM-MIX.elf or TAM-MIX.COM";
    const std::uint32_t size = std::uint32_t(std::int32_t(base) + c.paragraphs);

    MixPC m;
    m.pc().copy_program("HOLDMEM.COM");
    ASSERT_TRUE(m.booted());
    m.run("HOLDMEM " + std::to_string(size));
    ASSERT_EQ(size, m.largest_free()) << "HOLDMEM leaves the block of the case";
    const Vectors vectors = m.vectors();
    const std::uint32_t free_before = free_paragraphs(m.memory());

    const std::string line = std::string("TAM-MIX ") + c.args;
    const std::string out = m.run(line);
    ASSERT_TRUE(m.pc().fault_report().empty()) << m.pc().fault_report();
    const std::string notice = std::string(c.args).empty() ? default_notice() : key_notice("  ALT5");
    Outcome got = Outcome::any;
    if (out == kDosRefusal) got = Outcome::dos_refuses;
    if (out == no_memory_to_run()) got = Outcome::entry_refuses;
    if (out == no_memory()) got = Outcome::install_refuses;
    if (out == notice) got = Outcome::installs;
    ASSERT_NE(Outcome::any, got) << size << " paragraphs: the output is none of the sound ones:\n" << out;
    if (c.outcome != Outcome::any) {
        EXPECT_EQ(int(c.outcome), int(got)) << size << " paragraphs:\n" << out;
    }

    if (got != Outcome::installs) {
        if (got != Outcome::dos_refuses) {
            EXPECT_EQ(1, m.status());
        }
        EXPECT_FALSE(m.mix_is_resident());
        EXPECT_EQ(vectors, m.vectors()) << "nothing hooked";
        EXPECT_EQ(free_before, free_paragraphs(m.memory())) << "all memory given back";
        EXPECT_TRUE(m.run("ECHO still here").find("still here") != std::string::npos);
        return;
    }
    EXPECT_EQ(0, m.status());
    ASSERT_TRUE(m.mix_is_resident());
    // It works: the window opens on its hot key and closes again.
    const std::string row2 = m.pc().row_text(2);
    m.pc().press(std::string(c.args).empty() ? "Alt+1" : "Alt+5", 0);
    ASSERT_TRUE(m.wait_open()) << m.pc().fault_report();
    ASSERT_TRUE(m.pc().wait_for_text("TAMBREL PRO", 2)) << m.pc().screen_text();
    ASSERT_TRUE(m.close_popup());
    EXPECT_EQ(row2, m.pc().row_text(2));
    EXPECT_TRUE(m.run("ECHO still here").find("still here") != std::string::npos);
}

// The sizes of the reports that found the faults, and the edges of the
// program's two needs: the file's (the image, the start-up's BSS and the
// stack reserve, checked by the entry code) and the installation's (the
// resident part with its pop-up stack and the stack reserve, checked when
// the pop-up stack is taken, before the /K notice).
INSTANTIATE_TEST_SUITE_P(
    Paragraphs, LittleMemory,
    ::testing::Values(MemoryCase{"p1336", From::absolute, 1336, "", Outcome::any},
                      MemoryCase{"p1600", From::absolute, 1600, "", Outcome::any},
                      MemoryCase{"p1620", From::absolute, 1620, "", Outcome::any},
                      MemoryCase{"p1700", From::absolute, 1700, "", Outcome::any},
                      MemoryCase{"p2000", From::absolute, 2000, "", Outcome::any},
                      MemoryCase{"p3000", From::absolute, 3000, "", Outcome::any},
                      MemoryCase{"p3542", From::absolute, 3542, "", Outcome::any},
                      MemoryCase{"p3542_key", From::absolute, 3542, "/KALT5", Outcome::any},
                      MemoryCase{"image_less_1", From::image, -1, "", Outcome::dos_refuses},
                      // Just above the image: the block where the BSS clear ran past its end.
                      MemoryCase{"image_and_1k", From::image, 64, "", Outcome::entry_refuses},
                      MemoryCase{"below_file", From::file, -1, "", Outcome::entry_refuses},
                      MemoryCase{"file", From::file, 0, "", Outcome::install_refuses},
                      MemoryCase{"file_key", From::file, 0, "/KALT5", Outcome::install_refuses},
                      MemoryCase{"below_need", From::install, -1, "", Outcome::install_refuses},
                      MemoryCase{"below_need_key", From::install, -1, "/KALT5", Outcome::install_refuses},
                      MemoryCase{"need", From::install, 0, "", Outcome::installs},
                      MemoryCase{"need_key", From::install, 0, "/KALT5", Outcome::installs},
                      MemoryCase{"need_and_2", From::install, 2, "", Outcome::installs},
                      MemoryCase{"p4000", From::absolute, 4000, "", Outcome::installs}),
    [](const ::testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

// With a copy resident or not, the command runs in a block of each size:
// the checks, the already-installed answer and /U need only the file's
// need; what installs (a plain start with no copy, a second copy under
// another id) needs the installation's. A resident copy that /U reaches
// really leaves; one it cannot reach stays and still opens.
enum class Level { below_file, file, below_install, install };
enum class Says { no_memory_to_run, no_memory, notice, already_installed, uninstalled, not_installed };
enum class After { as_before, copy_gone, installed, second_copy };

struct CommandCase {
    const char* name;
    bool copy;  // TAM-MIX resident before HOLDMEM
    const char* args;
    Level level;
    Says says;
    int status;
    After after;
};

std::string text_of(Says says) {
    switch (says) {
    case Says::no_memory_to_run:
        return no_memory_to_run();
    case Says::no_memory:
        return no_memory();
    case Says::notice:
        return default_notice();
    case Says::already_installed:
        return already_installed();
    case Says::uninstalled:
        return uninstalled();
    case Says::not_installed:
        return not_installed();
    }
    return {};
}

std::uint32_t paragraphs_at(Level level) {
    switch (level) {
    case Level::below_file:
        return memory_paragraphs(kMix) - 1;
    case Level::file:
        return memory_paragraphs(kMix);
    case Level::below_install:
        return install_paragraphs() - 1;
    case Level::install:
        return install_paragraphs();
    }
    return 0;
}

std::vector<std::uint16_t> resident_copies(const MixPC& m) {
    std::vector<std::uint16_t> psps;
    for (const auto& p : m.pc().programs())
        if (p.resident && p.name == "TAM-MIX.COM") psps.push_back(p.psp);
    return psps;
}

class CommandInLittleMemory : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandInLittleMemory, SaysTheTruthAndDoesIt) {
    const CommandCase& c = GetParam();
    ASSERT_LT(memory_paragraphs(kMix), install_paragraphs()) << "TAM-MIX.elf";
    const std::uint32_t size = paragraphs_at(c.level);

    MixPC m;
    m.pc().copy_program("HOLDMEM.COM");
    ASSERT_TRUE(m.booted());
    const Vectors original = m.vectors();
    std::uint16_t copy_psp = 0;
    if (c.copy) {
        ASSERT_EQ(default_notice(), m.run("TAM-MIX"));
        copy_psp = *m.pc().program_segment(kMix);
    }
    m.run("HOLDMEM " + std::to_string(size));
    ASSERT_EQ(size, m.largest_free()) << "HOLDMEM leaves the block of the case";
    const Vectors before = m.vectors();
    const std::uint32_t free_before = free_paragraphs(m.memory());
    const std::uint32_t copy_size = owned_paragraphs(m.memory(), copy_psp);

    const std::string line = std::string("TAM-MIX ") + c.args;
    EXPECT_EQ(text_of(c.says), m.run(line)) << size << " paragraphs";
    ASSERT_TRUE(m.pc().fault_report().empty()) << m.pc().fault_report();
    EXPECT_EQ(c.status, m.status());

    const std::vector<std::uint16_t> copies = resident_copies(m);
    switch (c.after) {
    case After::as_before:
        EXPECT_EQ(before, m.vectors()) << "nothing hooked or unhooked";
        EXPECT_EQ(free_before, free_paragraphs(m.memory())) << "all memory given back";
        ASSERT_EQ(c.copy ? 1u : 0u, copies.size());
        if (c.copy) {
            // The copy that stayed still works.
            m.pc().press("Alt+1", 0);
            ASSERT_TRUE(m.wait_open()) << m.pc().fault_report();
            EXPECT_TRUE(m.pc().wait_for_text("MASTER volume"));
            ASSERT_TRUE(m.close_popup());
        }
        break;
    case After::copy_gone:
        EXPECT_TRUE(copies.empty());
        EXPECT_EQ(original, m.vectors()) << "the vectors from before the copy came";
        EXPECT_EQ(0u, owned_paragraphs(m.memory(), copy_psp));
        // A header more when its block joins a free neighbour.
        EXPECT_LE(free_before + copy_size, free_paragraphs(m.memory())) << "its memory is free";
        EXPECT_GE(free_before + copy_size + 1, free_paragraphs(m.memory()));
        EXPECT_EQ("AX=C000 BX=0000 CX=0000 DX=0000 SI=5151 DI=D1D1 BP=B9B9 DS=same ES=same\r\n",
                  m.run("MIXPROBE MUX C000 0 0 0"))
            << "nothing answers under its id";
        break;
    case After::installed:
        ASSERT_EQ(1u, copies.size());
        EXPECT_NE(before, m.vectors());
        m.pc().press("Alt+1", 0);
        ASSERT_TRUE(m.wait_open()) << m.pc().fault_report();
        ASSERT_TRUE(m.close_popup());
        break;
    case After::second_copy: {
        ASSERT_EQ(2u, copies.size());
        const std::uint16_t second = copies[0] == copy_psp ? copies[1] : copies[0];
        EXPECT_EQ(0xC1, m.pc().byte(second, m.pc().address(kMix, "mux_id").off));
        EXPECT_EQ(second, m.vectors().v2f.seg) << "the new copy is first on INT 2Fh";
        break;
    }
    }
    EXPECT_TRUE(m.run("ECHO still here").find("still here") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, CommandInLittleMemory,
    ::testing::Values(
        // A plain start with no copy resident: only installing needs more.
        CommandCase{"start_below_file", false, "", Level::below_file, Says::no_memory_to_run, 1,
                    After::as_before},
        CommandCase{"start_file", false, "", Level::file, Says::no_memory, 1, After::as_before},
        CommandCase{"start_below_install", false, "", Level::below_install, Says::no_memory, 1,
                    After::as_before},
        CommandCase{"start_install", false, "", Level::install, Says::notice, 0, After::installed},
        // A plain start, and one with /K, with a copy resident: the
        // already-installed answer.
        CommandCase{"again_below_file", true, "", Level::below_file, Says::no_memory_to_run, 1,
                    After::as_before},
        CommandCase{"again_file", true, "", Level::file, Says::already_installed, 1, After::as_before},
        CommandCase{"again_key_file", true, "/KCTRL2", Level::file, Says::already_installed, 1,
                    After::as_before},
        CommandCase{"again_below_install", true, "", Level::below_install, Says::already_installed, 1,
                    After::as_before},
        CommandCase{"again_install", true, "", Level::install, Says::already_installed, 1, After::as_before},
        // /U with a copy resident: it leaves as soon as the file runs.
        CommandCase{"u_copy_below_file", true, "/U", Level::below_file, Says::no_memory_to_run, 1,
                    After::as_before},
        CommandCase{"u_copy_file", true, "/U", Level::file, Says::uninstalled, 0, After::copy_gone},
        CommandCase{"u_copy_below_install", true, "/U", Level::below_install, Says::uninstalled, 0,
                    After::copy_gone},
        CommandCase{"u_copy_install", true, "/U", Level::install, Says::uninstalled, 0, After::copy_gone},
        // /U with no copy resident.
        CommandCase{"u_none_below_file", false, "/U", Level::below_file, Says::no_memory_to_run, 1,
                    After::as_before},
        CommandCase{"u_none_file", false, "/U", Level::file, Says::not_installed, 0, After::as_before},
        CommandCase{"u_none_below_install", false, "/U", Level::below_install, Says::not_installed, 0,
                    After::as_before},
        CommandCase{"u_none_install", false, "/U", Level::install, Says::not_installed, 0, After::as_before},
        // A second copy under another id installs, so it needs it all.
        CommandCase{"f1_below_file", true, "/F1", Level::below_file, Says::no_memory_to_run, 1,
                    After::as_before},
        CommandCase{"f1_file", true, "/F1", Level::file, Says::no_memory, 1, After::as_before},
        CommandCase{"f1_below_install", true, "/F1", Level::below_install, Says::no_memory, 1,
                    After::as_before},
        CommandCase{"f1_install", true, "/F1", Level::install, Says::notice, 0, After::second_copy}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

}  // namespace
