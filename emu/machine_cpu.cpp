// The CPU's hooks: counting blocks for virtual time, segment wrap, port
// I/O, the ROM's host callbacks and its protection, and the real-mode
// interrupt entry (INT n, quick answers, hardware interrupts).
#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstdint>

#include "emu/hex.h"
#include "emu/machine_impl.h"
#include "emu/service_engine.h"

namespace emu {

// The block hook runs about once every three guest instructions: the
// common case is a leaf without a frame, and the rest is tail-called.
void Machine::Impl::on_block(uc_engine* uc, std::uint64_t addr, std::uint32_t size, void* user) {
    auto* I = static_cast<Impl*>(user);
    if (addr == I->poll_site || addr == I->irq_window) return watched_block(uc, addr, size, I);
    if (++I->blocks >= I->stop_at) return stop_after(uc, addr, size, I);
}
void Machine::Impl::watched_block(uc_engine* uc, std::uint64_t addr, std::uint32_t size, Impl* I) {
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
void Machine::Impl::stop_after(uc_engine* uc, std::uint64_t addr, std::uint32_t size, Impl* I) {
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
void Machine::Impl::on_translated(uc_engine* uc, uc_tb* tb, uc_tb*, void* user) {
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
            I->m.raise_fault(Fault::Kind::BadJump, "an instruction at " + farstr({std::uint16_t(off), cs}) +
                                                       " runs over the end of its segment");
            uc_emu_stop(uc);
            return;
        }
        I->wrap_end = end;
    }
    I->over_end = true;
    I->stop_at = std::min(I->stop_at, I->blocks + 1);
}
std::uint32_t Machine::Impl::on_in(uc_engine*, std::uint32_t port, int size, void* user) {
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
void Machine::Impl::on_out(uc_engine*, std::uint32_t port, int size, std::uint32_t value, void* user) {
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
void Machine::Impl::on_rom(uc_engine*, std::uint64_t addr, std::uint32_t, void* user) {
    static_cast<Impl*>(user)->m.rom_.executed(std::uint32_t(addr));
}
// A guest store into the ROM: the CPU here stores it all the same (a
// declined one would undo the whole block), so the bytes it replaces
// are kept and put back before the next load from the ROM, and at the
// latest when the slice ends, which the store makes come at the next
// block.
bool Machine::Impl::on_rom_write(uc_engine*, uc_mem_type, std::uint64_t addr, int size, std::int64_t,
                                 void* user) {
    auto* I = static_cast<Impl*>(user);
    for (int i = 0; i < size; ++i)
        if (addr + i < kMemorySize) I->rom_undo.emplace_back(std::uint32_t(addr + i), I->m.mem_[addr + i]);
    // Stopping here would run the store again; the next block stops.
    if (I->stop_at > I->blocks + 1) I->stop_at = I->blocks + 1;
    I->watch_rom_loads = true;
    return true;
}
void Machine::Impl::on_rom_read(uc_engine*, uc_mem_type, std::uint64_t, int, std::int64_t, void* user) {
    auto* I = static_cast<Impl*>(user);
    if (!I->rom_undo.empty()) I->undo_rom_writes(false);
}
// Loads from the ROM are watched from the first store into it on (the
// block of that store still reads what it stored): a hook on loads
// slows every load, which programs that leave the ROM alone should not
// pay. It takes effect in code translated after it.
void Machine::Impl::start_watching_rom_loads() {
    if (h_rom_read || !watch_rom_loads) return;
    const std::uint32_t b = linear(kRomSegment, 0);
    uc_hook_add(uc, &h_rom_read, UC_HOOK_MEM_READ, reinterpret_cast<void*>(&Impl::on_rom_read), this, b,
                b + 0xFFFF);
    m.invalidate_code(0, kMemorySize);
}
void Machine::Impl::undo_rom_writes(bool forget_code) {
    if (rom_undo.empty()) return;
    for (auto it = rom_undo.rbegin(); it != rom_undo.rend(); ++it) m.mem_[it->first] = it->second;
    rom_undo.clear();
    if (forget_code) m.invalidate_code(linear(kRomSegment, 0), linear(kRomSegment, 0) + 0x10000);
}
void Machine::Impl::on_count(uc_engine*, std::uint64_t, std::uint32_t, void* user) {
    ++static_cast<Impl*>(user)->m.counted_;
}
void Machine::Impl::on_nowhere(uc_engine* uc, std::uint64_t addr, std::uint32_t, void* user) {
    auto* I = static_cast<Impl*>(user);
    Regs r = I->m.regs();
    I->m.raise_fault(Fault::Kind::BadJump, "execution reached " + farstr({r.ip, r.cs}) + " (linear " +
                                               hex(unsigned(addr), 5) + "), where no code can be");
    uc_emu_stop(uc);
}
void Machine::Impl::on_intr(uc_engine*, std::uint32_t intno, void* user) {
    static_cast<Impl*>(user)->software_interrupt(std::uint8_t(intno));
}

// INT n, INT3 and INTO come here with IP after the instruction;
// processor exceptions (divide error) with IP at the instruction, which
// is what the handler gets as its return address either way.
void Machine::Impl::software_interrupt(std::uint8_t intno) {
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
bool Machine::Impl::answer_quickly(std::uint8_t intno, const Regs& r) {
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
void Machine::Impl::enter_interrupt(std::uint8_t intno, Regs r, bool hardware) {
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

void Machine::record_interrupt(std::uint8_t intno, bool hardware, FarPtr from, std::uint16_t ax) {
    if (trace_.size() >= kTraceLength) trace_.pop_front();
    trace_.push_back({intno, hardware, from, ax, now()});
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

}  // namespace emu
