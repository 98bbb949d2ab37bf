#include "emu/devices/keyboard_controller.h"

#include "emu/devices/irq_wires.h"
#include "emu/devices/pit.h"
#include "emu/machine.h"

namespace emu {

namespace {
// Each byte in the output buffer is an edge on interrupt line 1.
constexpr int kLine = 1;
}  // namespace

void KeyboardController::reset() {
    queue_.clear();
    data_ = 0;
    full_ = false;
    port61_ = 0;
    line_free_ = 0;
    delivery_scheduled_ = false;
    command_ = 0;
}

void KeyboardController::send(const std::vector<std::uint8_t>& bytes) {
    for (auto b : bytes) queue_.push_back(b);
    try_deliver();
}

// The next byte comes only into an empty output buffer, and not before the
// line carried it after the last read.
void KeyboardController::try_deliver() {
    if (queue_.empty() || full_) return;
    if (machine_.now() < line_free_) {
        deliver_later();
        return;
    }
    data_ = queue_.front();
    queue_.pop_front();
    full_ = true;
    wires_.pulse(kLine);
}

void KeyboardController::deliver_later() {
    if (delivery_scheduled_) return;
    delivery_scheduled_ = true;
    machine_.schedule(line_free_, [this] {
        delivery_scheduled_ = false;
        try_deliver();
    });
}

void KeyboardController::advance(Time) { try_deliver(); }

std::uint8_t KeyboardController::in8(std::uint16_t port) {
    switch (port) {
    case 0x60:
        if (full_) {
            // The keyboard starts on the next byte now; reading again
            // before it is in gives the same byte.
            full_ = false;
            line_free_ = machine_.now() + kByteTime;
            if (!queue_.empty()) deliver_later();
        }
        return data_;
    case 0x61: {
        std::uint8_t v = std::uint8_t(port61_ & 0x0F);
        // Bit 4 toggles with memory refresh (every 15 microseconds), bit 5
        // follows timer channel 2.
        if ((machine_.now() / 15085) & 1) v |= 0x10;
        if (pit_.channel2_output()) v |= 0x20;
        return v;
    }
    case 0x64:
        return std::uint8_t((full_ ? 0x01 : 0x00) | 0x04 | 0x10);
    default:
        return 0xFF;
    }
}

void KeyboardController::out8(std::uint16_t port, std::uint8_t value) {
    switch (port) {
    case 0x61:
        port61_ = value;
        pit_.set_channel2_gate(value & 0x01);
        break;
    case 0x64:
        if (value == 0xFE) machine_.request_reboot();  // pulse the reset line
        command_ = value;
        break;
    default:
        break;
    }
}

}  // namespace emu
