/*
 * Runs a function on a stack of its own through ucontext, so that it can stop halfway and go on
 * later. resume() switches from the caller into the fiber; yield(), or the end of the body,
 * switches back to that caller. The thread-local g_current is the innermost running fiber, and
 * outer_ keeps the one it interrupted, so a fiber may resume another.
 */
#include "emu/dos/fiber.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace emu::dos {

namespace {
thread_local Fiber* g_current = nullptr;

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
    // The pool holds stacks of one size only, so a stack of another size empties it first.
    if (g_pool.size != stack_size_) {
        g_pool.free.clear();
        g_pool.size = stack_size_;
    }
    if (g_pool.free.size() < kPoolLimit) g_pool.free.push_back(std::move(stack_));
}

Fiber* Fiber::current() { return g_current; }

void Fiber::trampoline(unsigned lo, unsigned hi) {
    auto* self = reinterpret_cast<Fiber*>((std::uintptr_t(hi) << 32) | std::uintptr_t(lo));
    self->body_();
    self->finished_ = true;
    g_current = self->outer_;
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
        // makecontext passes only int arguments, so the pointer travels as two 32-bit halves that
        // trampoline joins again.
        makecontext(&context_, reinterpret_cast<void (*)()>(&Fiber::trampoline), 2, unsigned(p & 0xFFFFFFFFu),
                    unsigned(p >> 32));
    }
    outer_ = g_current;
    g_current = this;
    swapcontext(&caller_, &context_);
    return finished_;
}

void Fiber::yield() {
    Fiber* self = g_current;
    if (!self) {
        std::fprintf(stderr, "Fiber::yield outside a fiber\n");
        std::abort();
    }
    // Set before the switch, since nothing after it runs until the next resume().
    g_current = self->outer_;
    swapcontext(&self->context_, &self->caller_);
}

}  // namespace emu::dos
