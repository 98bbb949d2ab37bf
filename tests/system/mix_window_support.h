// Shared steps of the pop-up window's system tests: a PC with TAM-MIX
// resident at the prompt, the hot key, and whole-screen snapshots.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "emu/bios/keyboard_bios.h"
#include "emu/bios/video.h"
#include "emu/testpc.h"

namespace mixwin {

constexpr const char* kProgram = "TAM-MIX";

inline std::vector<emu::Cell> snapshot(const emu::TestPC& pc) {
    std::vector<emu::Cell> cells;
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) cells.push_back(pc.cell(row, col));
    return cells;
}

// Text of `n` cells from (row, col).
inline std::string text_at(const emu::TestPC& pc, int row, int col, int n) {
    return pc.row_text(row).substr(col, n);
}

inline std::uint8_t attr_at(const emu::TestPC& pc, int row, int col) { return pc.cell(row, col).attr; }

template <class T>
T var(const emu::TestPC& pc, const char* name) {
    return pc.variable<T>(kProgram, name);
}

template <class T>
void set_var(emu::TestPC& pc, const char* name, T value) {
    auto at = pc.symbol(kProgram, name);
    ASSERT_TRUE(at.has_value()) << name;
    pc.machine().write_linear(at->linear(), &value, sizeof value);
}

// The highlighted menu entry as the screen shows it (attribute 6Eh in
// column 28 of rows 7-18), -1 for none, -2 for more than one.
inline int highlighted_entry(const emu::TestPC& pc) {
    int found = -1;
    for (int i = 0; i < 12; ++i) {
        if (pc.cell(7 + i, 28).attr == 0x6E) found = (found == -1) ? i : -2;
    }
    return found;
}

inline bool in_popup(const emu::TestPC& pc) { return var<std::uint16_t>(pc, "in_popup") != 0; }

// Boots with TAM-MIX on drive C: and installs it.
inline void install(emu::TestPC& pc, const std::string& options = "") {
    pc.copy_program("TAM-MIX.COM");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    ASSERT_TRUE(pc.run(options.empty() ? "TAM-MIX" : "TAM-MIX " + options)) << pc.fault_report();
    ASSERT_TRUE(pc.program_segment(kProgram).has_value());
}

// Presses the hot key and runs until the window is drawn and its loop
// polls (the loop counter moves).
inline bool open_window(emu::TestPC& pc, const char* hot_key = "Alt+1") {
    pc.press(hot_key, 0);
    std::uint16_t passes = var<std::uint16_t>(pc, "pass_count");
    return pc.run_until([&] { return in_popup(pc) && var<std::uint16_t>(pc, "pass_count") != passes; }, 3000);
}

// Runs until the pop-up has given the machine back.
inline bool wait_closed(emu::TestPC& pc, int limit_ms = 3000) {
    return pc.run_until([&] { return !in_popup(pc); }, limit_ms);
}

// Puts keystrokes straight into the BIOS buffer while the machine stands,
// so that they wait there together (typed ahead).
inline void type_ahead(emu::TestPC& pc, const std::vector<std::uint16_t>& keys) {
    for (std::uint16_t k : keys) ASSERT_TRUE(pc.machine().bios_keyboard().store(k));
}

constexpr std::uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kUp = 0x4800, kDown = 0x5000;

}  // namespace mixwin
