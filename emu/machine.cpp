#include "emu/machine.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

#include "emu/hex.h"
#include "emu/service_engine.h"

namespace emu {

namespace {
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
}  // namespace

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

    // -- hooks --
    // The block hook runs about once every three guest instructions: the
    // common case is a leaf without a frame, and the rest is tail-called.
    static void on_block(uc_engine* uc, std::uint64_t addr, std::uint32_t size, void* user) {
        auto* I = static_cast<Impl*>(user);
        if (addr == I->poll_site || addr == I->irq_window) return watched_block(uc, addr, size, I);
        if (++I->blocks >= I->stop_at) return stop_after(uc, addr, size, I);
    }
    [[gnu::noinline]] static void watched_block(uc_engine* uc, std::uint64_t addr, std::uint32_t size,
                                                Impl* I) {
        // Enough empty polls in a row, with little else between them and
        // no interrupt due: end the slice here and let virtual time move on.
        if (addr == I->poll_site && I->empty_poll() && I->m.intc_->pending_vector() < 0) {
            I->idle_poll = true;
            I->stop_at = std::min(I->stop_at, I->blocks + 1);
        }
        // Interrupts are delivered between slices: end this one where the
        // BIOS has them enabled, when one is due.
        if (addr == I->irq_window && I->m.intc_->pending_vector() >= 0)
            I->stop_at = std::min(I->stop_at, I->blocks + 1);
        if (++I->blocks >= I->stop_at) stop_after(uc, addr, size, I);
    }
    // The CPU stops before this block runs (see run_slice).
    [[gnu::noinline]] static void stop_after(uc_engine* uc, std::uint64_t addr, std::uint32_t size, Impl* I) {
        I->block_stop = true;
        I->stop_block_end = I->over_end ? addr : addr + size;
        I->over_end = false;
        I->stop_block = addr;
        uc_emu_stop(uc);
    }
    // Real mode: IP wraps at the end of the code segment. The CPU here
    // would run on at the next linear address, so a block that starts past
    // the end is stopped before it runs (the run goes on at CS:IP mod
    // 64 KiB), and one that runs over the end is stopped and translated
    // again up to it. A block is translated for one code segment base, so
    // this is decided once, when it is translated (the CPU library reports
    // that just before the block first runs); such a block is forgotten
    // when the slice ends, so it is never run from the cache.
    static void on_translated(uc_engine* uc, uc_tb* tb, uc_tb*, void* user) {
        auto* I = static_cast<Impl*>(user);
        std::uint16_t cs = 0;
        uc_reg_read(uc, UC_X86_REG_CS, &cs);
        const std::uint64_t base = linear(cs, 0), off = tb->pc - base;
        if (off + tb->size <= 0x10000) return;
        I->forget.emplace_back(std::uint32_t(tb->pc), std::uint32_t(tb->pc + tb->size));
        if (off < 0x10000) {
            const std::uint64_t end = base + 0x10000;
            if (I->wrap_end == end) {
                // Cut at the end and still over it: one instruction
                // straddles the end of the segment.
                I->m.raise_fault(Fault::Kind::BadJump, "an instruction at " +
                                                           farstr({std::uint16_t(off), cs}) +
                                                           " runs over the end of its segment");
                uc_emu_stop(uc);
                return;
            }
            I->wrap_end = end;
        }
        I->over_end = true;
        I->stop_at = std::min(I->stop_at, I->blocks + 1);
    }
    static std::uint32_t on_in(uc_engine*, std::uint32_t port, int size, void* user) {
        static_cast<Impl*>(user)->disturbed();
        PortMap& p = static_cast<Impl*>(user)->m.ports_;
        switch (size) {
        case 1:
            return p.in8(std::uint16_t(port));
        case 2:
            return p.in16(std::uint16_t(port));
        default:
            return p.in32(std::uint16_t(port));
        }
    }
    static void on_out(uc_engine*, std::uint32_t port, int size, std::uint32_t value, void* user) {
        static_cast<Impl*>(user)->disturbed();
        PortMap& p = static_cast<Impl*>(user)->m.ports_;
        switch (size) {
        case 1:
            p.out8(std::uint16_t(port), std::uint8_t(value));
            break;
        case 2:
            p.out16(std::uint16_t(port), std::uint16_t(value));
            break;
        default:
            p.out32(std::uint16_t(port), value);
            break;
        }
    }
    static void on_rom(uc_engine*, std::uint64_t addr, std::uint32_t, void* user) {
        static_cast<Impl*>(user)->m.rom_.executed(std::uint32_t(addr));
    }
    // A guest store into the ROM: the CPU here stores it all the same (a
    // declined one would undo the whole block), so the bytes it replaces
    // are kept and put back before the next load from the ROM, and at the
    // latest when the slice ends, which the store makes come at the next
    // block.
    static bool on_rom_write(uc_engine*, uc_mem_type, std::uint64_t addr, int size, std::int64_t,
                             void* user) {
        auto* I = static_cast<Impl*>(user);
        for (int i = 0; i < size; ++i)
            if (addr + i < kMemorySize)
                I->rom_undo.emplace_back(std::uint32_t(addr + i), I->m.mem_[addr + i]);
        // Stopping here would run the store again; the next block stops.
        if (I->stop_at > I->blocks + 1) I->stop_at = I->blocks + 1;
        I->watch_rom_loads = true;
        return true;
    }
    static void on_rom_read(uc_engine*, uc_mem_type, std::uint64_t, int, std::int64_t, void* user) {
        auto* I = static_cast<Impl*>(user);
        if (!I->rom_undo.empty()) I->undo_rom_writes(false);
    }
    // Loads from the ROM are watched from the first store into it on (the
    // block of that store still reads what it stored): a hook on loads
    // slows every load, which programs that leave the ROM alone should not
    // pay. It takes effect in code translated after it.
    void start_watching_rom_loads() {
        if (h_rom_read || !watch_rom_loads) return;
        const std::uint32_t b = linear(kRomSegment, 0);
        uc_hook_add(uc, &h_rom_read, UC_HOOK_MEM_READ, reinterpret_cast<void*>(&Impl::on_rom_read), this, b,
                    b + 0xFFFF);
        m.invalidate_code(0, kMemorySize);
    }
    void undo_rom_writes(bool forget_code = true) {
        if (rom_undo.empty()) return;
        for (auto it = rom_undo.rbegin(); it != rom_undo.rend(); ++it) m.mem_[it->first] = it->second;
        rom_undo.clear();
        if (forget_code) m.invalidate_code(linear(kRomSegment, 0), linear(kRomSegment, 0) + 0x10000);
    }
    static void on_count(uc_engine*, std::uint64_t, std::uint32_t, void* user) {
        ++static_cast<Impl*>(user)->m.counted_;
    }
    static void on_nowhere(uc_engine* uc, std::uint64_t addr, std::uint32_t, void* user) {
        auto* I = static_cast<Impl*>(user);
        Regs r = I->m.regs();
        I->m.raise_fault(Fault::Kind::BadJump, "execution reached " + farstr({r.ip, r.cs}) + " (linear " +
                                                   hex(unsigned(addr), 5) + "), where no code can be");
        uc_emu_stop(uc);
    }
    static void on_intr(uc_engine*, std::uint32_t intno, void* user) {
        static_cast<Impl*>(user)->software_interrupt(std::uint8_t(intno));
    }

    // INT n, INT3 and INTO come here with IP after the instruction;
    // processor exceptions (divide error) with IP at the instruction, which
    // is what the handler gets as its return address either way.
    void software_interrupt(std::uint8_t intno) {
        Regs r;
        int ids[] = {UC_X86_REG_EAX, UC_X86_REG_ESP, UC_X86_REG_EFLAGS,
                     UC_X86_REG_CS,  UC_X86_REG_SS,  UC_X86_REG_IP};
        void* ps[] = {&r.eax, &r.esp, &r.eflags, &r.cs, &r.ss, &r.ip};
        uc_reg_read_batch(uc, ids, ps, 6);
        if (quick[intno] && answer_quickly(intno, r)) return;
        enter_interrupt(intno, r, false);
    }

    // An INT whose vector still points at its service's ROM entry, answered
    // here without running guest code (see Machine::set_quick_answer).
    bool answer_quickly(std::uint8_t intno, const Regs& r) {
        if ((r.flags & kFlagTrap) || m.vector(intno) != m.services_->service_entry(intno)) return false;
        std::uint16_t ax = r.ax, flags = r.flags;
        const Machine::QuickAnswer a = quick[intno](m, ax, flags);
        if (!a.answered) return false;
        m.record_interrupt(intno, false, {r.ip, r.cs}, r.ax);
        if (ax != r.ax) {
            std::uint32_t eax = (r.eax & 0xFFFF0000u) | ax;
            uc_reg_write(uc, UC_X86_REG_EAX, &eax);
        }
        if (flags != r.flags) {
            std::uint32_t fl = (r.eflags & 0xFFFF0000u) | flags;
            uc_reg_write(uc, UC_X86_REG_EFLAGS, &fl);
        }
        blocks += a.blocks;
        if (a.empty_poll && poll_site != kNever && empty_poll() && m.intc_->pending_vector() < 0) {
            idle_poll = true;
            stop_at = std::min(stop_at, blocks + 1);
        }
        return true;
    }

    // Real-mode interrupt entry: push FLAGS, CS, IP; clear IF and TF; jump
    // through the vector table.
    void enter_interrupt(std::uint8_t intno, Regs r, bool hardware) {
        m.record_interrupt(intno, hardware, {r.ip, r.cs}, r.ax);
        std::uint16_t sp = r.sp;
        sp = std::uint16_t(sp - 2);
        m.wr16(r.ss, sp, r.flags);
        sp = std::uint16_t(sp - 2);
        m.wr16(r.ss, sp, r.cs);
        sp = std::uint16_t(sp - 2);
        m.wr16(r.ss, sp, r.ip);
        FarPtr v = m.vector(intno);
        std::uint32_t fl = r.eflags & ~std::uint32_t(kFlagInterrupt | kFlagTrap);
        std::uint32_t esp = (r.esp & 0xFFFF0000u) | sp;
        uc_reg_write(uc, UC_X86_REG_ESP, &esp);
        uc_reg_write(uc, UC_X86_REG_EFLAGS, &fl);
        write_cs_ip(v.seg, v.off);
    }

    void write_cs_ip(std::uint16_t cs, std::uint16_t ip) {
        uc_reg_write(uc, UC_X86_REG_CS, &cs);
        uc_reg_write(uc, UC_X86_REG_IP, &ip);
    }
};

// ---- Machine ---------------------------------------------------------------

Machine::Machine(const MachineOptions& options)
    : options_(options),
      impl_(std::make_unique<Impl>(*this)),
      rom_(*this),
      services_(std::make_unique<ServiceEngine>(*this)) {
    Impl& I = *impl_;
    I.ns_per_block = options_.ns_per_block ? options_.ns_per_block : 250;
    mem_ = static_cast<std::uint8_t*>(std::calloc(kMemorySize, 1));
    if (uc_open(UC_ARCH_X86, UC_MODE_16, &I.uc) != UC_ERR_OK) {
        std::fprintf(stderr, "tam-emu: cannot start the CPU emulator\n");
        std::abort();
    }
    // The ROM is read-only for the guest (see on_rom_write); the host
    // writes it through mem_ as any other memory.
    const std::uint32_t rom_begin = linear(kRomSegment, 0), rom_end = rom_begin + 0x10000;
    uc_mem_map_ptr(I.uc, 0, rom_begin, UC_PROT_ALL, mem_);
    uc_mem_map_ptr(I.uc, rom_begin, rom_end - rom_begin, UC_PROT_READ | UC_PROT_EXEC, mem_ + rom_begin);
    // The A20 line is off, as a PC starts: the 64 KiB above 1 MiB are the
    // first 64 KiB again.
    uc_mem_map_ptr(I.uc, rom_end, kMemorySize - rom_end, UC_PROT_ALL, mem_);
    // The ROM (emu/rom.S). The CPU library reports a newly translated block
    // only once some block has led on to another: two such blocks of it
    // (rom_prime) run first, before any hook.
    rom_.load();
    {
        std::uint16_t cs = kRomSegment;
        const std::uint16_t prime = rom_.label("rom_prime");
        uc_reg_write(I.uc, UC_X86_REG_CS, &cs);
        uc_emu_start(I.uc, linear(kRomSegment, prime), 0xFFFFFFFF, 0, 0);
        invalidate_code(linear(kRomSegment, 0), linear(kRomSegment, 0) + 0x10000);
    }
    uc_hook_add(I.uc, &I.h_translated, UC_HOOK_EDGE_GENERATED, reinterpret_cast<void*>(&Impl::on_translated),
                &I, 1, 0);
    uc_hook_add(I.uc, &I.h_rom_write, UC_HOOK_MEM_WRITE_PROT, reinterpret_cast<void*>(&Impl::on_rom_write),
                &I, 1, 0);
    uc_hook_add(I.uc, &I.h_block, UC_HOOK_BLOCK, reinterpret_cast<void*>(&Impl::on_block), &I, 1, 0);
    uc_hook_add(I.uc, &I.h_intr, UC_HOOK_INTR, reinterpret_cast<void*>(&Impl::on_intr), &I, 1, 0);
    uc_hook_add(I.uc, &I.h_in, UC_HOOK_INSN, reinterpret_cast<void*>(&Impl::on_in), &I, 1, 0, UC_X86_INS_IN);
    uc_hook_add(I.uc, &I.h_out, UC_HOOK_INSN, reinterpret_cast<void*>(&Impl::on_out), &I, 1, 0,
                UC_X86_INS_OUT);
    // Places no program can have code in: the vector table and BIOS data,
    // and the space between video memory and the ROM.
    uc_hook_add(I.uc, &I.h_low, UC_HOOK_CODE, reinterpret_cast<void*>(&Impl::on_nowhere), &I, 0, 0x4FF);
    uc_hook_add(I.uc, &I.h_high, UC_HOOK_CODE, reinterpret_cast<void*>(&Impl::on_nowhere), &I, 0xA0000,
                0xEFFFF);

    ports_.set_before_access([](void* ctx, Device* d) { d->advance(static_cast<Machine*>(ctx)->now()); },
                             this);

    // The shared service sequences, the bootstrap after a reset, and the
    // reset entry (a jump to F000:FFF0 reboots).
    services_->lay_out(rom_);
    I.off_boot = rom_.label("rom_boot");
    I.off_reset = rom_.label("rom_reset");
    rom_.on_execute(I.off_reset, [this, &I] {
        reset_state();
        rom_.set_slot({I.off_boot, kRomSegment});
    });

    assemble();

    // Host callbacks and the unused space: every instruction there reaches
    // the ROM's hook. The plain code between them runs without it.
    uc_hook_add(I.uc, &I.h_rom, UC_HOOK_CODE, reinterpret_cast<void*>(&Impl::on_rom), &I,
                linear(kRomSegment, 0), linear(kRomSegment, kRomCodeBase) - 1);
    uc_hook_add(I.uc, &I.h_rom_top, UC_HOOK_CODE, reinterpret_cast<void*>(&Impl::on_rom), &I,
                linear(kRomSegment, rom_.code_end()), linear(kRomSegment, 0xFFFF));

    reset();
}

void Machine::missing_component(const char* type) {
    std::fprintf(stderr, "tam-emu: the machine has no component of type %s\n", type);
    std::abort();
}

Machine::~Machine() {
    if (impl_ && impl_->uc) uc_close(impl_->uc);
    std::free(mem_);
}

std::uint16_t Machine::rd16(std::uint16_t seg, std::uint16_t off) const {
    std::uint32_t a = linear(seg, off);
    return std::uint16_t(read8(a) | (read8(a + 1) << 8));
}
std::uint32_t Machine::rd32(std::uint16_t seg, std::uint16_t off) const {
    std::uint32_t a = linear(seg, off);
    return read8(a) | (read8(a + 1) << 8) | (read8(a + 2) << 16) | (std::uint32_t(read8(a + 3)) << 24);
}
void Machine::wr16(std::uint16_t seg, std::uint16_t off, std::uint16_t v) {
    std::uint32_t a = linear(seg, off);
    write8(a, std::uint8_t(v));
    write8(a + 1, std::uint8_t(v >> 8));
}
void Machine::wr32(std::uint16_t seg, std::uint16_t off, std::uint32_t v) {
    std::uint32_t a = linear(seg, off);
    for (int i = 0; i < 4; ++i) write8(a + std::uint32_t(i), std::uint8_t(v >> (8 * i)));
}
// The copies go in runs that end at 1 MiB or at the ROM, so a buffer that
// runs past the top of memory goes on at its bottom.
void Machine::write_linear(std::uint32_t addr, const void* src, std::size_t n) {
    const auto* from = static_cast<const std::uint8_t*>(src);
    while (n > 0) {
        std::uint32_t a = wrap(addr);
        std::size_t run = std::min<std::size_t>(n, a < 0xF0000u ? 0xF0000u - a : 0x100000u - a);
        if (writable(a)) std::memcpy(mem_ + a, from, run);
        from += run;
        addr = a + std::uint32_t(run);
        n -= run;
    }
}
void Machine::read_linear(std::uint32_t addr, void* dst, std::size_t n) const {
    auto* to = static_cast<std::uint8_t*>(dst);
    while (n > 0) {
        std::uint32_t a = wrap(addr);
        std::size_t run = std::min<std::size_t>(n, 0x100000u - a);
        std::memcpy(to, mem_ + a, run);
        to += run;
        addr = a + std::uint32_t(run);
        n -= run;
    }
}
void Machine::fill_linear(std::uint32_t addr, std::uint8_t value, std::size_t n) {
    while (n > 0) {
        std::uint32_t a = wrap(addr);
        std::size_t run = std::min<std::size_t>(n, a < 0xF0000u ? 0xF0000u - a : 0x100000u - a);
        if (writable(a)) std::memset(mem_ + a, value, run);
        addr = a + std::uint32_t(run);
        n -= run;
    }
}
std::string Machine::read_string(std::uint16_t seg, std::uint16_t off, std::size_t max) const {
    std::string s;
    for (std::size_t i = 0; i < max; ++i) {
        char c = char(rd8(seg, std::uint16_t(off + i)));
        if (!c) break;
        s += c;
    }
    return s;
}
void Machine::invalidate_code(std::uint32_t begin, std::uint32_t end) {
    if (end > begin) uc_ctl_remove_cache(impl_->uc, begin, end);
}

FarPtr Machine::vector(std::uint8_t n) const {
    return FarPtr{rd16(0, std::uint16_t(n * 4)), rd16(0, std::uint16_t(n * 4 + 2))};
}
void Machine::set_vector(std::uint8_t n, FarPtr p) {
    wr16(0, std::uint16_t(n * 4), p.off);
    wr16(0, std::uint16_t(n * 4 + 2), p.seg);
}

FarPtr Machine::add_entry(ServiceHandler handler) { return services_->add_entry(std::move(handler)); }
FarPtr Machine::add_entry(const std::string& label, ServiceHandler handler) {
    return services_->add_entry(label, std::move(handler));
}
void Machine::set_service(std::uint8_t intno, ServiceHandler handler) {
    services_->set_service(intno, std::move(handler));
}
FarPtr Machine::service_entry(std::uint8_t intno) const { return services_->service_entry(intno); }

void Machine::record_interrupt(std::uint8_t intno, bool hardware, FarPtr from, std::uint16_t ax) {
    if (trace_.size() >= kTraceLength) trace_.pop_front();
    trace_.push_back({intno, hardware, from, ax, now()});
}

void Machine::stop_cpu() { uc_emu_stop(impl_->uc); }

void Machine::set_service_front(std::uint8_t intno, std::uint16_t code) { services_->set_front(intno, code); }
FarPtr Machine::host_stub(std::uint8_t intno) const { return services_->host_stub(intno); }

void Machine::set_input_reads(std::uint8_t intno, bool (*reads)(const Regs&)) {
    impl_->input_reads[intno] = reads;
}

void Machine::set_quick_answer(std::uint8_t intno, QuickHandler answer) { impl_->quick[intno] = answer; }

void Machine::service_called(std::uint8_t intno, const Regs& r) {
    Impl& I = *impl_;
    auto reads = I.input_reads[intno];
    if (reads && reads(r))
        I.looked();
    else
        I.disturbed();
}

void Machine::set_idle_poll(std::uint16_t off, std::uint16_t window) {
    if (options_.skip_idle_polling) impl_->poll_site = linear(kRomSegment, off);
    impl_->irq_window = linear(kRomSegment, window);
}

Time Machine::now() const { return impl_->now(); }

Machine::EventId Machine::schedule(Time when, std::function<void()> fn) {
    Impl& I = *impl_;
    EventId id = I.next_event++;
    I.events.emplace(std::make_pair(when, id), std::move(fn));
    I.event_time[id] = when;
    // A new event earlier than the slice end shortens the slice.
    if (when < now() + kMaxSlice) request_stop_at(when);
    return id;
}

void Machine::cancel(EventId id) {
    Impl& I = *impl_;
    auto it = I.event_time.find(id);
    if (it == I.event_time.end()) return;
    I.events.erase({it->second, id});
    I.event_time.erase(it);
}

void Machine::request_stop() { request_stop_at(0); }

void Machine::request_stop_at(Time when) {
    Impl& I = *impl_;
    Time t = now();
    std::uint64_t target = I.blocks + 1;
    if (when > t) target = I.blocks + (when - t + I.ns_per_block - 1) / I.ns_per_block;
    if (target < I.stop_at) I.stop_at = target;
}

std::uint64_t Machine::blocks_total() const { return impl_->blocks; }

Regs Machine::regs() const {
    Regs r;
    uc_engine* uc = impl_->uc;
    int ids[] = {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX,   UC_X86_REG_ESI,
                 UC_X86_REG_EDI, UC_X86_REG_EBP, UC_X86_REG_ESP, UC_X86_REG_EFLAGS};
    std::uint32_t v32[9] = {};
    void* p32[9];
    for (int i = 0; i < 9; ++i) p32[i] = &v32[i];
    uc_reg_read_batch(uc, ids, p32, 9);
    r.eax = v32[0];
    r.ebx = v32[1];
    r.ecx = v32[2];
    r.edx = v32[3];
    r.esi = v32[4];
    r.edi = v32[5];
    r.ebp = v32[6];
    r.esp = v32[7];
    r.eflags = v32[8];
    int sids[] = {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS,
                  UC_X86_REG_FS, UC_X86_REG_GS, UC_X86_REG_IP};
    std::uint16_t v16[7] = {};
    void* p16[7];
    for (int i = 0; i < 7; ++i) p16[i] = &v16[i];
    uc_reg_read_batch(uc, sids, p16, 7);
    r.cs = v16[0];
    r.ds = v16[1];
    r.es = v16[2];
    r.ss = v16[3];
    r.fs = v16[4];
    r.gs = v16[5];
    r.ip = v16[6];
    return r;
}

void Machine::set_regs(const Regs& r) { write_changed_regs(r, regs(), true); }

void Machine::write_changed_regs(const Regs& r, const Regs& cur, bool all_general) {
    uc_engine* uc = impl_->uc;
    if (!all_general) {
        int ids[9];
        void* ps[9];
        std::uint32_t vals[9];
        int n = 0;
        auto add = [&](int id, std::uint32_t want, std::uint32_t have) {
            if (want == have) return;
            ids[n] = id;
            vals[n] = want;
            ps[n] = &vals[n];
            ++n;
        };
        add(UC_X86_REG_EAX, r.eax, cur.eax);
        add(UC_X86_REG_EBX, r.ebx, cur.ebx);
        add(UC_X86_REG_ECX, r.ecx, cur.ecx);
        add(UC_X86_REG_EDX, r.edx, cur.edx);
        add(UC_X86_REG_ESI, r.esi, cur.esi);
        add(UC_X86_REG_EDI, r.edi, cur.edi);
        add(UC_X86_REG_EBP, r.ebp, cur.ebp);
        add(UC_X86_REG_ESP, r.esp, cur.esp);
        add(UC_X86_REG_EFLAGS, r.eflags, cur.eflags);
        if (n) uc_reg_write_batch(uc, ids, ps, n);
    } else {
        std::uint32_t v32[9] = {r.eax, r.ebx, r.ecx, r.edx, r.esi, r.edi, r.ebp, r.esp, r.eflags};
        int ids[] = {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX,   UC_X86_REG_ESI,
                     UC_X86_REG_EDI, UC_X86_REG_EBP, UC_X86_REG_ESP, UC_X86_REG_EFLAGS};
        void* p32[9];
        for (int i = 0; i < 9; ++i) p32[i] = &v32[i];
        uc_reg_write_batch(uc, ids, p32, 9);
    }
    // Segment registers only when they change (each load recomputes the base).
    std::uint16_t nw[] = {r.ds, r.es, r.ss, r.fs, r.gs};
    std::uint16_t old[] = {cur.ds, cur.es, cur.ss, cur.fs, cur.gs};
    int sids[] = {UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS, UC_X86_REG_FS, UC_X86_REG_GS};
    for (int i = 0; i < 5; ++i)
        if (nw[i] != old[i]) uc_reg_write(uc, sids[i], &nw[i]);
    if (r.cs != cur.cs || r.ip != cur.ip) impl_->write_cs_ip(r.cs, r.ip);
}

void Machine::raise_fault(Fault::Kind kind, const std::string& message) {
    Regs r = regs();
    raise_fault(kind, message, FarPtr{r.ip, r.cs});
}

void Machine::raise_fault(Fault::Kind kind, const std::string& message, FarPtr where) {
    if (fault_) return;
    Regs r = regs();
    Fault f;
    f.kind = kind;
    f.where = where;
    f.message = message;
    std::string rep = "guest fault: " + message + "\n";
    rep += "  CS:IP " + farstr(f.where) + "  SS:SP " + farstr({r.sp, r.ss}) + "  DS " + hex(r.ds, 4) +
           "  ES " + hex(r.es, 4) + "  FLAGS " + hex(r.flags, 4) + "\n";
    rep += "  AX " + hex(r.ax, 4) + "  BX " + hex(r.bx, 4) + "  CX " + hex(r.cx, 4) + "  DX " + hex(r.dx, 4) +
           "  SI " + hex(r.si, 4) + "  DI " + hex(r.di, 4) + "  BP " + hex(r.bp, 4) + "\n";
    char tbuf[64];
    std::snprintf(tbuf, sizeof tbuf, "  virtual time %.3f ms\n", double(now()) / 1e6);
    rep += tbuf;
    rep += "  last interrupts (oldest first):\n";
    for (const auto& t : trace_) {
        std::snprintf(tbuf, sizeof tbuf, "    %s %02Xh from %04X:%04X AX=%04X at %.3f ms\n",
                      t.hardware ? "IRQ" : "INT", t.intno, t.from.seg, t.from.off, t.ax,
                      double(t.when) / 1e6);
        rep += tbuf;
    }
    f.report = rep;
    fault_ = f;
    request_stop();
}

void Machine::reset_state() {
    Impl& I = *impl_;
    // Memory below the ROM is cleared; the ROM keeps its code. The warm
    // boot flag (0040:0072) survives, as the BIOS reads it after a reset.
    std::uint16_t warm = rd16(0x40, 0x72);
    std::memset(mem_, 0, linear(kRomSegment, 0));
    wr16(0x40, 0x72, warm);
    invalidate_code(0, linear(kRomSegment, 0));
    invalidate_code(0x100000, kMemorySize);
    rom_.reload();
    services_->reset();
    I.pending_reboot = false;
    I.wrap_end = 0;
    I.idle_poll = false;
    halted_ = false;
    // Vectors: every one at an IRET until a service or default handler
    // claims it.
    for (int i = 0; i < 256; ++i) set_vector(std::uint8_t(i), services_->iret());
    services_->point_vectors();
    Regs r;
    r.cs = kRomSegment;
    r.ip = I.off_boot;
    r.ss = 0x0000;
    r.esp = 0x7C00;
    r.eflags = 0x0002;
    set_regs(r);
    for (auto& p : components_) p->reset();
}

void Machine::reset() {
    reset_state();
    Regs r = regs();
    r.cs = kRomSegment;
    r.ip = impl_->off_boot;
    set_regs(r);
}

void Machine::reboot() {
    Regs r = regs();
    r.cs = kRomSegment;
    r.ip = impl_->off_reset;
    set_regs(r);
    halted_ = false;
}

void Machine::request_reboot() {
    impl_->pending_reboot = true;
    request_stop();
}

bool Machine::deliver_interrupt() {
    Regs r = regs();
    if (!(r.flags & kFlagInterrupt)) return false;
    int vec = intc_->acknowledge();
    if (vec < 0) return false;
    // STI; HLT: the interrupt cannot come between the two (STI holds it for
    // one instruction), so it wakes the HLT and returns after it.
    std::uint32_t at = linear(r.cs, r.ip);
    if (!halted_ && at > 0 && mem_[at] == 0xF4 && mem_[at - 1] == 0xFB) r.ip = std::uint16_t(r.ip + 1);
    halted_ = false;
    impl_->enter_interrupt(std::uint8_t(vec), r, true);
    return true;
}

bool Machine::run_for(Time duration) {
    return run_until([] { return false; }, duration) || !fault_;
}

bool Machine::run_until(const std::function<bool()>& done, Time limit) {
    Impl& I = *impl_;
    const Time deadline = now() + limit;
    // The host may have changed what a poll would find (a key put straight
    // into the buffer, the mouse moved): the guest looks again first.
    I.idle_poll = false;
    I.disturbed();
    for (;;) {
        if (fault_) return false;
        if (done()) return true;
        Time t = now();
        // Events that are due.
        while (!I.events.empty() && I.events.begin()->first.first <= t) {
            auto it = I.events.begin();
            auto fn = std::move(it->second);
            I.event_time.erase(it->first.second);
            I.events.erase(it);
            fn();
        }
        for (Device* d : devices_) d->advance(t);
        if (fault_) return false;
        if (I.pending_reboot) {
            I.pending_reboot = false;
            reboot();
        }
        if (done()) return true;
        if (t >= deadline) return false;
        if (options_.block_budget && I.blocks >= options_.block_budget) {
            raise_fault(Fault::Kind::Budget, "instruction budget used up");
            return false;
        }
        if (deliver_interrupt()) {
            // fall through to run the handler
            I.idle_poll = false;
            I.disturbed();
        } else if (I.idle_poll) {
            // Polling an empty keyboard with nothing else going on: the
            // next thing that can change the answer is the next event.
            // (A device that caught up just now may have raised a line.)
            I.idle_poll = false;
            I.disturbed();
            Time next = I.events.empty() ? deadline : std::min(deadline, I.events.begin()->first.first);
            if (next > t && intc_->pending_vector() < 0) {
                I.forget_stack_code(t);
                I.idle += next - t;
                continue;
            }
        } else if (halted_) {
            if (services_->take_wake()) {
                halted_ = false;
            } else {
                Regs r = regs();
                Time next = I.events.empty() ? deadline : std::min(deadline, I.events.begin()->first.first);
                if (!(r.flags & kFlagInterrupt)) {
                    raise_fault(Fault::Kind::HaltedForever, "HLT with interrupts disabled");
                    return false;
                }
                if (next > t) I.idle += next - t;
                continue;
            }
        }
        if (!run_slice(t, deadline)) return false;
    }
}

// One slice of guest execution from virtual time `t`, up to the next event
// (or the deadline, or at most kMaxSlice). False when the CPU stopped on an
// error, which is then the machine's fault.
bool Machine::run_slice(Time t, Time deadline) {
    Impl& I = *impl_;
    Time end = std::min(deadline, t + kMaxSlice);
    if (!I.events.empty()) end = std::min(end, I.events.begin()->first.first);
    std::uint64_t n = end > t ? (end - t + I.ns_per_block - 1) / I.ns_per_block : 1;
    Regs r = regs();
    // A request held back only by IF: look again soon, so it comes in
    // right after the guest's STI or IRET.
    if (!(r.flags & kFlagInterrupt) && intc_->pending_vector() >= 0) n = std::min<std::uint64_t>(n, 16);
    if (options_.block_budget) n = std::min<std::uint64_t>(n, options_.block_budget - I.blocks);
    if (n == 0) n = 1;
    I.stop_at = I.blocks + n;
    I.block_stop = false;
    std::uint64_t start_blocks = I.blocks;
    // In 16-bit mode the start address is linear: CS:IP, not IP alone.
    std::uint64_t begin = linear(r.cs, r.ip);
    std::uint64_t until = 0xFFFFFFFFull;
    if (I.wrap_end == linear(r.cs, 0) + 0x10000ull) {
        // Code runs up to the end of its segment: translate it afresh
        // to stop there, and go on at CS:0000.
        until = I.wrap_end;
        invalidate_code(std::uint32_t(begin), std::uint32_t(until));
    } else {
        I.wrap_end = 0;
    }
    uc_err e = uc_emu_start(I.uc, begin, until, 0, 0);
    for (auto [from, to] : I.forget) invalidate_code(from, to);
    I.forget.clear();
    I.over_end = false;
    I.undo_rom_writes();
    I.start_watching_rom_loads();
    I.stop_at = kNever;
    if (until != 0xFFFFFFFFull && !I.block_stop) I.wrap_end = 0;
    if (I.blocks == start_blocks) ++I.blocks;  // time moves on even for an empty slice
    if (e != UC_ERR_OK) {
        Regs f = regs();
        std::uint32_t a = linear(f.cs, f.ip);
        if (e == UC_ERR_INSN_INVALID) {
            raise_fault(Fault::Kind::InvalidOpcode, "invalid opcode " + hex(mem_[a], 2) + " " +
                                                        hex(mem_[a + 1], 2) + " at " + farstr({f.ip, f.cs}));
        } else {
            raise_fault(Fault::Kind::CpuError,
                        std::string("CPU stopped: ") + uc_strerror(e) + " at " + farstr({f.ip, f.cs}));
        }
        return false;
    }
    // Stopped by the block count, the CPU has not run the block whose
    // hook asked for the stop, and its IP may still name the block
    // before: go on at the stopped block.
    if (I.block_stop && !fault_) {
        std::uint16_t cs;
        uc_reg_read(I.uc, UC_X86_REG_CS, &cs);
        std::uint16_t ip = std::uint16_t(I.stop_block - linear(cs, 0));
        uc_reg_write(I.uc, UC_X86_REG_IP, &ip);
    }
    // The CPU returns on its own only at a HLT. When the slice ended by
    // the block count, it halted only if that last block ended with HLT.
    Regs after = regs();
    std::uint32_t a = linear(after.cs, after.ip);
    if (!fault_ && a > 0 && mem_[a - 1] == 0xF4 && (!I.block_stop || a == I.stop_block_end)) halted_ = true;
    // An interrupt due is something else going on: the guest takes it
    // first, and its polls count afresh.
    if (I.idle_poll && (halted_ || fault_ || intc_->pending_vector() >= 0)) {
        I.idle_poll = false;
        I.disturbed();
    }
    return true;
}

void Machine::count_instructions(std::uint32_t begin, std::uint32_t end) {
    Impl& I = *impl_;
    stop_counting();
    counted_ = 0;
    uc_hook_add(I.uc, &I.h_count, UC_HOOK_CODE, reinterpret_cast<void*>(&Impl::on_count), &I, begin, end - 1);
    I.have_count_hook = true;
    invalidate_code(begin, end);
}

void Machine::stop_counting() {
    Impl& I = *impl_;
    if (!I.have_count_hook) return;
    uc_hook_del(I.uc, I.h_count);
    I.have_count_hook = false;
    invalidate_code(0, kMemorySize);
}

}  // namespace emu
