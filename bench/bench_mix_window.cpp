// TAM-MIX's pop-up window: guest instructions from the hot key's keyboard
// interrupt until the window is drawn and its loop polls, and the memory
// the resident copy keeps. Prints figures only.
#include <cstdint>
#include <cstdio>

#include "emu/testpc.h"

namespace {

std::uint16_t passes(const emu::TestPC& pc) { return pc.variable<std::uint16_t>("TAM-MIX", "pass_count"); }
bool in_popup(const emu::TestPC& pc) { return pc.variable<std::uint16_t>("TAM-MIX", "in_popup") != 0; }

// Counts the instructions executed in [begin, end) from the main key of the
// hot key (Alt already down) to the first pass of the window's loop.
std::uint64_t count_to_polling(emu::TestPC& pc, std::uint32_t begin, std::uint32_t end) {
    pc.key_down("Alt");
    pc.wait_ms(20);
    std::uint16_t before = passes(pc);
    pc.machine().count_instructions(begin, end);
    pc.key_down("1");
    bool polling = pc.run_until([&] { return in_popup(pc) && passes(pc) != before; }, 3000);
    pc.machine().stop_counting();
    std::uint64_t n = pc.machine().instructions_counted();
    pc.key_up("1");
    pc.key_up("Alt");
    pc.keys("Esc Enter");
    pc.run_until([&] { return !in_popup(pc); }, 3000);
    return polling ? n : 0;
}

}  // namespace

int main() {
    emu::TestPC pc;
    pc.copy_program("TAM-MIX.COM");
    if (!pc.boot() || !pc.run("TAM-MIX")) {
        std::printf("TAM-MIX did not install: %s\n", pc.fault_report().c_str());
        return 0;
    }
    auto psp = pc.program_segment("TAM-MIX");
    if (!psp) {
        std::printf("TAM-MIX is not resident\n");
        return 0;
    }
    // The memory control block just below the PSP holds the size.
    std::uint32_t resident = pc.word(*psp - 1, 3) * 16u;
    std::printf("TAM-MIX resident size: %u bytes (%u paragraphs)\n", resident, resident / 16);

    std::uint32_t own = emu::linear(*psp, 0);
    // The first activation draws the credit line; later ones the version.
    struct Run {
        const char* what;
        std::uint32_t begin, end;
    } runs[] = {
        {"1st activation, all code", 0, emu::kMemorySize},
        {"2nd activation, all code", 0, emu::kMemorySize},
        {"3rd activation, TAM-MIX's segment only", own, own + 0x10000},
    };
    for (const auto& r : runs) {
        std::uint64_t n = count_to_polling(pc, r.begin, r.end);
        std::printf("hot key to window drawn and polling, %s: %llu guest instructions (goal 150000)\n",
                    r.what, (unsigned long long)n);
    }
    return 0;
}
