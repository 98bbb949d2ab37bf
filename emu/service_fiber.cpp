#include "emu/service_fiber.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace emu {

namespace {
thread_local Fiber* g_current = nullptr;

// AddressSanitizer keeps track of which stack the program runs on; a switch
// of stacks it is not told about makes it see the other stack's frames as
// out of scope (an exception thrown inside a fiber, for one). Each switch is
// announced before it and completed after it.
void switch_begins(void** fake_stack, const void* stack, std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_start_switch_fiber(fake_stack, stack, size);
#else
    (void)fake_stack, (void)stack, (void)size;
#endif
}
void switch_ends(void* fake_stack, const void** old_stack, std::size_t* old_size) {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_finish_switch_fiber(fake_stack, old_stack, old_size);
#else
    (void)fake_stack, (void)old_stack, (void)old_size;
#endif
}

// Stacks of finished fibers are kept for the next ones: a DOS call is short
// and there are many.
struct StackPool {
    std::size_t size = 0;
    std::vector<std::unique_ptr<char[]>> free;
};
thread_local StackPool g_pool;
constexpr std::size_t kPoolLimit = 16;
}  // namespace

Fiber::Fiber(std::function<void()> body, std::size_t stack_size)
    : body_(std::move(body)), stack_size_(stack_size) {
    if (g_pool.size == stack_size && !g_pool.free.empty()) {
        stack_ = std::move(g_pool.free.back());
        g_pool.free.pop_back();
    } else {
        stack_.reset(new char[stack_size]);
    }
}

Fiber::~Fiber() {
    if (g_pool.size != stack_size_) {
        g_pool.free.clear();
        g_pool.size = stack_size_;
    }
    if (g_pool.free.size() < kPoolLimit) g_pool.free.push_back(std::move(stack_));
}

Fiber* Fiber::current() { return g_current; }

void Fiber::trampoline(unsigned lo, unsigned hi) {
    auto* self = reinterpret_cast<Fiber*>((std::uintptr_t(hi) << 32) | std::uintptr_t(lo));
    switch_ends(nullptr, &self->caller_stack_, &self->caller_stack_size_);
    self->body_();
    self->finished_ = true;
    g_current = self->outer_;
    switch_begins(nullptr, self->caller_stack_, self->caller_stack_size_);  // this stack is done with
    swapcontext(&self->context_, &self->caller_);
    std::abort();  // a finished fiber is never resumed
}

bool Fiber::resume() {
    if (finished_) return true;
    if (!started_) {
        started_ = true;
        getcontext(&context_);
        context_.uc_stack.ss_sp = stack_.get();
        context_.uc_stack.ss_size = stack_size_;
        context_.uc_link = nullptr;
        auto p = reinterpret_cast<std::uintptr_t>(this);
        makecontext(&context_, reinterpret_cast<void (*)()>(&Fiber::trampoline), 2, unsigned(p & 0xFFFFFFFFu),
                    unsigned(p >> 32));
    }
    outer_ = g_current;
    g_current = this;
    void* fake_stack = nullptr;
    switch_begins(&fake_stack, stack_.get(), stack_size_);
    swapcontext(&caller_, &context_);
    switch_ends(fake_stack, nullptr, nullptr);
    return finished_;
}

void Fiber::yield() {
    Fiber* self = g_current;
    if (!self) {
        std::fprintf(stderr, "Fiber::yield outside a fiber\n");
        std::abort();
    }
    g_current = self->outer_;
    void* fake_stack = nullptr;
    switch_begins(&fake_stack, self->caller_stack_, self->caller_stack_size_);
    swapcontext(&self->context_, &self->caller_);
    // Resumed, perhaps from another stack than the last time.
    switch_ends(fake_stack, &self->caller_stack_, &self->caller_stack_size_);
}

// ---- FiberCall ---------------------------------------------------------------

namespace {
// Thrown inside a fiber to end the call at once (end_with, leave_to).
struct CallEnded {};
}  // namespace

Regs FiberCall::guest_int(std::uint8_t n, const Regs& in) {
    request_ = Step::invoke(n, in, nullptr);
    Fiber::yield();
    return sc_->result();
}

void FiberCall::idle() {
    request_ = Step::wait(nullptr);
    Fiber::yield();
}

void FiberCall::wait_until(Time when) {
    request_ = Step::wait_until(when, nullptr);
    Fiber::yield();
}

void FiberCall::leave_to(FarPtr target) { end_with(Step::jump(target.seg, target.off)); }

void FiberCall::end_with(Step last) {
    final_ = std::move(last);
    throw CallEnded{};
}

Step FiberCall::run(std::shared_ptr<FiberCall> call, std::function<void()> body) {
    call->fiber_ = std::make_unique<Fiber>([body = std::move(body)] {
        try {
            body();
        } catch (const CallEnded&) {
        }
    });
    return resume(std::move(call));
}

// Runs the call's fiber on until it ends (the call's last step) or asks for
// the guest (a step that comes back here when the guest is done).
Step FiberCall::resume(std::shared_ptr<FiberCall> call) {
    if (call->fiber_->resume()) {
        if (call->final_) return std::move(*call->final_);
        return Step::done();
    }
    Step s = std::move(call->request_);
    s.next = [call](ServiceCall& sc) {
        call->sc_ = &sc;
        return resume(call);
    };
    return s;
}

ServiceHandler fibered(std::function<void(FiberCall&)> body) {
    return [body = std::move(body)](ServiceCall& sc) {
        auto call = std::make_shared<FiberCall>(&sc);
        FiberCall* raw = call.get();
        // The body is copied: the service may be replaced while this call waits.
        return FiberCall::run(std::move(call), [raw, body] { body(*raw); });
    };
}

}  // namespace emu
