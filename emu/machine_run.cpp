// Virtual time, the events the devices schedule, and the run loop: slices
// of guest execution between the devices' catch-up, interrupt delivery,
// and time skipped while the guest halts or only polls.
#include <algorithm>

#include "emu/hex.h"
#include "emu/machine_impl.h"
#include "emu/service_engine.h"

namespace emu {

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
