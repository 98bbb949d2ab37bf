// A small 16-bit code emitter for tests of the machine core: enough
// instructions to write the guest side of a test in readable form.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "emu/bios/keyboard_bios.h"
#include "emu/devices/keyboard_controller.h"
#include "emu/machine.h"

namespace emutest {

enum R16 : std::uint8_t { AX = 0, CX = 1, DX = 2, BX = 3, SP = 4, BP = 5, SI = 6, DI = 7 };
enum R8 : std::uint8_t { AL = 0, CL = 1, DL = 2, BL = 3, AH = 4, CH = 5, DH = 6, BH = 7 };
enum Sreg : std::uint8_t { ES = 0, CS_ = 1, SS = 2, DS = 3 };

class Asm {
  public:
    explicit Asm(std::uint16_t origin = 0) : origin_(origin) {}

    std::uint16_t here() const { return std::uint16_t(origin_ + code_.size()); }
    const std::vector<std::uint8_t>& bytes() const { return code_; }

    Asm& db(std::initializer_list<std::uint8_t> b) {
        code_.insert(code_.end(), b);
        return *this;
    }
    Asm& dw(std::uint16_t w) { return db({std::uint8_t(w), std::uint8_t(w >> 8)}); }

    Asm& mov(R16 r, std::uint16_t imm) {
        db({std::uint8_t(0xB8 + r)});
        return dw(imm);
    }
    Asm& mov8(R8 r, std::uint8_t imm) { return db({std::uint8_t(0xB0 + r), imm}); }
    Asm& mov_sreg(Sreg s, R16 r) { return db({0x8E, std::uint8_t(0xC0 | (s << 3) | r)}); }
    Asm& mov_r16(R16 dst, R16 src) { return db({0x89, std::uint8_t(0xC0 | (src << 3) | dst)}); }
    Asm& store_ax(std::uint16_t addr) {
        db({0xA3});
        return dw(addr);
    }  // mov [addr], ax
    Asm& load_ax(std::uint16_t addr) {
        db({0xA1});
        return dw(addr);
    }  // mov ax, [addr]
    Asm& store_al(std::uint16_t addr) {
        db({0xA2});
        return dw(addr);
    }
    Asm& store_r16(std::uint16_t addr, R16 r) {
        db({0x89, std::uint8_t(0x06 | (r << 3))});
        return dw(addr);
    }
    Asm& inc_word(std::uint16_t addr) {
        db({0xFF, 0x06});
        return dw(addr);
    }  // inc word [addr]
    Asm& add_ax(std::uint16_t imm) {
        db({0x05});
        return dw(imm);
    }
    Asm& cmp_ax(std::uint16_t imm) {
        db({0x3D});
        return dw(imm);
    }
    Asm& test_al(std::uint8_t imm) { return db({0xA8, imm}); }
    Asm& push(R16 r) { return db({std::uint8_t(0x50 + r)}); }
    Asm& pop(R16 r) { return db({std::uint8_t(0x58 + r)}); }
    Asm& push_sreg(Sreg s) { return db({std::uint8_t(0x06 | (s << 3))}); }
    Asm& pop_sreg(Sreg s) { return db({std::uint8_t(0x07 | (s << 3))}); }
    Asm& pushf() { return db({0x9C}); }
    Asm& popf() { return db({0x9D}); }
    Asm& int_(std::uint8_t n) { return db({0xCD, n}); }
    Asm& in_al(std::uint8_t port) { return db({0xE4, port}); }
    Asm& out_al(std::uint8_t port) { return db({0xE6, port}); }
    Asm& in_al_dx() { return db({0xEC}); }
    Asm& out_dx_al() { return db({0xEE}); }
    Asm& sti() { return db({0xFB}); }
    Asm& cli() { return db({0xFA}); }
    Asm& hlt() { return db({0xF4}); }
    Asm& nop() { return db({0x90}); }
    Asm& iret() { return db({0xCF}); }
    Asm& dec(R16 r) { return db({std::uint8_t(0x48 + r)}); }
    Asm& inc(R16 r) { return db({std::uint8_t(0x40 + r)}); }
    Asm& sahf_lahf() { return db({0x9F}); }  // lahf: AH = flags low byte

    // Labels and short jumps (backward or forward within 127 bytes).
    Asm& label(const std::string& name) {
        labels_[name] = here();
        for (auto it = fixups_.begin(); it != fixups_.end();) {
            if (it->second == name) {
                std::size_t at = it->first;
                code_[at] = std::uint8_t(std::int8_t(here() - (origin_ + at + 1)));
                it = fixups_.erase(it);
            } else {
                ++it;
            }
        }
        return *this;
    }
    // Address of a label already placed.
    std::uint16_t at(const std::string& name) const { return labels_.at(name); }
    // Point vector n at a label, from guest code (uses AX and ES).
    Asm& set_vector(std::uint8_t n, const std::string& l, std::uint16_t seg) {
        mov(AX, 0).mov_sreg(ES, AX);
        db({0x26, 0xC7, 0x06}).dw(std::uint16_t(n * 4)).dw(at(l));
        db({0x26, 0xC7, 0x06}).dw(std::uint16_t(n * 4 + 2)).dw(seg);
        return mov(AX, seg).mov_sreg(ES, AX);
    }
    Asm& jmp(const std::string& l) { return jcc(0xEB, l); }
    Asm& jz(const std::string& l) { return jcc(0x74, l); }
    Asm& jnz(const std::string& l) { return jcc(0x75, l); }
    Asm& jc(const std::string& l) { return jcc(0x72, l); }
    Asm& jnc(const std::string& l) { return jcc(0x73, l); }
    Asm& loop(const std::string& l) { return jcc(0xE2, l); }
    Asm& jmp_far(std::uint16_t seg, std::uint16_t off) {
        db({0xEA});
        dw(off);
        return dw(seg);
    }
    Asm& here_forever() { return db({0xEB, 0xFE}); }

    // Copy into guest memory at seg:origin and forget old translations.
    void load(emu::Machine& m, std::uint16_t seg) const {
        std::uint32_t a = emu::linear(seg, origin_);
        m.write_linear(a, code_.data(), code_.size());
        m.invalidate_code(a, a + std::uint32_t(code_.size()));
    }

  private:
    Asm& jcc(std::uint8_t op, const std::string& l) {
        db({op, 0});
        auto it = labels_.find(l);
        if (it != labels_.end())
            code_.back() = std::uint8_t(std::int8_t(it->second - here()));
        else
            fixups_.emplace_back(code_.size() - 1, l);
        return *this;
    }
    std::uint16_t origin_;
    std::vector<std::uint8_t> code_;
    std::map<std::string, std::uint16_t> labels_;
    std::vector<std::pair<std::size_t, std::string>> fixups_;
};

// A machine with a test program at 1000:0100 (CS = DS = ES = SS = 1000h,
// SP = FFFEh, interrupts enabled). The program reports to the test with
// INT F0h (AX, BX, CX, DX recorded in `reports`) and ends with INT F1h.
struct GuestRun {
    static constexpr std::uint16_t kSeg = 0x1000;
    explicit GuestRun(emu::MachineOptions o = {}) : m(o) {
        m.set_service(0xF0, [this](emu::ServiceCall& c) {
            reports.push_back(c.regs());
            return emu::Step::done();
        });
        // The end: the program idles there for good (interrupts enabled).
        idle_forever = [this](emu::ServiceCall&) { return emu::Step::wait(idle_forever); };
        m.set_service(0xF1, [this](emu::ServiceCall&) {
            finished = true;
            m.request_stop();
            return emu::Step::wait(idle_forever);
        });
        m.reset();
    }
    void start(const Asm& a) {
        a.load(m, kSeg);
        emu::Regs r = m.regs();
        r.cs = r.ds = r.es = r.ss = kSeg;
        r.ip = 0x0100;
        r.esp = 0xFFFE;
        r.eflags = 0x0202;
        m.set_regs(r);
        finished = false;
        reports.clear();
    }
    bool run(emu::Time limit = 100 * emu::kMillisecond) {
        return m.run_until([this] { return finished; }, limit);
    }
    emu::Machine m;
    emu::Continuation idle_forever;
    std::vector<emu::Regs> reports;
    bool finished = false;
};

}  // namespace emutest
