/*
 * Position, limits, button counters and visibility change here, and the text pointer is kept in
 * step with them through the Screen interface. Moves, limit changes, show() and hide() end in
 * update_pointer(), which restores the old cell before it inverts a new one. The saved state is a
 * fixed sequence of 16-bit words, so save_state() and restore_state() must go through the fields
 * in the same order.
 */
#include "emu/devices/mouse.h"

#include <algorithm>

namespace emu {

namespace {
constexpr std::uint16_t kStateMagic = 0x534D;  // "MS"

void put16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(unsigned(v) >> 8));
}
// Sign-extends, so a stored FFFFh comes back as -1. The size is not checked here; restore_state()
// does that before the first read.
int get16(const std::vector<std::uint8_t>& in, std::size_t& at) {
    int v = std::int16_t(in[at] | (in[at + 1] << 8));
    at += 2;
    return v;
}
}  // namespace

void Mouse::reset() {
    undraw();
    visible_ = -1;
    buttons_ = 0;
    presses_ = {};
    releases_ = {};
    min_x_ = 0;
    max_x_ = 639;
    min_y_ = 0;
    // 25 text rows give 199, and the centre below then falls on y = 100.
    max_y_ = screen_.text_mode() ? screen_.rows() * 8 - 1 : screen_.pixel_height() - 1;
    pos_.x = std::int16_t((max_x_ + 1) / 2);
    pos_.y = std::int16_t((max_y_ + 1) / 2);
}

void Mouse::show() {
    // The counter stops at 0, so surplus calls are not stored up, while two calls of hide() need
    // two of show().
    if (visible_ < 0) ++visible_;
    update_pointer();
}

void Mouse::hide() {
    --visible_;
    update_pointer();
}

void Mouse::clip() {
    pos_.x = std::int16_t(std::clamp<int>(pos_.x, min_x_, max_x_));
    pos_.y = std::int16_t(std::clamp<int>(pos_.y, min_y_, max_y_));
}

void Mouse::move_to(int x, int y) {
    pos_.x = std::int16_t(x);
    pos_.y = std::int16_t(y);
    clip();
    update_pointer();
}

void Mouse::hw_move(int x, int y) { move_to(x, y); }

void Mouse::hw_button(int button, bool down) {
    if (button < 0 || button > 1) return;
    std::uint16_t bit = std::uint16_t(1 << button);
    bool was = (buttons_ & bit) != 0;
    // A repeated report of the same state counts nothing and keeps the recorded position.
    if (was == down) return;
    if (down) {
        buttons_ |= bit;
        ++presses_[button].count;
        presses_[button].at = pos_;
    } else {
        buttons_ &= std::uint16_t(~bit);
        ++releases_[button].count;
        releases_[button].at = pos_;
    }
}

Mouse::Count Mouse::presses(int button) {
    if (button < 0 || button > 1) return {};
    Count c = presses_[button];
    // Only the count is cleared; the position of the last press remains for the next call.
    presses_[button].count = 0;
    return c;
}

Mouse::Count Mouse::releases(int button) {
    if (button < 0 || button > 1) return {};
    Count c = releases_[button];
    releases_[button].count = 0;
    return c;
}

void Mouse::limit_x(int a, int b) {
    // Ordering the pair keeps the minimum at or below the maximum, which std::clamp in clip()
    // requires.
    min_x_ = std::min(a, b);
    max_x_ = std::max(a, b);
    clip();
    update_pointer();
}

void Mouse::limit_y(int a, int b) {
    min_y_ = std::min(a, b);
    max_y_ = std::max(a, b);
    clip();
    update_pointer();
}

int Mouse::column_of(int x) const {
    int cols = std::max(1, screen_.columns());
    // 80 columns give 8 units each and 40 give 16, so x = 320 is column 40 or 20.
    return x / std::max(1, 640 / cols);
}

// The pointer is drawn while the visibility counter is 0, in the text modes.
void Mouse::update_pointer() {
    bool want = visible_ == 0 && screen_.text_mode();
    int row = pos_.y / 8, col = column_of(pos_.x);
    if (drawn_ && (!want || row != drawn_row_ || col != drawn_col_)) undraw();
    if (want && !drawn_) {
        // drawn_ stays false here, so a later update tries again.
        if (row >= screen_.rows() || col >= screen_.columns()) return;
        under_ = screen_.cell(row, col);
        // A cell of 0741h becomes 7041h: same character, colours swapped.
        screen_.set_cell(row, col, std::uint16_t((under_ & kScreenMask) ^ kPointerMask));
        drawn_ = true;
        drawn_row_ = row;
        drawn_col_ = col;
        drawn_mode_ = screen_.mode();
    }
}

// What the pointer covered goes back, unless the mode changed meanwhile
// (the screen was cleared under it).
void Mouse::undraw() {
    if (!drawn_) return;
    drawn_ = false;
    if (screen_.mode() == drawn_mode_ && screen_.text_mode())
        screen_.set_cell(drawn_row_, drawn_col_, under_);
}

std::vector<std::uint8_t> Mouse::save_state() const {
    std::vector<std::uint8_t> out;
    put16(out, kStateMagic);
    for (int v : {int(pos_.x), int(pos_.y), min_x_, max_x_, min_y_, max_y_, int(buttons_), visible_})
        put16(out, v);
    // With the 9 words above, these 12 make 42 bytes; the resize pads them to 44.
    for (const auto* counts : {&presses_, &releases_})
        for (const Count& c : *counts) {
            put16(out, c.count);
            put16(out, c.at.x);
            put16(out, c.at.y);
        }
    out.resize(kStateBytes, 0);
    return out;
}

void Mouse::restore_state(const std::vector<std::uint8_t>& in) {
    if (in.size() < kStateBytes) return;
    std::size_t at = 0;
    if (std::uint16_t(get16(in, at)) != kStateMagic) return;  // not a state we saved
    undraw();
    pos_.x = std::int16_t(get16(in, at));
    pos_.y = std::int16_t(get16(in, at));
    min_x_ = get16(in, at);
    max_x_ = get16(in, at);
    min_y_ = get16(in, at);
    max_y_ = get16(in, at);
    get16(in, at);  // the buttons are as the hand holds them now, not as saved
    // A positive counter would keep the pointer hidden however often show() was called, so it is
    // capped at 0.
    visible_ = std::min(0, get16(in, at));
    for (auto* counts : {&presses_, &releases_})
        for (Count& c : *counts) {
            c.count = std::uint16_t(get16(in, at));
            c.at.x = std::int16_t(get16(in, at));
            c.at.y = std::int16_t(get16(in, at));
        }
    update_pointer();
}

}  // namespace emu
