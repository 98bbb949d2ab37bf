// What the TAM-SET screen and start-up file tests share: SETSCR (the screen
// toolkit and the AUTOEXEC.BAT update behind a command line) started at the
// DOS prompt of an emulated PC, and reading the cells it drew.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "emu/testpc.h"

namespace set_screens {

constexpr std::uint8_t kBox = 0x1F, kTitle = 0x4F, kHighlight = 0x70, kPlain = 0x07, kBackground = 0x38;
constexpr std::uint8_t kShade = 0xB0;
constexpr const char* kEnterPrompt = " Press [Enter] to continue ";

// Counts the reads the program (code outside the ROM) makes of the two
// display status ports, passing every access on.
class StatusPortCounter : public emu::Device {
  public:
    explicit StatusPortCounter(emu::Machine& m) : machine_(m) {
        for (std::uint16_t p : {std::uint16_t(0x3BA), std::uint16_t(0x3DA)}) {
            inner_[p == 0x3BA ? 0 : 1] = m.ports().at(p);
            m.ports().map(p, 1, this);
        }
    }
    ~StatusPortCounter() override {
        machine_.ports().map(0x3BA, 1, inner_[0]);
        machine_.ports().map(0x3DA, 1, inner_[1]);
    }
    std::uint8_t in8(std::uint16_t port) override {
        emu::Device* d = inner_[port == 0x3BA ? 0 : 1];
        if (machine_.regs().cs < 0xF000) ++(port == 0x3BA ? mono_reads : colour_reads);
        return d ? d->in8(port) : 0xFF;
    }
    void out8(std::uint16_t port, std::uint8_t value) override {
        if (emu::Device* d = inner_[port == 0x3BA ? 0 : 1]) d->out8(port, value);
    }
    void advance(emu::Time now) override {
        for (emu::Device* d : inner_)
            if (d) d->advance(now);
    }
    long mono_reads = 0, colour_reads = 0;

  private:
    emu::Machine& machine_;
    emu::Device* inner_[2] = {nullptr, nullptr};
};

struct Setscr {
    emu::TestPC pc;

    explicit Setscr(emu::MachineOptions options = {}) : pc(options) { pc.copy_program("SETSCR.COM"); }

    bool boot() { return pc.boot(); }

    // Types the command and Enter at the prompt; does not wait for the
    // program to end (its box may be waiting for a key).
    void start(const std::string& args) {
        prompts_ = pc.prompts();
        pc.type("SETSCR " + args);
        pc.press("Enter");
    }
    // Runs until the prompt is back; the program's exit status, or -1.
    int finish(int limit_ms = 20000) {
        if (!pc.run_until([&] { return pc.at_prompt_since(prompts_); }, limit_ms)) return -1;
        return pc.exit_status("SETSCR");
    }
    bool wait_for_enter_prompt(int limit_ms = 10000) { return pc.wait_for_text(kEnterPrompt, -1, limit_ms); }

    // The cells of the screen as the program wrote them, from the segment it
    // chose (so a monochrome display is read at B000h).
    std::uint16_t segment = 0xB800;
    std::uint8_t ch(int row, int col) const {
        return pc.byte(segment, (std::uint16_t)((row * 80 + col) * 2));
    }
    std::uint8_t attr(int row, int col) const {
        return pc.byte(segment, (std::uint16_t)((row * 80 + col) * 2 + 1));
    }
    std::string text(int row, int col, int n) const {
        std::string s;
        for (int i = 0; i < n; ++i) s += (char)ch(row, col + i);
        return s;
    }
    // The row where `needle` stands, or -1.
    int row_of(const std::string& needle) const {
        for (int r = 0; r < 25; ++r)
            if (text(r, 0, 80).find(needle) != std::string::npos) return r;
        return -1;
    }

  private:
    std::uint64_t prompts_ = 0;
};

}  // namespace set_screens
