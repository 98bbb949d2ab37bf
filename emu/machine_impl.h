// What the files of Machine share and nothing else includes: the CPU core's
// state and hooks. machine.cpp builds the machine and holds its registers,
// faults and reset; machine_memory.cpp guest memory and the vector table;
// machine_cpu.cpp the CPU's hooks and the real-mode interrupt entry;
// machine_run.cpp virtual time, the events and the run loop.
#pragma once
#include <unicorn/unicorn.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "emu/machine.h"

namespace emu {

constexpr std::uint64_t kNever = ~0ull;
// Longest slice between two looks at the devices, in virtual time.
constexpr Time kMaxSlice = 1 * kMillisecond;
constexpr std::size_t kTraceLength = 32;
// A guest that found the keyboard empty this often in a row, doing little
// else between its looks at its input, is waiting for a key.
constexpr std::uint64_t kIdlePolls = 4;
// The most blocks a waiting guest runs between two looks at its input (an
// empty keyboard poll, a read of the mouse or of the clock), 48 us: room for
// a call through a wrapper that copies registers and a look at what came
// back. A loop that works longer between its polls is doing something, and
// its time passes at the rate it runs.
constexpr std::uint64_t kIdleWork = 192;
// The CPU library's page, and how far around SS:SP a waiting guest's calls
// and interrupt frames store.
constexpr std::uint32_t kPageMask = 0xFFF;
constexpr std::uint32_t kStackReach = 512;

struct Machine::Impl {
    Machine& m;
    uc_engine* uc = nullptr;
    uc_hook h_block = 0, h_translated = 0, h_intr = 0, h_in = 0, h_out = 0, h_rom = 0, h_rom_top = 0,
            h_low = 0, h_high = 0, h_count = 0, h_rom_write = 0, h_rom_read = 0;
    bool have_count_hook = false;

    // Virtual time: blocks * ns_per_block + time skipped while idle.
    std::uint64_t blocks = 0;
    std::uint64_t stop_at = kNever;
    Time idle = 0;
    Time ns_per_block = 250;
    Time forget_after = 0;  // virtual time from which forget_stack_code drops code again

    // Idle polling: runs of the ROM's empty-poll block.
    std::uint64_t poll_site = kNever;   // linear address of that block
    std::uint64_t irq_window = kNever;  // a ROM block that runs with IF set
    std::uint64_t last_look = 0;        // `blocks` at the guest's last look at its input
    std::uint64_t quiet_polls = 0;      // empty polls in a row, each soon after the last look
    bool idle_poll = false;             // the last slice only polled: skip to the next event
    std::array<bool (*)(const Regs&), 256> input_reads{};  // by interrupt (see set_input_reads)
    std::array<Machine::QuickHandler, 256> quick{};        // by interrupt (see set_quick_answer)

    std::map<std::pair<Time, EventId>, std::function<void()>> events;
    std::unordered_map<EventId, Time> event_time;
    EventId next_event = 1;

    std::uint16_t off_boot = 0, off_reset = 0;
    bool block_stop = false;           // the slice ended by the block count
    std::uint64_t stop_block_end = 0;  // linear end of the block that ran last then
    std::uint64_t stop_block = 0;      // linear start of the block the count stopped at
    bool pending_reboot = false;
    std::uint64_t wrap_end = 0;  // linear end of CS the next slice must stop at (0: none)
    std::vector<std::pair<std::uint32_t, std::uint8_t>> rom_undo;  // ROM bytes a guest write replaced
    bool over_end = false;  // the block about to run was translated over the end of its segment
    std::vector<std::pair<std::uint32_t, std::uint32_t>> forget;  // translations to drop when the slice ends
    bool watch_rom_loads = false;                                 // the guest has stored into the ROM

    explicit Impl(Machine& mm) : m(mm) {}

    Time now() const { return blocks * ns_per_block + idle; }
    // A guest that reaches a device, calls a service that does more than
    // read its input, or takes an interrupt is not just waiting: count afresh.
    void disturbed() {
        quiet_polls = 0;
        last_look = blocks;
    }
    // The guest looked at its input. Too long after its last look, the
    // polls so far were part of a loop that works.
    void looked() {
        if (blocks - last_look > kIdleWork) quiet_polls = 0;
        last_look = blocks;
    }
    // A guest store to a page that holds translated code walks every block
    // translated there, and a waiting guest stores to its stack page again
    // and again: what was translated there once (a program's first code next
    // to a resident program's stack) and does not run while it waits is
    // dropped when time skips, at most once a virtual second.
    void forget_stack_code(Time t) {
        if (t < forget_after) return;
        forget_after = t + kSecond;
        std::uint16_t ss = 0, sp = 0;
        uc_reg_read(uc, UC_X86_REG_SS, &ss);
        uc_reg_read(uc, UC_X86_REG_SP, &sp);
        const std::uint32_t at = linear(ss, sp);
        const std::uint32_t from = (at > kStackReach ? at - kStackReach : 0) & ~kPageMask;
        const std::uint32_t to =
            std::min<std::uint32_t>((at + kStackReach + kPageMask) & ~kPageMask, kMemorySize);
        m.invalidate_code(from, to);
    }
    // The guest found the keyboard empty: true when it is waiting for a key.
    bool empty_poll() {
        bool soon = blocks - last_look <= kIdleWork;
        looked();
        if (soon) ++quiet_polls;
        return quiet_polls >= kIdlePolls;
    }

    // ---- the CPU's hooks and interrupt entry (machine_cpu.cpp) ----
    // The block hook runs after nearly every guest instruction: it and what
    // it inlines stay in that one file, a leaf without a frame.
    static void on_block(uc_engine* uc, std::uint64_t addr, std::uint32_t size, void* user);
    [[gnu::noinline]] static void watched_block(uc_engine* uc, std::uint64_t addr, std::uint32_t size,
                                                Impl* I);
    [[gnu::noinline]] static void stop_after(uc_engine* uc, std::uint64_t addr, std::uint32_t size, Impl* I);
    static void on_translated(uc_engine* uc, uc_tb* tb, uc_tb*, void* user);
    static std::uint32_t on_in(uc_engine*, std::uint32_t port, int size, void* user);
    static void on_out(uc_engine*, std::uint32_t port, int size, std::uint32_t value, void* user);
    static void on_rom(uc_engine*, std::uint64_t addr, std::uint32_t, void* user);
    static bool on_rom_write(uc_engine*, uc_mem_type, std::uint64_t addr, int size, std::int64_t, void* user);
    static void on_rom_read(uc_engine*, uc_mem_type, std::uint64_t, int, std::int64_t, void* user);
    void start_watching_rom_loads();
    void undo_rom_writes(bool forget_code = true);
    static void on_count(uc_engine*, std::uint64_t, std::uint32_t, void* user);
    static void on_nowhere(uc_engine* uc, std::uint64_t addr, std::uint32_t, void* user);
    static void on_intr(uc_engine*, std::uint32_t intno, void* user);
    void software_interrupt(std::uint8_t intno);
    bool answer_quickly(std::uint8_t intno, const Regs& r);
    void enter_interrupt(std::uint8_t intno, Regs r, bool hardware);

    void write_cs_ip(std::uint16_t cs, std::uint16_t ip) {
        uc_reg_write(uc, UC_X86_REG_CS, &cs);
        uc_reg_write(uc, UC_X86_REG_IP, &ip);
    }
};

}  // namespace emu
