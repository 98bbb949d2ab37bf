// The test API's mouse, sound card and graphics parts.
#include "emu/devices/devices.h"
#include "emu/testpc.h"

namespace emu {

namespace {
// Gives -1 for an unknown name; the callers then leave the mouse alone but still wait.
int button_number(const std::string& name) {
    if (name == "left") return Mouse::Left;
    if (name == "right") return Mouse::Right;
    return -1;
}
}  // namespace

void TestPC::mouse_move(int x, int y, int after_ms) {
    mouse_driver(*machine_).move(x, y);
    wait_ms(after_ms);
}

void TestPC::click(const std::string& button, int times, int after_ms) {
    if (int b = button_number(button); b >= 0) mouse_driver(*machine_).click(b, times);
    wait_ms(after_ms);
}

void TestPC::mouse_down(const std::string& button, int after_ms) {
    // Only presses: the release is left to a separate mouse_up() call, so moves can be made in
    // between as a drag.
    if (int b = button_number(button); b >= 0) mouse_driver(*machine_).press(b);
    wait_ms(after_ms);
}

void TestPC::mouse_up(const std::string& button, int after_ms) {
    if (int b = button_number(button); b >= 0) mouse_driver(*machine_).release(b);
    wait_ms(after_ms);
}

std::uint8_t TestPC::mixer(std::uint8_t reg) const {
    SoundCard* card = sound_card(*machine_);
    // Without a sound card the register reads as 0xFF, which a test cannot tell from a register
    // holding that value.
    return card ? card->mixer().reg(reg) : 0xFF;
}

Picture TestPC::picture() const { return graphics(*machine_).framebuffer().picture(); }

std::string TestPC::screen_row(int row, const Picture* base) const {
    GraphicsBios& g = graphics(*machine_);
    // A nonzero mode means the row is read from the framebuffer; otherwise it comes from the text
    // screen, where `base` plays no part.
    if (g.mode()) return g.framebuffer().row_text(row, base);
    return row_text(row);
}

bool TestPC::screenshot(const std::string& path, std::string* error) const {
    return graphics(*machine_).screenshot(path, error);
}

}  // namespace emu
