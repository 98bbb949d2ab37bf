// The emulated PC: CPU (Unicorn, real mode), 1 MiB of memory, the ROM
// segment with the BIOS, the I/O port map with its devices, virtual time and
// the services behind the ROM stubs. machine.cpp builds it and holds the
// registers, faults and reset; machine_memory.cpp guest memory;
// machine_cpu.cpp the CPU's hooks and interrupt entry; machine_run.cpp
// virtual time and the run loop; rom.cpp the ROM segment;
// service_engine.cpp the services' calls; assemble.cpp what the machine is
// built of.
//
// Memory map: 00000 vector table, 00400 BIOS data area, 00500-9FFFF
// conventional memory (DOS data, programs), A0000 graphics memory, B0000
// monochrome text, B8000 colour text, F0000-FFFFF the ROM (reset entry at
// F000:FFF0). Everything is host memory the host reads and writes directly.
//
// Running: the guest runs in slices that end at the next scheduled event
// (or after a bounded number of blocks); between slices devices catch up
// and hardware interrupts are delivered when IF is set. Virtual time is the
// number of executed basic blocks times `options.ns_per_block`, plus the
// time skipped while the CPU idles in HLT.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "emu/device.h"
#include "emu/interrupt_controller.h"
#include "emu/options.h"
#include "emu/regs.h"
#include "emu/rom.h"
#include "emu/service.h"
#include "emu/types.h"

struct uc_struct;

namespace emu {

class KeyboardController;
class VideoBios;
class KeyboardBios;
class ServiceEngine;

constexpr std::uint32_t kMemorySize = 0x110000;  // 1 MiB and the area above it

// Why a run stopped before its time.
struct Fault {
    enum class Kind { InvalidOpcode, BadJump, Budget, HaltedForever, CpuError, Service };
    Kind kind;
    FarPtr where;         // CS:IP of the faulting instruction
    std::string message;  // one line, e.g. "invalid opcode 0F FF at 1234:0100"
    std::string report;   // several lines: message, registers, last interrupts
};

// One entry of the interrupt trace kept for fault reports.
struct InterruptRecord {
    std::uint8_t intno;
    bool hardware;
    FarPtr from;  // CS:IP interrupted or of the INT's next instruction
    std::uint16_t ax;
    Time when;
};

class Machine {
  public:
    explicit Machine(const MachineOptions& options = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const MachineOptions& options() const { return options_; }

    // ---- memory ------------------------------------------------------------
    // The one way host code (services, video, devices, the test API) reads
    // and writes guest memory: every address wraps at 1 MiB, as on a PC
    // with the A20 line off, and stores into the ROM segment are dropped,
    // as the ROM drops the CPU's (the ROM's own contents come from Rom).
    static constexpr std::uint32_t wrap(std::uint32_t addr) { return addr & 0xFFFFFu; }
    static constexpr bool writable(std::uint32_t addr) { return wrap(addr) < 0xF0000u; }
    std::uint8_t read8(std::uint32_t addr) const { return mem_[wrap(addr)]; }
    void write8(std::uint32_t addr, std::uint8_t v) {
        if (writable(addr)) mem_[wrap(addr)] = v;
    }
    std::uint8_t rd8(std::uint16_t seg, std::uint16_t off) const { return read8(linear(seg, off)); }
    std::uint16_t rd16(std::uint16_t seg, std::uint16_t off) const;
    std::uint32_t rd32(std::uint16_t seg, std::uint16_t off) const;
    void wr8(std::uint16_t seg, std::uint16_t off, std::uint8_t v) { write8(linear(seg, off), v); }
    void wr16(std::uint16_t seg, std::uint16_t off, std::uint16_t v);
    void wr32(std::uint16_t seg, std::uint16_t off, std::uint32_t v);
    // Copy to and from guest memory at a linear address (wrapping at 1 MiB).
    void write_linear(std::uint32_t addr, const void* src, std::size_t n);
    void read_linear(std::uint32_t addr, void* dst, std::size_t n) const;
    void fill_linear(std::uint32_t addr, std::uint8_t value, std::size_t n);
    // Read a NUL-terminated string (at most `max` bytes).
    std::string read_string(std::uint16_t seg, std::uint16_t off, std::size_t max = 256) const;
    // Read-only views of the memory as it is, for tests and screenshots
    // (the 64 KiB above 1 MiB are not part of it).
    const std::uint8_t* mem() const { return mem_; }
    const std::uint8_t* ptr(std::uint16_t seg, std::uint16_t off) const {
        return mem_ + wrap(linear(seg, off));
    }
    // For the two components that keep inside bounds of their own: the
    // memory chain (headers checked, below the video memory) and the
    // graphics picture (its fixed windows, coordinates checked).
    std::uint8_t* raw_memory() { return mem_; }
    // After the host puts code into guest memory (a loader, a patch), the CPU
    // must forget what it translated there. Linear addresses, end exclusive.
    void invalidate_code(std::uint32_t begin, std::uint32_t end);

    // The interrupt vector table.
    FarPtr vector(std::uint8_t n) const;
    void set_vector(std::uint8_t n, FarPtr p);

    // ---- components ----------------------------------------------------------
    // What the machine is made of is assembled in one place,
    // emu/assemble.cpp; these reach the core of it.
    PortMap& ports() { return ports_; }
    // All the machine knows of the interrupt controllers (the devices
    // themselves are components like the others).
    const InterruptController& interrupts() const { return *intc_; }
    Rom& rom() { return rom_; }
    // Shortcuts to the three components services and tests reach most, the
    // keyboard BIOS's among them on every poll: only declared here, so the
    // core includes none of their headers.
    KeyboardController& keyboard() { return *kbc_; }
    VideoBios& video() { return *video_; }
    KeyboardBios& bios_keyboard() { return *kbd_bios_; }

    // The machine takes ownership; reset() is called at every power-on, in
    // the order the components were added. A device is also told as
    // virtual time moves on (Device::advance).
    template <class T>
    T* add_device(std::unique_ptr<T> d) {
        T* raw = d.get();
        devices_.push_back(raw);
        components_.push_back(std::move(d));
        return raw;
    }
    template <class T>
    T* add_component(std::unique_ptr<T> p) {
        T* raw = p.get();
        components_.push_back(std::move(p));
        return raw;
    }
    // An owned component by type (the first one), or nullptr.
    template <class T>
    T* find_component() {
        for (auto& p : components_)
            if (auto* t = dynamic_cast<T*>(p.get())) return t;
        return nullptr;
    }
    // One that every machine has (see assemble.cpp): its absence is a fault
    // of the emulator itself, which stops with a message.
    template <class T>
    T& component() {
        if (T* t = find_component<T>()) return *t;
        missing_component(typeid(T).name());
    }

    // ---- services ----------------------------------------------------------
    // Place (once) a stub for interrupt `intno` in the ROM and point the
    // vector at it now and after every reset. A later call for the same
    // number replaces the handler. See service.h.
    void set_service(std::uint8_t intno, ServiceHandler handler);
    // The stub's address (where the vector points after reset).
    FarPtr service_entry(std::uint8_t intno) const;
    // A service whose common calls x86 code in the ROM answers itself: the
    // vector (and service_entry) then point at `code`, which goes on to
    // host_stub(intno) for the other calls, with the INT's frame as it came.
    void set_service_front(std::uint8_t intno, std::uint16_t code);
    FarPtr host_stub(std::uint8_t intno) const;
    // The ROM block (at F000:off) a service runs each time a guest poll
    // finds nothing waiting. A guest that polls there again and again doing
    // little else (a short run of its own code between its looks at its
    // input, no port access, no other service, no interrupt due) is idle:
    // virtual time moves on to the next event, as in HLT. `window`
    // is the ROM block the same service runs with interrupts enabled: an
    // interrupt due is taken there.
    void set_idle_poll(std::uint16_t off, std::uint16_t window);
    // Which calls of service `intno` only read the keyboard, the mouse or
    // the clock. Between such reads a waiting guest runs little code of its
    // own; any other service call is work, and its polls count afresh.
    void set_input_reads(std::uint8_t intno, bool (*reads)(const Regs&));
    // A service may answer its commonest calls as an INT instruction makes
    // them, without running the ROM code its vector leads to, while the
    // vector still points there (a hooked vector runs the hook; a far call
    // of the vector runs the ROM code). `answer` gets AX and FLAGS as the
    // caller has them, changes them as that code would, and says what it
    // did: virtual time moves on by the blocks that code takes.
    struct QuickAnswer {
        bool answered = false;
        std::uint16_t blocks = 0;  // blocks the ROM code takes for this call
        bool empty_poll = false;   // the keyboard was empty (see set_idle_poll)
    };
    using QuickHandler = QuickAnswer (*)(Machine&, std::uint16_t& ax, std::uint16_t& flags);
    void set_quick_answer(std::uint8_t intno, QuickHandler answer);
    // A service entry not tied to a vector (e.g. an entry point a driver
    // hands out): at the ROM's host entry of that label (emu/rom.S), or at
    // a spare one. The guest must reach it with an INT-style frame (FLAGS,
    // CS, IP) on the stack: INT through a vector that points there, or
    // PUSHF followed by CALL FAR.
    FarPtr add_entry(const std::string& label, ServiceHandler handler);
    FarPtr add_entry(ServiceHandler handler);

    // ---- virtual time ------------------------------------------------------
    Time now() const;
    using EventId = std::uint64_t;
    // Call `fn` when virtual time reaches `when` (at once at the next slice
    // end when it is already past). Returns an id for cancel().
    EventId schedule(Time when, std::function<void()> fn);
    void cancel(EventId id);
    // End the current slice as soon as possible (a device raised an
    // interrupt line from inside a port access).
    void request_stop();
    // End the current slice no later than virtual time `when`.
    void request_stop_at(Time when);

    // ---- running -----------------------------------------------------------
    // Power-on state without running anything: memory cleared, BIOS data and
    // vectors set, every component reset; CS:IP at the reset entry F000:FFF0.
    void reset();
    // What a jump to F000:FFF0 does: the next run starts at the reset
    // entry, which resets and bootstraps (INT 19h) again.
    void reboot();
    // From inside a port access (keyboard controller command FEh): reboot
    // at the end of the current slice.
    void request_reboot();
    // Run for `duration` of virtual time. Returns false when a fault stopped it.
    bool run_for(Time duration);
    // Run until `done()` is true (checked between slices) or `limit` of
    // virtual time has passed. Returns true when `done()` became true.
    bool run_until(const std::function<bool()>& done, Time limit);
    bool faulted() const { return fault_.has_value(); }
    const std::optional<Fault>& fault() const { return fault_; }
    void clear_fault() { fault_.reset(); }
    // The host stops the run with a fault of its own (a service met
    // something it cannot go on with).
    void raise_fault(Fault::Kind kind, const std::string& message);
    // The same with the guest address to blame (a service's caller).
    void raise_fault(Fault::Kind kind, const std::string& message, FarPtr where);

    // Live CPU registers (between runs, or inside a port or ROM callback).
    Regs regs() const;
    void set_regs(const Regs& r);
    // Write `r`, given that the CPU holds `current`: only what differs is
    // written (general registers all when `all_general`).
    void write_changed_regs(const Regs& r, const Regs& current, bool all_general = false);
    bool halted() const { return halted_; }

    // Interrupts most recently taken, oldest first (at most 32).
    const std::deque<InterruptRecord>& interrupt_trace() const { return trace_; }

    // ---- instruction counting (benchmarks) --------------------------------
    // Count every guest instruction executed at linear addresses
    // [begin, end) until stop_counting(). Slows those addresses down.
    void count_instructions(std::uint32_t begin, std::uint32_t end);
    void stop_counting();
    std::uint64_t instructions_counted() const { return counted_; }
    std::uint64_t blocks_executed() const { return blocks_total(); }

    // ---- internals used by the CPU hooks (not for components) -------------
    struct Impl;

  private:
    friend class Rom;
    friend class ServiceEngine;
    friend struct Impl;
    void record_interrupt(std::uint8_t intno, bool hardware, FarPtr from, std::uint16_t ax);
    // A guest call of a service reached its handler (see set_input_reads).
    void service_called(std::uint8_t intno, const Regs& r);
    // Stop the CPU at once, from inside a hook.
    void stop_cpu();
    // Builds the devices and services on the CPU core (emu/assemble.cpp).
    void assemble();
    [[noreturn]] static void missing_component(const char* type);
    std::uint64_t blocks_total() const;
    void reset_state();
    bool deliver_interrupt();
    bool run_slice(Time t, Time deadline);

    MachineOptions options_;
    std::uint8_t* mem_ = nullptr;
    std::unique_ptr<Impl> impl_;
    PortMap ports_;
    Rom rom_;
    std::unique_ptr<ServiceEngine> services_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<Device*> devices_;
    InterruptController* intc_ = nullptr;
    KeyboardController* kbc_ = nullptr;
    VideoBios* video_ = nullptr;
    KeyboardBios* kbd_bios_ = nullptr;
    std::optional<Fault> fault_;
    bool halted_ = false;
    std::deque<InterruptRecord> trace_;
    std::uint64_t counted_ = 0;
};

}  // namespace emu
