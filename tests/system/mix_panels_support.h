// Shared steps of the panels' system tests: TAM-MIX resident, the window
// open, a panel started from the menu as a user starts it, the card's
// mixer registers and the mouse.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "emu/board.h"
#include "tests/system/mix_window_support.h"

namespace mixpanels {

using namespace mixwin;

// Menu entries and the title each one's panel shows, with its row.
struct PanelEntry {
    int entry;
    const char* title;
    int title_row;
};
constexpr PanelEntry kCardReset{0, "<RESET>", 12};
constexpr PanelEntry kMaster{1, "< VOLUME CONTROL >", 5};
constexpr PanelEntry kVoc{2, "< VOLUME CONTROL >", 5};
constexpr PanelEntry kLine{3, "< VOLUME CONTROL >", 5};
constexpr PanelEntry kCd{4, "< VOLUME CONTROL >", 5};
constexpr PanelEntry kMic{5, "< VOLUME CONTROL >", 5};
constexpr PanelEntry kFm{6, "< VOLUME CONTROL >", 5};
constexpr PanelEntry kFmChannel{7, "<FM STEERING CONTROL>", 10};
constexpr PanelEntry kAdcChannel{8, "<ADC INPUT SELECT>", 10};
constexpr PanelEntry kAdcTest{9, "<ADC INPUT TEST>", 12};
constexpr PanelEntry kStereo{10, "<STEREO/MONO SET>", 12};

inline emu::MixerChip& mixer_chip(emu::TestPC& pc) { return emu::sound_card(pc.machine())->mixer(); }
// Changes a register behind the program's back: a panel reads its register
// only when it opens, so finding the panel's value there again later shows
// that the panel wrote it.
inline void set_mixer(emu::TestPC& pc, std::uint8_t reg, std::uint8_t value) {
    mixer_chip(pc).set_reg(reg, value);
}

inline emu::MouseDriver& driver(emu::TestPC& pc) { return emu::mouse_driver(pc.machine()); }
inline emu::Mouse& mouse(emu::TestPC& pc) { return driver(pc).mouse(); }

// Driver units of a cell.
constexpr int x_of(int col) { return col * 8; }
constexpr int y_of(int row) { return row * 8; }

inline bool title_shown(const emu::TestPC& pc, const PanelEntry& p) {
    return pc.row_text(p.title_row).find(p.title) != std::string::npos;
}

// Moves the menu's highlight to the entry with the arrow keys.
inline void highlight(emu::TestPC& pc, int entry) {
    std::string keys;
    for (int at = var<std::int16_t>(pc, "current_item"); at != entry; at += (at < entry) ? 1 : -1)
        keys += (at < entry) ? "Down " : "Up ";
    pc.keys(keys);
}

// From the open window: highlight the entry, Enter, and wait until the
// panel stands and polls.
inline bool open_panel(emu::TestPC& pc, const PanelEntry& p) {
    highlight(pc, p.entry);
    pc.press("Enter", 0);
    if (!pc.run_until([&] { return title_shown(pc, p); }, 2000)) return false;
    return pc.wait_ms(30);
}

// Installs TAM-MIX, opens the window and the panel.
inline void start(emu::TestPC& pc, const PanelEntry& p) {
    install(pc);
    ASSERT_TRUE(open_window(pc)) << pc.fault_report();
    ASSERT_TRUE(open_panel(pc, p)) << p.title << "\n" << pc.fault_report();
}

// Clicks `button` at a cell and lets the program see it.
inline void click_at(emu::TestPC& pc, int col, int row, const std::string& button = "left", int times = 1) {
    pc.mouse_move(x_of(col), y_of(row), 20);
    pc.click(button, times, 50);
}

// The screen without the cells the shown text pointer may sit on: it
// inverts the colours of one cell, which is the driver's doing, not the
// screen's.
inline std::vector<emu::Cell> snapshot_without(const emu::TestPC& pc,
                                               const std::vector<std::pair<int, int>>& skip) {
    auto cells = snapshot(pc);
    for (auto [row, col] : skip) cells[row * 80 + col] = emu::Cell{};
    return cells;
}

inline std::string text_row(const emu::TestPC& pc, int row, int col, int n) {
    return pc.row_text(row).substr(col, n);
}

}  // namespace mixpanels
