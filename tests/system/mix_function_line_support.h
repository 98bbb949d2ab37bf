// Shared steps of the function line's system tests: TAM-MIX resident, the
// graphics test program showing its picture, the hot key, and row 24 read
// back from the pixels against the picture from before the line opened.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "emu/board.h"
#include "tests/system/mix_window_support.h"

namespace fline {

using namespace mixwin;

// Sits between the CPU and the card's two mixer ports and notes every
// register write, (index, value), on its way to the card.
class MixerWriteLog : public emu::Device {
  public:
    using Write = std::pair<std::uint8_t, std::uint8_t>;

    void attach(emu::Machine& m) {
        card_ = emu::sound_card(m);
        ASSERT_NE(card_, nullptr);
        m.ports().map(0x224, 2, this);
    }
    std::uint8_t in8(std::uint16_t port) override { return card_->in8(port); }
    void out8(std::uint16_t port, std::uint8_t value) override {
        if (port == 0x224)
            index_ = value;
        else
            writes.push_back({index_, value});
        card_->out8(port, value);
    }
    void advance(emu::Time now) override { card_->advance(now); }
    std::string name() const override { return "mixer write log"; }

    std::vector<Write> writes;

  private:
    emu::SoundCard* card_ = nullptr;
    std::uint8_t index_ = 0;
};

inline std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

inline std::string hex(std::uint8_t mode) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%X", mode);
    return buf;
}

inline bool exclusive_or_mode(std::uint8_t mode) { return mode >= 4 && mode != 0x13; }

// A PC with TAM-MIX resident, running GFXDEMO in a graphics mode (or
// sitting at the prompt in a text mode).
class LinePC {
  public:
    MixerWriteLog log;
    emu::TestPC pc;
    std::uint8_t mode = 0x12;
    emu::Picture before;

    // GFXDEMO draws its picture and waits for a key; the picture is taken
    // once it stands still.
    void start_graphics(std::uint8_t m) {
        mode = m;
        pc.copy_program("GFXDEMO.COM");
        install(pc);
        log.attach(pc.machine());
        prompts_ = pc.prompts();
        pc.type("GFXDEMO " + hex(m));
        pc.press("Enter", 0);
        ASSERT_TRUE(pc.run_until([&] { return pc.video_mode() == m; }, 3000)) << hex(m);
        emu::Picture last;
        do {
            last = pc.picture();
            pc.wait_ms(300);
        } while (pc.picture() != last);
        before = pc.picture();
        ASSERT_FALSE(before.pixels.empty());
    }

    void start_text(std::uint8_t m) {
        mode = m;
        install(pc);
        log.attach(pc.machine());
        pc.machine().video().set_text_mode(m);
        ASSERT_TRUE(pc.run("ECHO text mode"));
        prompts_ = pc.prompts();
    }

    // Row 24 as it reads: the characters drawn by exclusive-or over the
    // picture, or the cells themselves in mode 13h and the text modes.
    std::string line() const { return pc.screen_row(24, exclusive_or_mode(mode) ? &before : nullptr); }
    // What follows "TAM-MIX function :": the label and the value shown,
    // which end in column 38.
    std::string shown() const { return rtrim(line().substr(19, 20)); }

    // Keys at a typist's pace.
    static constexpr int kGapMs = 50;
    void keys(const std::string& names) { pc.keys(names, kGapMs); }

    bool open() {
        pc.press("Alt+1", 0);
        // Only the label shows in every mode: in modes 0Fh and 11h the
        // other texts' colour has no bit the picture keeps.
        bool up = pc.run_until([&] { return in_popup(pc) && shown() == "Exit"; }, 3000);
        pc.wait_ms(kGapMs);
        return up;
    }

    // Goes up from Exit to the entry `ups` steps away and forgets the
    // mixer writes made on the way.
    void walk_up(int ups) {
        for (int i = 0; i < ups; ++i) keys("Up");
        log.writes.clear();
    }

    bool close() {
        pc.press("Enter", 0);
        return wait_closed(pc);
    }

    // The graphics program takes its key and ends; the prompt comes back.
    bool finish() {
        pc.press("Enter", 0);
        return pc.run_until([&] { return pc.at_prompt_since(prompts_); }, 5000);
    }

    emu::MixerChip& mixer() { return emu::sound_card(pc.machine())->mixer(); }

  private:
    std::uint64_t prompts_ = 0;
};

}  // namespace fline
