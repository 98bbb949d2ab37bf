/*
 * Builds the emulated PC around a Unicorn CPU in 16-bit mode, and holds its register access, fault
 * reports and resets. Guest memory is one host block that the CPU maps directly, so host code that
 * changes memory under the CPU must also make it forget the code it translated there. The
 * constructor's order matters: the ROM is loaded and primed before any hook exists, components are
 * built before the last ROM hooks, and a reset comes last. Faults and reboot requests raised
 * during a run record their state and ask the current slice to end.
 */
#include "emu/machine.h"

#include <unicorn/unicorn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "emu/hex.h"
#include "emu/machine_impl.h"
#include "emu/service_engine.h"

namespace emu {

// ---- Machine ---------------------------------------------------------------

Machine::Machine(const MachineOptions& options)
    : options_(options),
      impl_(std::make_unique<Impl>(*this)),
      rom_(*this),
      services_(std::make_unique<ServiceEngine>(*this)) {
    Impl& I = *impl_;
    // Virtual time is executed blocks times this value, so a zero would make it stand still while
    // the guest runs; 250 is taken instead.
    I.ns_per_block = options_.ns_per_block ? options_.ns_per_block : 250;
    mem_ = static_cast<std::uint8_t*>(std::calloc(kMemorySize, 1));
    if (uc_open(UC_ARCH_X86, UC_MODE_16, &I.uc) != UC_ERR_OK) {
        std::fprintf(stderr, "tam-emu: cannot start the CPU emulator\n");
        std::abort();
    }
    // The ROM is read-only for the guest (see on_rom_write); the host
    // writes it through mem_ as any other memory.
    const std::uint32_t rom_begin = linear(kRomSegment, 0), rom_end = rom_begin + 0x10000;
    // Three mappings share the one host block, and the last repeats its start: FFFF:0010 is linear
    // 100000h and reaches mem_[0].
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
        // The start address below is linear and Unicorn derives IP from it relative to CS, so CS
        // must hold the ROM segment first.
        std::uint16_t cs = kRomSegment;
        const std::uint16_t prime = rom_.label("rom_prime");
        uc_reg_write(I.uc, UC_X86_REG_CS, &cs);
        // The end address lies outside memory and the two zeros mean no time or instruction limit,
        // so the ROM code has to end this run itself.
        uc_emu_start(I.uc, linear(kRomSegment, prime), 0xFFFFFFFF, 0, 0);
        // Code hooks are built into blocks as they are translated. Forgetting the blocks run here
        // makes them be translated again with the hooks added below.
        invalidate_code(linear(kRomSegment, 0), linear(kRomSegment, 0) + 0x10000);
    }
    // A begin above the end (1, 0) makes a hook cover every address.
    uc_hook_add(I.uc, &I.h_translated, UC_HOOK_EDGE_GENERATED, reinterpret_cast<void*>(&Impl::on_translated),
                &I, 1, 0);
    // The ROM mapping lacks write permission, so a guest store there arrives at this hook;
    // unhandled, it would end the run with an error.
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
    // The range starts at A0000, so code run from video memory is caught as well.
    uc_hook_add(I.uc, &I.h_high, UC_HOOK_CODE, reinterpret_cast<void*>(&Impl::on_nowhere), &I, 0xA0000,
                0xEFFFF);

    // Devices otherwise catch up between slices. Advancing them before each access lets the guest
    // see their state as of now, even in the middle of a slice.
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

    // Services place their stubs in the ROM here, so code_end() is read for the last hook only
    // afterwards.
    assemble();

    // Host callbacks and the unused space: every instruction there reaches
    // the ROM's hook. The plain code between them runs without it.
    uc_hook_add(I.uc, &I.h_rom, UC_HOOK_CODE, reinterpret_cast<void*>(&Impl::on_rom), &I,
                linear(kRomSegment, 0), linear(kRomSegment, kRomCodeBase) - 1);
    uc_hook_add(I.uc, &I.h_rom_top, UC_HOOK_CODE, reinterpret_cast<void*>(&Impl::on_rom), &I,
                linear(kRomSegment, rom_.code_end()), linear(kRomSegment, 0xFFFF));

    reset();
}

// Does not return, which is why component() needs no return statement after calling it.
void Machine::missing_component(const char* type) {
    std::fprintf(stderr, "tam-emu: the machine has no component of type %s\n", type);
    std::abort();
}

// The CPU goes first, as its mappings point into mem_.
Machine::~Machine() {
    if (impl_ && impl_->uc) uc_close(impl_->uc);
    std::free(mem_);
}

FarPtr Machine::add_entry(ServiceHandler handler) { return services_->add_entry(std::move(handler)); }
FarPtr Machine::add_entry(const std::string& label, ServiceHandler handler) {
    return services_->add_entry(label, std::move(handler));
}
void Machine::set_service(std::uint8_t intno, ServiceHandler handler) {
    services_->set_service(intno, std::move(handler));
}
FarPtr Machine::service_entry(std::uint8_t intno) const { return services_->service_entry(intno); }

void Machine::stop_cpu() { uc_emu_stop(impl_->uc); }

void Machine::set_service_front(std::uint8_t intno, std::uint16_t code) { services_->set_front(intno, code); }
FarPtr Machine::host_stub(std::uint8_t intno) const { return services_->host_stub(intno); }

void Machine::set_input_reads(std::uint8_t intno, bool (*reads)(const Regs&)) {
    impl_->input_reads[intno] = reads;
}

void Machine::set_quick_answer(std::uint8_t intno, QuickHandler answer) { impl_->quick[intno] = answer; }

// A service with no predicate set counts as work, just like a call its predicate turns down.
void Machine::service_called(std::uint8_t intno, const Regs& r) {
    Impl& I = *impl_;
    auto reads = I.input_reads[intno];
    if (reads && reads(r))
        I.looked();
    else
        I.disturbed();
}

// Without skip_idle_polling the poll site stays unset, but the interrupt window is still recorded.
void Machine::set_idle_poll(std::uint16_t off, std::uint16_t window) {
    if (options_.skip_idle_polling) impl_->poll_site = linear(kRomSegment, off);
    impl_->irq_window = linear(kRomSegment, window);
}

// Reads in two batches because Unicorn stores each register at its own width: 32 bits for the
// general registers, 16 for segments and IP. The id lists and the assignments must keep the same
// order.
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

// `cur` must be what the CPU really holds: a register that equals a stale value there is skipped
// and keeps its wrong content.
void Machine::write_changed_regs(const Regs& r, const Regs& cur, bool all_general) {
    uc_engine* uc = impl_->uc;
    if (!all_general) {
        int ids[9];
        void* ps[9];
        std::uint32_t vals[9];
        int n = 0;
        // Packs the differing registers at the front of the arrays. If only EAX differs, n ends at
        // 1 and the batch writes that one register.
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

// The first fault wins; later ones are dropped until clear_fault(). The report's CS:IP is `where`,
// while the other registers are the CPU's at this moment.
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
    // Time is in nanoseconds: 1500000 prints as 1.500 ms.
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
    // The same bytes can have run through the mapping above 1 MiB: FFFF:0110 is linear 100100h,
    // host byte 00100h, and its translation is kept under that address.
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
    // Must follow the IRET fill, which would overwrite these vectors.
    services_->point_vectors();
    Regs r;
    r.cs = kRomSegment;
    r.ip = I.off_boot;
    r.ss = 0x0000;
    r.esp = 0x7C00;
    // Only bit 1 is set, which x86 always has set. IF is clear, so hardware interrupts wait until
    // guest code enables them.
    r.eflags = 0x0002;
    set_regs(r);
    // Components come last, so what they write to guest memory is not wiped by the clearing and
    // the vector fill above.
    for (auto& p : components_) p->reset();
}

// CS:IP is set again because the components were reset after reset_state wrote it; the next run
// starts at rom_boot whatever they did.
void Machine::reset() {
    reset_state();
    Regs r = regs();
    r.cs = kRomSegment;
    r.ip = impl_->off_boot;
    set_regs(r);
}

// Only moves CS:IP to rom_reset, whose callback does the reset on the next run; until then memory
// keeps its old contents. Clearing halted_ lets a CPU waiting in HLT go on.
void Machine::reboot() {
    Regs r = regs();
    r.cs = kRomSegment;
    r.ip = impl_->off_reset;
    set_regs(r);
    halted_ = false;
}

// Leaves the registers alone, as an instruction is still being carried out; the flag stays set
// until reset_state clears it.
void Machine::request_reboot() {
    impl_->pending_reboot = true;
    request_stop();
}

}  // namespace emu
