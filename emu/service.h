// Host services behind ROM stubs: how BIOS, DOS and driver code written in
// C++ answers a guest `INT n`.
//
// `machine.set_service(n, handler)` binds the handler to interrupt n's host
// entry in the ROM (the label service_NNh of emu/rom.S, or a spare entry
// for a number the ROM does not name) and points vector n at it, so
// resident programs can hook and chain exactly as on a real PC. When the
// guest reaches the entry, the handler runs
// with a `ServiceCall`: `call.regs()` are the caller's registers (write the
// results into them) and `call.flags()` is the FLAGS image the final IRET
// restores (`call.set_carry(true)` reports an error to the caller). The
// handler answers with a `Step`:
//
//   Step::done()               IRET to the caller with regs() and flags().
//   Step::wait(next)           Idle with interrupts enabled (STI, HLT) until
//                              an interrupt has been served, then call `next`.
//   Step::wait_until(t, next)  Idle with interrupts enabled until virtual time
//                              t, serving interrupts meanwhile, then `next`.
//   Step::invoke(n, r, next)   Run the guest's INT n (through the vector table,
//                              so hooks see it) with registers r (SS:SP and
//                              CS:IP are not taken from r: the call runs on the
//                              caller's stack); when it IRETs, call `next`, where
//                              `call.result()` holds the registers and flags it
//                              returned and `call.regs()` the caller's again.
//   Step::jump(seg, off)       Leave without IRET: continue at seg:off with
//                              regs() as they are now (set ss/sp in regs() to
//                              switch stacks; the INT's frame is not popped).
//                              DOS's terminate path uses this.
//
// Steps are what the engine carries out, and calls nest: a program's INT 28h
// hook may call DOS again while DOS waits in a console read. A service that
// waits for the guest is written as straight-line code in a fiber
// (emu/service_fiber.h), whose idle(), wait_until() and guest_int() become
// these Steps; a continuation is then the fiber's own resumption. Example, a
// console read that waits for a key and calls INT 28h meanwhile:
//
//   machine.set_service(0x21, emu::fibered([](emu::FiberCall& c) {
//       std::optional<std::uint16_t> key;
//       while (!(key = c.machine().bios_keyboard().take())) {  // emu/bios/keyboard_bios.h
//           c.guest_int(0x28, c.regs());
//           c.idle();
//       }
//       c.regs().al = std::uint8_t(*key);
//   }));
//
// While a handler runs, IF is clear (it was cleared by the INT); the waits
// enable interrupts only for the idle itself.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "emu/regs.h"
#include "emu/types.h"

namespace emu {

class Machine;
class ServiceCall;
struct Step;

using Continuation = std::function<Step(ServiceCall&)>;
using ServiceHandler = std::function<Step(ServiceCall&)>;

struct Step {
    enum class Kind { Done, Wait, WaitUntil, Invoke, Jump };
    Kind kind = Kind::Done;
    Continuation next;
    Time until = 0;
    std::uint8_t intno = 0;
    Regs regs;      // for Invoke
    FarPtr target;  // for Jump

    static Step done() { return Step{}; }
    static Step wait(Continuation next) {
        Step s;
        s.kind = Kind::Wait;
        s.next = std::move(next);
        return s;
    }
    static Step wait_until(Time when, Continuation next) {
        Step s;
        s.kind = Kind::WaitUntil;
        s.until = when;
        s.next = std::move(next);
        return s;
    }
    static Step invoke(std::uint8_t intno, const Regs& regs, Continuation next) {
        Step s;
        s.kind = Kind::Invoke;
        s.intno = intno;
        s.regs = regs;
        s.next = std::move(next);
        return s;
    }
    static Step jump(std::uint16_t seg, std::uint16_t off) {
        Step s;
        s.kind = Kind::Jump;
        s.target = FarPtr{off, seg};
        return s;
    }
};

// One guest call of a service, alive from the INT until the final IRET (or
// jump), across waits and invokes.
class ServiceCall {
  public:
    Machine& machine() { return *machine_; }
    std::uint8_t intno() const { return intno_; }

    // The caller's registers. CS:IP here is the stub (the caller's return
    // address is `return_address()`), and SS:SP points at the INT's frame
    // (IP, CS, FLAGS), as DOS saves it on entry.
    Regs& regs() { return regs_; }
    // The FLAGS image the final IRET restores.
    std::uint16_t flags() const { return flags_; }
    void set_flags(std::uint16_t f) { flags_ = f; }
    bool carry() const { return (flags_ & kFlagCarry) != 0; }
    void set_carry(bool on) { set_flag(kFlagCarry, on); }
    void set_zero(bool on) { set_flag(kFlagZero, on); }
    void set_flag(std::uint16_t mask, bool on) { flags_ = on ? (flags_ | mask) : (flags_ & ~mask); }

    // Where the INT came from (the instruction after it).
    FarPtr return_address() const { return ret_; }
    // After an invoke: the registers and flags the guest handler returned.
    const Regs& result() const { return result_; }

  private:
    friend class ServiceEngine;
    Machine* machine_ = nullptr;
    std::uint8_t intno_ = 0;
    Regs regs_;
    Regs result_;
    std::uint16_t flags_ = 0;
    FarPtr ret_;
    Continuation next_;
    std::uint16_t token_ = 0;  // on the guest stack while waiting/invoking
    Time until_ = 0;
};

}  // namespace emu
