// The engine behind the services (service.h): ROM entries that reach host
// handlers, and the calls in progress while the guest runs for them (waits,
// invokes), each found again by a token it leaves on the guest stack.
#include "emu/service_engine.h"

#include <cstdio>

#include "emu/hex.h"
#include "emu/machine.h"

namespace emu {

// Index 0 is a real service, so -1 marks an interrupt that has none.
ServiceEngine::ServiceEngine(Machine& m) : m(m) {
    for (int& s : service_of_int) s = -1;
}

// The shared sequences of emu/rom.S: IRET, the wait (STI; HLT; CLI, then
// on to the call) and the return from an invoked interrupt.
void ServiceEngine::lay_out(Rom& rom) {
    off_iret = rom.label("rom_iret");
    off_wait = rom.label("rom_wait");
    off_resume = rom.label("rom_resume");
    rom.on_execute(off_resume, [this] { resumed(false); });
    off_invoke_ret = rom.label("rom_invoke_return");
    rom.on_execute(off_invoke_ret, [this] { resumed(true); });
}

FarPtr ServiceEngine::add_entry(ServiceHandler handler) {
    std::optional<std::uint16_t> off = m.rom().take_spare_entry();
    if (!off) return iret();  // the machine has stopped with a fault
    return bind(*off, std::move(handler));
}

FarPtr ServiceEngine::add_entry(const std::string& label, ServiceHandler handler) {
    return bind(m.rom().label(label), std::move(handler));
}

FarPtr ServiceEngine::bind(std::uint16_t off, ServiceHandler handler) {
    int id = int(services.size());
    m.rom().on_execute(off, [this, id] { entered(id); });
    services.push_back({std::move(handler), off});
    return FarPtr{off, kRomSegment};
}

void ServiceEngine::set_service(std::uint8_t intno, ServiceHandler handler) {
    int id = service_of_int[intno];
    if (id >= 0) {
        services[id].handler = std::move(handler);
    } else {
        // The ROM's entry for this vector (service_NNh), or a spare one.
        char name[16];
        std::snprintf(name, sizeof name, "service_%02Xh", intno);
        std::optional<std::uint16_t> off = m.rom().find_label(name);
        if (!off) off = m.rom().take_spare_entry();
        if (!off) return;  // the machine has stopped with a fault
        bind(*off, std::move(handler));
        service_of_int[intno] = int(services.size()) - 1;
        services.back().intno = intno;
    }
    m.set_vector(intno, service_entry(intno));
}

FarPtr ServiceEngine::service_entry(std::uint8_t intno) const {
    int id = service_of_int[intno];
    if (id < 0) return {};
    const Service& s = services[id];
    return FarPtr{s.front ? s.front : s.entry, kRomSegment};
}

// Unlike service_entry, this passes over a front and gives the stub that reaches the handler
// itself.
FarPtr ServiceEngine::host_stub(std::uint8_t intno) const {
    int id = service_of_int[intno];
    if (id < 0) return {};
    return FarPtr{services[id].entry, kRomSegment};
}

// A code offset of 0 removes the front, because service_entry then falls back to the stub. Without
// a service for the interrupt nothing happens.
void ServiceEngine::set_front(std::uint8_t intno, std::uint16_t code) {
    int id = service_of_int[intno];
    if (id < 0) return;
    services[id].front = code;
    m.set_vector(intno, service_entry(intno));
}

void ServiceEngine::reset() {
    frames.clear();
    wake = false;
}

void ServiceEngine::point_vectors() {
    for (int i = 0; i < 256; ++i)
        if (service_of_int[i] >= 0) m.set_vector(std::uint8_t(i), service_entry(std::uint8_t(i)));
}

bool ServiceEngine::take_wake() {
    bool w = wake;
    wake = false;
    return w;
}

// The counter wraps at 16 bits: after 0xFFFF comes 0, which is skipped, then 1 unless a call in
// progress still holds it.
std::uint16_t ServiceEngine::new_token() {
    for (;;) {
        std::uint16_t t = next_token++;
        if (t != 0 && !frames.count(t)) return t;
    }
}

// The guest reached a service entry.
void ServiceEngine::entered(int id) {
    auto call = std::make_unique<ServiceCall>();
    ServiceCall& c = *call;
    c.machine_ = &m;
    live = m.regs();
    const Regs& r = live;
    c.regs_ = r;
    c.ret_ = FarPtr{m.rd16(r.ss, r.sp), m.rd16(r.ss, std::uint16_t(r.sp + 2))};
    c.flags_ = m.rd16(r.ss, std::uint16_t(r.sp + 4));
    c.intno_ = services[id].intno;
    m.service_called(c.intno_, r);
    Step s = services[id].handler(c);
    carry_out(std::move(call), std::move(s));
}

// Wait or invoke finished: find the call by the token on the stack.
void ServiceEngine::resumed(bool from_invoke) {
    wake = false;  // whatever woke the wait, the call looks at its time now
    live = m.regs();
    // Both ways back leave SP at the token: interrupts during the wait have popped their frames,
    // and the invoked handler's IRET has popped the frame built in carry_out.
    std::uint16_t token = m.rd16(live.ss, live.sp);
    auto it = frames.find(token);
    if (it == frames.end()) {
        m.raise_fault(Fault::Kind::Service, "service frame lost at " + farstr({live.ip, live.cs}) +
                                                " (stack " + farstr({live.sp, live.ss}) + ")");
        m.stop_cpu();
        return;
    }
    std::unique_ptr<ServiceCall> call = std::move(it->second);
    frames.erase(it);
    ServiceCall& c = *call;
    if (from_invoke) {
        // Only result_ takes the guest's registers; regs_ still holds the caller's, with the SP
        // from before the token.
        c.result_ = live;
    } else if (c.until_ != 0 && m.now() < c.until_) {
        // A timed wait woken early by an interrupt: keep idling.
        frames.emplace(token, std::move(call));
        arm_wake(c.until_);
        // The token is still on the stack and SP has not moved, so going round to STI and HLT
        // again needs no new frame.
        m.rom().set_slot({off_wait, kRomSegment});
        return;
    }
    c.until_ = 0;
    // The continuation is moved out first because the step it returns may store another one in
    // next_. An empty continuation ends the call.
    Continuation next = std::move(c.next_);
    Step s = next ? next(c) : Step::done();
    carry_out(std::move(call), std::move(s));
}

// CS:IP stays in the ROM so that the jump through the slot runs next; that jump, not this write,
// sends the guest elsewhere.
void ServiceEngine::write_regs_except_cs_ip(const Regs& r) {
    Regs w = r;
    w.cs = live.cs;
    w.ip = live.ip;
    m.write_changed_regs(w, live);
    live = w;
}

void ServiceEngine::arm_wake(Time when) {
    m.schedule(when, [this] { wake = true; });
}

void ServiceEngine::carry_out(std::unique_ptr<ServiceCall> call, Step s) {
    ServiceCall& c = *call;
    Regs& r = c.regs_;
    Rom& rom = m.rom();
    switch (s.kind) {
    case Step::Kind::Done: {
        m.wr16(r.ss, std::uint16_t(r.sp + 4), c.flags_);
        write_regs_except_cs_ip(r);
        rom.set_slot({off_iret, kRomSegment});
        return;
    }
    case Step::Kind::Jump: {
        write_regs_except_cs_ip(r);
        rom.set_slot(s.target);
        return;
    }
    case Step::Kind::Wait:
    case Step::Kind::WaitUntil: {
        std::uint16_t token = new_token();
        c.token_ = token;
        c.next_ = std::move(s.next);
        c.until_ = s.kind == Step::Kind::WaitUntil ? (s.until ? s.until : 1) : 0;
        Regs w = r;
        w.sp = std::uint16_t(r.sp - 2);
        m.wr16(w.ss, w.sp, token);
        write_regs_except_cs_ip(w);
        if (c.until_) arm_wake(c.until_);
        frames.emplace(token, std::move(call));
        rom.set_slot({off_wait, kRomSegment});
        return;
    }
    case Step::Kind::Invoke: {
        std::uint16_t token = new_token();
        c.token_ = token;
        c.next_ = std::move(s.next);
        c.until_ = 0;
        Regs w = s.regs;
        w.ss = r.ss;
        w.esp = r.esp;
        w.sp = std::uint16_t(r.sp - 2);
        m.wr16(w.ss, w.sp, token);
        // The INT's own frame, returning to the invoke-return hook.
        w.sp = std::uint16_t(w.sp - 2);
        m.wr16(w.ss, w.sp, s.regs.flags);
        w.sp = std::uint16_t(w.sp - 2);
        m.wr16(w.ss, w.sp, kRomSegment);
        w.sp = std::uint16_t(w.sp - 2);
        m.wr16(w.ss, w.sp, off_invoke_ret);
        w.eflags = s.regs.eflags & ~std::uint32_t(kFlagInterrupt | kFlagTrap);
        write_regs_except_cs_ip(w);
        m.record_interrupt(s.intno, false, {r.ip, r.cs}, s.regs.ax);
        frames.emplace(token, std::move(call));
        rom.set_slot(m.vector(s.intno));
        return;
    }
    }
}

}  // namespace emu
