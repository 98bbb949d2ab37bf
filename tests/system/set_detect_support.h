// What the detection tests share: running DETPROBE (the detectors of TAM-SET
// behind a command line) on an emulated PC, reading its report lines, and
// watching the port accesses the program makes.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "emu/elf_symbols.h"
#include "emu/testpc.h"
#include "port_spy.h"

namespace set_detect {

// One report line of DETPROBE, "irq=7 result=7 vector=0F ..." as fields.
using Report = std::map<std::string, std::string>;

inline Report parse_report(const std::string& line) {
    Report r;
    std::istringstream in(line);
    std::string field;
    while (in >> field) {
        auto eq = field.find('=');
        if (eq != std::string::npos) r[field.substr(0, eq)] = field.substr(eq + 1);
    }
    return r;
}

// The "pic=B8,BD->B8,3D" field: master and slave masks before and after.
struct Masks {
    std::uint8_t master_before, slave_before, master_after, slave_after;
};
inline Masks masks_of(const Report& r) {
    Masks m{};
    auto it = r.find("pic");
    if (it == r.end()) {
        ADD_FAILURE() << "no masks in the report";
        return m;
    }
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(it->second.c_str(), "%x,%x->%x,%x", &a, &b, &c, &d) != 4) ADD_FAILURE() << it->second;
    return Masks{std::uint8_t(a), std::uint8_t(b), std::uint8_t(c), std::uint8_t(d)};
}
inline bool masks_kept(const Report& r) {
    Masks m = masks_of(r);
    return m.master_before == m.master_after && m.slave_before == m.slave_after;
}

using emutest::Access;
using emutest::PortSpy;

// A DSP that misbehaves in ways the card's own options do not cover. It
// stands in front of the card's DSP ports (reset 06h, read data 0Ah, write
// 0Ch, read status 0Eh) and passes everything on, except:
// - after each reset, the first `junk_before_ready` reads find a byte
//   waiting that is not AAh (the card's own AAh comes after them);
// - the byte that answers an identification (E0h x) is `identify_answer`
//   when that is set;
// - with `busy_for_commands` the write port always reads busy (bit 7).
class FaultyDsp : public emu::Device {
  public:
    FaultyDsp(emu::Machine& m, std::uint16_t base) : machine_(m), base_(base) {
        for (std::uint16_t off : {0x06, 0x0A, 0x0C, 0x0E}) {
            std::uint16_t p = std::uint16_t(base + off);
            inner_[p] = m.ports().at(p);
            m.ports().map(p, 1, this);
        }
    }
    ~FaultyDsp() override {
        for (auto& [port, dev] : inner_) machine_.ports().map(port, 1, dev);
    }

    int junk_before_ready = 0;
    int identify_answer = -1;
    bool busy_for_commands = false;

    std::uint8_t in8(std::uint16_t port) override {
        std::uint16_t off = std::uint16_t(port - base_);
        if (busy_for_commands && off == 0x0C) return 0xFF;
        if (junk_left_ > 0 && off == 0x0E) return 0x80;
        if (junk_left_ > 0 && off == 0x0A) {
            --junk_left_;
            return std::uint8_t(0x55 + junk_left_);  // anything but AAh
        }
        emu::Device* d = inner_[port];
        std::uint8_t v = d ? d->in8(port) : 0xFF;
        if (off == 0x0A && answer_due_) {
            answer_due_ = false;
            if (identify_answer >= 0) v = std::uint8_t(identify_answer);
        }
        return v;
    }
    void out8(std::uint16_t port, std::uint8_t value) override {
        std::uint16_t off = std::uint16_t(port - base_);
        if (off == 0x06 && value == 0x00) junk_left_ = junk_before_ready;
        if (off == 0x0C) {
            if (expect_identify_data_) {
                expect_identify_data_ = false;
                answer_due_ = true;
            } else if (value == 0xE0) {
                expect_identify_data_ = true;
            }
        }
        if (emu::Device* d = inner_[port]) d->out8(port, value);
    }
    void advance(emu::Time now) override {
        if (emu::Device* d = inner_.begin()->second) d->advance(now);
    }

  private:
    emu::Machine& machine_;
    std::uint16_t base_;
    std::map<std::uint16_t, emu::Device*> inner_;
    int junk_left_ = 0;
    bool expect_identify_data_ = false;
    bool answer_due_ = false;
};

// A PC with the given card, booted, DETPROBE on drive C:.
class DetectPC {
  public:
    explicit DetectPC(const emu::CardOptions& card) : pc_(options_with(card)) {
        pc_.copy_program("DETPROBE.COM");
        booted_ = pc_.boot();
    }
    bool booted() const { return booted_; }
    emu::TestPC& pc() { return pc_; }
    emu::Machine& machine() { return pc_.machine(); }

    // Runs DETPROBE with `args` and returns its report lines, one per
    // argument, as fields.
    std::vector<Report> probe(const std::string& args) {
        std::size_t start = pc_.transcript().size();
        bool back = pc_.run("DETPROBE " + args);
        EXPECT_TRUE(back) << pc_.fault_report();
        std::vector<Report> reports;
        std::istringstream in(pc_.transcript().substr(start));
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            for (const char* kind : {"port=", "irq=", "irqcli=", "dma="})
                if (line.rfind(kind, 0) == 0) reports.push_back(parse_report(line));
        }
        EXPECT_EQ(pc_.exit_status("DETPROBE"), 0);
        return reports;
    }
    // Linear address of a DETPROBE variable, for the run that just ended.
    std::uint32_t linear_of(const std::string& name) {
        std::uint16_t psp = 0;
        for (const emu::dos::ProgramRecord& p : pc_.programs())
            if (p.name == "DETPROBE.COM") psp = p.psp;
        auto syms = emu::ElfSymbols::load(emu::TestPC::dos_build_dir() / "DETPROBE.elf");
        EXPECT_TRUE(syms && psp) << "no DETPROBE run or symbols";
        if (!syms || !psp) return 0;
        auto v = syms->value(name);
        EXPECT_TRUE(v.has_value()) << name;
        return emu::linear(psp, std::uint16_t(v.value_or(0)));
    }
    // The one report of a run whose last argument is a probe.
    Report probe_one(const std::string& args) {
        std::vector<Report> r = probe(args);
        EXPECT_FALSE(r.empty()) << "no report from DETPROBE " << args << "\n" << pc_.transcript();
        return r.empty() ? Report{} : r.back();
    }

  private:
    static emu::MachineOptions options_with(const emu::CardOptions& card) {
        emu::MachineOptions o;
        o.card = card;
        return o;
    }
    emu::TestPC pc_;
    bool booted_ = false;
};

inline emu::CardOptions card_at(std::uint16_t base, int irq = 7, int dma = 1) {
    emu::CardOptions c;
    c.base = base;
    c.irq = irq;
    c.dma = dma;
    return c;
}

}  // namespace set_detect
