// One way for a host service to let the guest run in the middle of a call
// and carry on where it was: its body runs in a fiber (a host coroutine with
// its own stack) and asks for the guest with plain calls (idle, wait_until,
// guest_int), each of which comes back when the guest is done. The engine
// still carries out a Step (service.h); the fiber's requests are turned
// into Steps. Calls nest as the guest nests them (a resident program calling
// a service from inside another's wait gets a fiber of its own).
//
//   // INT 16h 00h: wait for a key, interrupts served meanwhile.
//   machine.set_service(0x16, emu::fibered([](emu::FiberCall& c) {
//       std::optional<std::uint16_t> key;
//       while (!(key = c.machine().bios_keyboard().take())) c.idle();
//       c.regs().ax = *key;
//   }));
#pragma once
#include <ucontext.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "emu/service.h"

namespace emu {

class Fiber {
  public:
    explicit Fiber(std::function<void()> body, std::size_t stack_size = 256 * 1024);
    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    // Runs the fiber until it yields or its body returns. Returns true when
    // the body has returned.
    bool resume();
    bool finished() const { return finished_; }

    // From inside a fiber: back to whoever resumed it.
    static void yield();
    // The fiber running now, or null on the emulator's own stack.
    static Fiber* current();

  private:
    static void trampoline(unsigned lo, unsigned hi);

    std::function<void()> body_;
    std::unique_ptr<char[]> stack_;
    std::size_t stack_size_;
    ucontext_t context_{};
    ucontext_t caller_{};
    Fiber* outer_ = nullptr;
    // The stack of whoever resumed us, for AddressSanitizer (see fiber.cpp).
    const void* caller_stack_ = nullptr;
    std::size_t caller_stack_size_ = 0;
    bool started_ = false;
    bool finished_ = false;
};

// One service call whose body runs in a fiber.
class FiberCall {
  public:
    explicit FiberCall(ServiceCall* sc) : sc_(sc) {}
    virtual ~FiberCall() = default;
    FiberCall(const FiberCall&) = delete;
    FiberCall& operator=(const FiberCall&) = delete;

    Machine& machine() { return sc_->machine(); }
    ServiceCall& service() { return *sc_; }
    Regs& regs() { return sc_->regs(); }

    // Only inside the call's fiber:
    // Run the guest's INT n with these registers; returns what it returned
    // (flags in .flags).
    Regs guest_int(std::uint8_t n, const Regs& in);
    // Let the machine idle (interrupts on) until an interrupt was served.
    void idle();
    // Let the machine idle (interrupts on) until virtual time `when`.
    void wait_until(Time when);
    // End the call by continuing at `target` (regs() as they stand) instead
    // of returning to the caller. Never returns.
    [[noreturn]] void leave_to(FarPtr target);
    // End the call at once with `last` as its answer, from however deep in
    // the body. Never returns.
    [[noreturn]] void end_with(Step last);

    // Starts `body` in a fiber for `call`: the Step the engine carries out
    // next, which comes back here until the body has returned.
    static Step run(std::shared_ptr<FiberCall> call, std::function<void()> body);

  private:
    static Step resume(std::shared_ptr<FiberCall> call);

    ServiceCall* sc_;
    std::unique_ptr<Fiber> fiber_;
    Step request_;
    std::optional<Step> final_;
};

// A service handler whose body runs in a fiber, as above.
ServiceHandler fibered(std::function<void(FiberCall&)> body);

}  // namespace emu
