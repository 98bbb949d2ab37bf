// What the TAM-SET dialogue tests share: TAM-SET.COM started at the DOS
// prompt of an emulated PC, its boxes and menus read off the screen and
// answered with the keys a user would press.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "emu/testpc.h"

namespace set_flow {

constexpr std::uint8_t kBackground = 0x38, kResult = 0x1E, kBox = 0x1F, kTitle = 0x4F, kHighlight = 0x70,
                       kPlain = 0x07, kReboot = 0x4E;
constexpr std::uint8_t kShade = 0xB0;
constexpr const char* kEnterPrompt = " Press [Enter] to continue ";
constexpr const char* kRetryQuestion = " [R]e-try or [A]bort ";
constexpr const char* kRebootQuestion = "Reboot your system now (Y/N)? ";
constexpr const char* kInterruptError = "Error in Interrupt detection.";

constexpr const char* kIntroFirst = "This program adds the command to set the TAMBREL environment";
constexpr const char* kIntroSecond = "At each prompt, you may select the \"Auto Scan\" option for this";

constexpr const char* kPortMenu = "Base I/O Port";
constexpr const char* kIrqMenu = "DAC Interrupt";
constexpr const char* kDmaMenu = "DAC DMA Channel";

constexpr const char* kValueChanged = "changed to following settings.";
constexpr const char* kLineAdded = "Following statement is added into your AUTOEXEC.BAT file.";

// The card as its jumpers are set, and a drive C: without AUTOEXEC.BAT
// running at boot unless a test asks for it.
inline emu::MachineOptions card(std::uint16_t base = 0x220, int irq = 7, int dma = 1) {
    emu::MachineOptions o;
    o.card.base = base;
    o.card.irq = irq;
    o.card.dma = dma;
    return o;
}

class SetupPC {
  public:
    explicit SetupPC(emu::MachineOptions options = card()) : pc(options) {
        pc.copy_program("TAM-SET.COM");
        pc.copy_program("TAM-MIX.COM");
    }

    emu::TestPC pc;

    // ---- running -------------------------------------------------------------
    // Boots, types TAM-SET and Enter, and comes back at once.
    // `at_prompt` runs once the machine waits at the prompt, before TAM-SET
    // is typed.
    bool start(const std::function<void()>& at_prompt = {}) {
        if (!pc.boot()) return false;
        if (at_prompt) at_prompt();
        start_at_prompt();
        return true;
    }
    // Types TAM-SET and Enter at the prompt of a PC already booted, and
    // comes back at once.
    void start_at_prompt() {
        shape_before = pc.cursor_shape();
        transcript_mark = pc.transcript().size();
        prompts = pc.prompts();
        pc.type("TAM-SET");
        pc.press("Enter", 0);
    }
    // Runs until the prompt is back; TAM-SET's exit status, or -1.
    int finish(int limit_ms = 10000) {
        if (!pc.run_until([&] { return pc.at_prompt_since(prompts); }, limit_ms)) return -1;
        return pc.exit_status("TAM-SET");
    }
    bool ended() const { return pc.at_prompt_since(prompts); }
    // What went to the console since the program was started.
    std::string output() const { return pc.transcript().substr(transcript_mark); }

    // ---- the screen ----------------------------------------------------------
    std::uint8_t ch(int row, int col) const { return pc.cell(row, col).ch; }
    std::uint8_t attr(int row, int col) const { return pc.cell(row, col).attr; }
    std::string text(int row, int col, int n) const { return pc.row_text(row).substr(col, n); }
    // The row where `needle` stands (from row `from` on), or -1.
    int row_of(const std::string& needle, int from = 0) const {
        for (int r = from; r < 25; ++r)
            if (pc.row_text(r).find(needle) != std::string::npos) return r;
        return -1;
    }
    bool shows(const std::string& needle) const { return row_of(needle) >= 0; }
    // The title on row 9 of the work area, where every box and menu has it.
    std::string title() const {
        std::string row = pc.row_text(9);
        std::string t;
        for (int c = 0; c < 80; ++c)
            if (attr(9, c) == kTitle) t += row[c];
        auto first = t.find_first_not_of(' '), last = t.find_last_not_of(' ');
        return first == std::string::npos ? std::string() : t.substr(first, last - first + 1);
    }
    // A box waits for Enter when its prompt is on the screen and the program
    // idles in the keyboard BIOS (no test and no drawing going on).
    bool waiting_for_enter() const {
        return const_cast<emu::TestPC&>(pc).machine().halted() && shows(kEnterPrompt);
    }
    // The program idles: it waits for a key.
    bool idle() const { return const_cast<emu::TestPC&>(pc).machine().halted(); }

    // ---- answering -----------------------------------------------------------
    // The waits below look at the screen only once the program idles: they
    // are asked after every slice.
    // Waits until a box holding `line` waits for Enter.
    bool wait_box(const std::string& line, int limit_ms = 5000) {
        return pc.run_until([&] { return waiting_for_enter() && shows(line); }, limit_ms);
    }
    // Waits for that box, then closes it with Enter.
    void enter_box(const std::string& line) {
        ASSERT_TRUE(wait_box(line)) << "no waiting box with: " << line << "\n" << pc.screen_text();
        pc.press("Enter");
    }
    // Waits until the menu with this title is open (its key help line drawn).
    bool wait_menu(const std::string& menu_title, int limit_ms = 5000) {
        return pc.run_until(
            [&] {
                return title() == menu_title && pc.row_text(24).find("change option") != std::string::npos;
            },
            limit_ms);
    }
    // The option text the highlight stands on, or empty.
    std::string highlighted() const {
        for (int r = 11; r < 24; ++r) {
            std::string row = pc.row_text(r);
            auto open = row.find("> "), close = row.rfind(" <");
            if (open != std::string::npos && close != std::string::npos && attr(r, (int)open) == kHighlight) {
                std::string t = row.substr(open + 2, close - open - 2);
                return t.substr(0, t.find_last_not_of(' ') + 1);
            }
        }
        return {};
    }
    // In the open menu, moves the highlight down `downs` times and presses
    // Enter.
    void choose(const std::string& menu_title, int downs) {
        ASSERT_TRUE(wait_menu(menu_title)) << menu_title << "\n" << pc.screen_text();
        for (int i = 0; i < downs; ++i) pc.press("Down");
        pc.press("Enter");
    }
    // Both introduction boxes.
    void intro() {
        enter_box(kIntroFirst);
        enter_box(kIntroSecond);
    }
    // A chosen value: its testing box (which waits), then its result box.
    void tested(const std::string& testing_title, const std::string& result) {
        ASSERT_TRUE(pc.run_until([&] { return waiting_for_enter() && title() == testing_title; }, 5000))
            << testing_title << "\n"
            << pc.screen_text();
        pc.press("Enter");
        enter_box(result);
    }

    // The introduction and the three steps with their default values, on a
    // card set to them; the AUTOEXEC.BAT update comes next.
    void default_steps() {
        intro();
        choose(kPortMenu, 0);
        tested("Testing I/O Address 220 Hex", "Base I/O address is at 220 Hex.");
        choose(kIrqMenu, 0);
        tested("Testing Interrupt 7", "Interrupt is at interrupt 7.");
        choose(kDmaMenu, 0);
        tested("Testing DMA Channel 1", "DMA Channel is at channel 1.");
    }

    // ---- the exit sequence -----------------------------------------------------
    // The screen as the program leaves it: cleared to 07h with the header in
    // 07h; below it only what DOS wrote after the program ended.
    void expect_left_clean(int rows_from = 6) const {
        EXPECT_NE(pc.row_text(1).find("Tambrel Pro Environment Setup Program   Version 1.03"),
                  std::string::npos)
            << pc.screen_text();
        const std::uint8_t frame[4] = {0xC9, 0xBA, 0xBA, 0xC8};
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(frame[r], ch(r, 0)) << "row " << r;
            for (int c = 0; c < 80; ++c) EXPECT_EQ(kPlain, attr(r, c)) << "row " << r << " col " << c;
        }
        for (int r = rows_from; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                EXPECT_EQ(' ', ch(r, c)) << "row " << r << " col " << c;
                EXPECT_EQ(kPlain, attr(r, c)) << "row " << r << " col " << c;
            }
        EXPECT_EQ(shape_before, pc.cursor_shape()) << "the cursor is back as it was";
    }

    std::pair<int, int> shape_before{0, 0};

  private:
    std::size_t transcript_mark = 0;
    std::uint64_t prompts = 0;
};

// Stands in front of the devices at some ports, passes every access on, and
// calls `on_access` at each access made by program code (outside the ROM),
// before it happens. On the display's status port that is before every
// cell TAM-SET writes; on the card's ports, at each step of a test.
class PortWatch : public emu::Device {
  public:
    PortWatch(emu::Machine& m, std::uint16_t first, int count, std::function<void(std::uint16_t)> on_access)
        : machine_(m), first_(first), on_access_(std::move(on_access)) {
        for (int i = 0; i < count; ++i) {
            inner_.push_back(m.ports().at(std::uint16_t(first + i)));
            m.ports().map(std::uint16_t(first + i), 1, this);
        }
    }
    ~PortWatch() override {
        for (std::size_t i = 0; i < inner_.size(); ++i)
            machine_.ports().map(std::uint16_t(first_ + i), 1, inner_[i]);
    }
    std::uint8_t in8(std::uint16_t port) override {
        if (machine_.regs().cs < 0xF000) on_access_(port);
        emu::Device* d = inner_[port - first_];
        return d ? d->in8(port) : 0xFF;
    }
    void out8(std::uint16_t port, std::uint8_t value) override {
        if (machine_.regs().cs < 0xF000) on_access_(port);
        if (emu::Device* d = inner_[port - first_]) d->out8(port, value);
    }

  private:
    emu::Machine& machine_;
    std::uint16_t first_;
    std::vector<emu::Device*> inner_;
    std::function<void(std::uint16_t)> on_access_;
};

// Counts the disk BIOS transfers (INT 13h) DOS makes, each try of a disk
// access once, and passes them on.
class DiskTransferCount {
  public:
    explicit DiskTransferCount(emu::Machine& m) {
        const emu::FarPtr bios = m.vector(0x13);
        m.set_vector(0x13, m.add_entry([this, bios](emu::ServiceCall&) {
            ++count;
            return emu::Step::jump(bios.seg, bios.off);
        }));
    }
    int count = 0;
};

}  // namespace set_flow
