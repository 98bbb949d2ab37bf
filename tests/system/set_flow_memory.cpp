// TAM-SET started with little memory left: HOLDMEM, resident before it,
// leaves the largest free block at the size of each case. Whatever the
// size, TAM-SET either records the settings, or says clearly that memory
// is short and ends with status 1 and AUTOEXEC.BAT as it was; it never ends
// with status 0 having written nothing, nor leaves a blank or garbled screen.
#include <cstdint>
#include <string>

#include "tests/system/mix_resident_support.h"
#include "tests/system/set_flow_support.h"

namespace {

using namespace set_flow;

constexpr const char* kRuntimeRefusal = "Not enough memory for this program.";
constexpr const char* kDosRefusal = "Program too big to fit in memory";
constexpr const char* kAccessError = "Error in accessing \\AUTOEXEC.BAT";
constexpr const char* kNoMemory = "There is not enough memory to edit it.";

// About 2 KiB, with the line whose value changes in the middle.
std::string autoexec_before() {
    std::string s = "@ECHO OFF\r\n";
    for (int i = 0; i < 24; ++i) s += "REM " + std::string(40, char('a' + i)) + "\r\n";
    s += "SET TAMBREL=A240 I5 D3 T2\r\n";
    for (int i = 0; i < 24; ++i) s += "PATH C:\\" + std::string(40, char('A' + i)) + "\r\n";
    return s;
}
std::string autoexec_after() {
    std::string s = autoexec_before();
    const std::string old = "A240 I5 D3 T2";
    s.replace(s.find(old), old.size(), "A220 I7 D1 T2");
    return s;
}

enum class Outcome { dos_refuses, runtime_refuses, file_too_big, records, any };

enum class From { absolute, image, need };

struct MemoryCase {
    const char* name;
    From from;
    std::int32_t paragraphs;  // absolute, or added to the size it is counted from
    Outcome outcome;
};

class SetLittleMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(SetLittleMemory, RecordsOrRefusesClearly) {
    const MemoryCase& c = GetParam();
    const std::uint32_t need = mixres::memory_paragraphs("TAM-SET");
    ASSERT_NE(0u, need) << "TAM-SET.elf";
    const std::uint32_t image = mixres::image_paragraphs("TAM-SET");
    ASSERT_NE(0u, image) << "the .COM file";
    const std::uint32_t base = c.from == From::absolute ? 0 : c.from == From::image ? image : need;
    const std::uint32_t size = std::uint32_t(std::int32_t(base) + c.paragraphs);

    emu::MachineOptions o = card();
    o.dos.run_autoexec = false;  // the file is data here
    SetupPC s(o);
    s.pc.copy_program("HOLDMEM.COM");
    const std::string before = autoexec_before();
    s.pc.write_file("AUTOEXEC.BAT", before);
    ASSERT_TRUE(s.pc.boot());
    ASSERT_TRUE(s.pc.run("HOLDMEM " + std::to_string(size)));
    ASSERT_EQ(size, emu::dos::find_dos(s.pc.machine())->memory().largest_free());

    s.start_at_prompt();
    ASSERT_TRUE(s.pc.run_until([&] { return s.ended() || s.waiting_for_enter(); }, 5000))
        << s.pc.screen_text();
    ASSERT_TRUE(s.pc.fault_report().empty()) << s.pc.fault_report();
    Outcome got = Outcome::any;
    if (s.ended()) {
        // Refused before its screen: the reason stands at the prompt.
        if (s.output().find(kDosRefusal) != std::string::npos) got = Outcome::dos_refuses;
        if (s.output().find(kRuntimeRefusal) != std::string::npos) {
            got = Outcome::runtime_refuses;
            EXPECT_EQ(1, s.pc.exit_status("TAM-SET"));
        }
        ASSERT_NE(Outcome::any, got) << size << " paragraphs, no reason given:\n" << s.output();
        EXPECT_NE(std::string::npos,
                  s.pc.screen_text().find(got == Outcome::dos_refuses ? kDosRefusal : kRuntimeRefusal))
            << s.pc.screen_text();
    } else {
        s.default_steps();
        ASSERT_TRUE(s.pc.run_until([&] {
            return (s.shows(kAccessError) || s.shows(kValueChanged)) && s.waiting_for_enter();
        })) << s.pc.screen_text();
        if (s.shows(kAccessError)) {
            got = Outcome::file_too_big;
            EXPECT_TRUE(s.shows(kNoMemory)) << s.pc.screen_text();
            s.pc.press("Enter", 0);
            EXPECT_EQ(1, s.finish());
        } else {
            got = Outcome::records;
            s.pc.press("Enter");
            ASSERT_TRUE(s.pc.run_until([&] { return s.shows(kRebootQuestion) && s.idle(); }))
                << s.pc.screen_text();
            s.pc.press("N", 0);
            EXPECT_EQ(0, s.finish());
        }
        s.expect_left_clean();
    }
    if (c.outcome != Outcome::any) {
        EXPECT_EQ(int(c.outcome), int(got)) << size << " paragraphs";
    }
    EXPECT_EQ(got == Outcome::records ? autoexec_after() : before,
              s.pc.read_file("AUTOEXEC.BAT").value_or("(none)"))
        << size << " paragraphs";
    EXPECT_EQ(got == Outcome::records, s.pc.read_file("AUTOEXEC.B~K").has_value());
    EXPECT_TRUE(s.pc.run("ECHO still here")) << s.pc.fault_report();
}

// The sizes of the report that found the faults, and the edges of the
// program's needs: the entry code's check, then the text of the file on the
// heap.
constexpr std::int32_t kFileParas = 2200 / 16;
INSTANTIATE_TEST_SUITE_P(
    Paragraphs, SetLittleMemory,
    ::testing::Values(MemoryCase{"p1336", From::absolute, 1336, Outcome::any},
                      MemoryCase{"p1340", From::absolute, 1340, Outcome::any},
                      MemoryCase{"p1350", From::absolute, 1350, Outcome::any},
                      MemoryCase{"p1360", From::absolute, 1360, Outcome::any},
                      // Just above the image: the block where the BSS clear ran past its end.
                      MemoryCase{"image_and_1k", From::image, 64, Outcome::runtime_refuses},
                      MemoryCase{"below_need", From::need, -1, Outcome::runtime_refuses},
                      MemoryCase{"need", From::need, 0, Outcome::file_too_big},
                      MemoryCase{"half_the_file", From::need, kFileParas / 2, Outcome::file_too_big},
                      MemoryCase{"file_fits", From::need, 2 * kFileParas, Outcome::records}),
    [](const ::testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

}  // namespace
