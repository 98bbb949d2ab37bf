// A host coroutine with its own stack. DOS functions are host code that
// must now and then let the guest run (an INT 10h to put a character on the
// screen, the INT 28h idle call, a program's critical-error handler) and then
// carry on where they were. Each DOS call runs in a fiber: when it needs the
// guest it yields back to the emulator loop, and it is resumed when the guest
// has done what was asked. Calls nest as the guest nests them (a resident
// program calling DOS from inside the idle call gets a fiber of its own).
#pragma once
#include <ucontext.h>

#include <cstddef>
#include <functional>
#include <memory>

namespace emu::dos {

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

}  // namespace emu::dos
