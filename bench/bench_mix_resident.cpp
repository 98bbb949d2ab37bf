// What the resident TAM-MIX costs the machine: its size in memory, from
// DOS's memory chain, and the guest instructions its hooks spend inside
// TAM-MIX on a timer tick with nothing pending and on an ordinary key
// (make and break code each reach the keyboard hook). Prints figures only.
#include <cstdint>
#include <cstdio>

#include "emu/bios/keyboard_bios.h"
#include "emu/dos/dos.h"
#include "emu/testpc.h"

namespace {

std::uint32_t ticks(emu::TestPC& pc) { return pc.machine().rd32(0x40, 0x6C); }

}  // namespace

int main() {
    emu::TestPC pc;
    for (const char* p : {"TAM-MIX.COM", "MIXPROBE.COM"}) pc.copy_program(p);
    if (!pc.boot() || !pc.run("TAM-MIX")) {
        std::printf("TAM-MIX did not install: %s\n", pc.fault_report().c_str());
        return 0;
    }
    std::uint16_t psp = *pc.program_segment("TAM-MIX");
    std::uint32_t paragraphs = 0;
    for (const auto& b : emu::dos::find_dos(pc.machine())->memory().walk())
        if (b.owner == psp) paragraphs += b.size;
    std::printf("resident size                 %6u bytes (%u paragraphs, %.1f KiB; goal 38 KiB)\n",
                paragraphs * 16, paragraphs, paragraphs * 16 / 1024.0);

    // A program that never calls DOS runs meanwhile, so only the timer and
    // the keyboard reach TAM-MIX.
    pc.type("MIXPROBE SPIN");
    pc.press("Enter", 0);
    pc.run_until(
        [&] {
            return pc.program_segment("MIXPROBE") &&
                   pc.variable<std::uint16_t>("MIXPROBE", "probe_ready") != 0;
        },
        5000);
    pc.wait_ms(100);

    emu::Machine& m = pc.machine();
    const std::uint32_t begin = emu::linear(psp, 0), end = begin + paragraphs * 16;

    m.count_instructions(begin, end);
    std::uint32_t t0 = ticks(pc);
    pc.wait_ms(10000);
    std::uint32_t idle_ticks = ticks(pc) - t0;
    double per_tick = double(m.instructions_counted()) / idle_ticks;
    m.stop_counting();
    std::printf("idle timer tick               %6.1f instructions (%u ticks; goal 30)\n", per_tick,
                idle_ticks);

    const int keys = 200;
    m.count_instructions(begin, end);
    t0 = ticks(pc);
    for (int i = 0; i < keys; ++i) {
        pc.press("A", 20);
        // Keep the BIOS buffer from filling: the probe reads nothing.
        while (m.bios_keyboard().take()) {
        }
    }
    std::uint32_t key_ticks = ticks(pc) - t0;
    double per_key = (double(m.instructions_counted()) - per_tick * key_ticks) / keys;
    m.stop_counting();
    std::printf("ordinary key (make + break)   %6.1f instructions (%.1f per interrupt; goal 40 per key)\n",
                per_key, per_key / 2);

    // How deep the pop-up goes into its 8192-byte stack: the block is
    // painted, the window opened, its first entry started and everything
    // closed again; the lowest byte changed is the deepest use.
    std::uint16_t top_off = m.rd16(psp, pc.address("TAM-MIX", "popup_stack_top").off);
    const std::uint16_t size = 8192, low = std::uint16_t(top_off - size);
    for (std::uint32_t o = low; o < top_off; ++o) m.wr8(psp, std::uint16_t(o), 0xA5);
    pc.press("Alt+1", 300);
    pc.keys("Enter Up Up Esc Esc Enter", 200);
    pc.wait_ms(300);
    std::uint32_t deepest = top_off;
    for (std::uint32_t o = low; o < top_off; ++o)
        if (m.rd8(psp, std::uint16_t(o)) != 0xA5) {
            deepest = o;
            break;
        }
    std::printf("pop-up stack used             %6u of %u bytes (window, first entry, closed: %s)\n",
                top_off - deepest, size,
                pc.variable<std::uint16_t>("TAM-MIX", "in_popup") ? "still open" : "yes");
    return 0;
}
