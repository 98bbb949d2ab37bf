// TAM-MIX started with little memory left: HOLDMEM, resident before it,
// leaves the largest free block at the size of each case. Whatever the
// size, TAM-MIX either installs and pops up, or says that memory is short
// before any notice, with status 1, nothing hooked and the memory as it was.
#include <cstdint>
#include <string>

#include "tests/system/mix_resident_support.h"

namespace {

using namespace mixres;

constexpr const char* kDosRefusal = "Program too big to fit in memory\r\n";
enum class Outcome { dos_refuses, runtime_refuses, installs, any };

enum class From { absolute, image, need };

struct MemoryCase {
    const char* name;
    From from;
    std::int32_t paragraphs;  // absolute, or added to the size it is counted from
    const char* args;
    Outcome outcome;
};

class LittleMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(LittleMemory, InstallsAndPopsUpOrRefusesCleanly) {
    const MemoryCase& c = GetParam();
    const std::uint32_t need = memory_paragraphs(kMix);
    ASSERT_NE(0u, need) << "TAM-MIX.elf";
    const std::uint32_t image = image_paragraphs(kMix);
    ASSERT_NE(0u, image) << "the .COM file";
    const std::uint32_t base = c.from == From::absolute ? 0 : c.from == From::image ? image : need;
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
    if (out == no_memory()) got = Outcome::runtime_refuses;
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

// The sizes of the report that found the faults, and the edges of the
// program's need: the resident part with its pop-up stack, the transient
// part above it and the stack reserve, all checked by the entry code.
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
                      MemoryCase{"image_and_1k", From::image, 64, "", Outcome::runtime_refuses},
                      MemoryCase{"below_need", From::need, -1, "", Outcome::runtime_refuses},
                      MemoryCase{"below_need_key", From::need, -1, "/KALT5", Outcome::runtime_refuses},
                      MemoryCase{"need", From::need, 0, "", Outcome::installs},
                      MemoryCase{"need_key", From::need, 0, "/KALT5", Outcome::installs},
                      MemoryCase{"need_and_2", From::need, 2, "", Outcome::installs},
                      MemoryCase{"p4000", From::absolute, 4000, "", Outcome::installs}),
    [](const ::testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

}  // namespace
