#include "emu/devices/keyboard_controller.h"

#include "emu/devices/irq_wires.h"
#include "emu/devices/pit.h"
#include "emu/machine.h"

namespace emu {

namespace {
// A byte takes about a millisecond on the keyboard's serial line.
constexpr Time kByteTime = 1 * kMillisecond;
// Each byte in the output buffer is an edge on interrupt line 1.
constexpr int kLine = 1;
}  // namespace

void KeyboardController::reset() {
    queue_.clear();
    data_ = 0;
    full_ = false;
    port61_ = 0;
    last_delivery_ = 0;
    delivery_scheduled_ = false;
    command_ = 0;
}

void KeyboardController::send(const std::vector<std::uint8_t>& bytes) {
    for (auto b : bytes) queue_.push_back(b);
    try_deliver();
}

// The next byte goes into the output buffer only when the last one was
// read, the keyboard interrupt of the last one is over (so a hook and the
// BIOS handler behind it both read the same byte), and the line had time
// to carry it.
void KeyboardController::try_deliver() {
    if (queue_.empty() || full_) return;
    IrqWires& irq = wires_;
    if (irq.in_service(kLine)) return;
    // A request still waiting to be taken holds the next byte back, unless
    // the line is masked and the program polls the controller instead.
    if (irq.waiting(kLine)) return;
    Time now = machine_.now();
    if (last_delivery_ != 0 && now < last_delivery_ + kByteTime) {
        deliver_later();
        return;
    }
    data_ = queue_.front();
    queue_.pop_front();
    full_ = true;
    last_delivery_ = now ? now : 1;
    irq.pulse(kLine);
}

void KeyboardController::deliver_later() {
    if (delivery_scheduled_) return;
    delivery_scheduled_ = true;
    machine_.schedule(last_delivery_ + kByteTime, [this] {
        delivery_scheduled_ = false;
        try_deliver();
    });
}

void KeyboardController::advance(Time) { try_deliver(); }

std::uint8_t KeyboardController::in8(std::uint16_t port) {
    switch (port) {
    case 0x60:
        full_ = false;
        return data_;
    case 0x61: {
        std::uint8_t v = std::uint8_t(port61_ & 0x0F);
        // Bit 4 toggles with memory refresh (every 15 microseconds), bit 5
        // follows timer channel 2.
        if ((machine_.now() / 15085) & 1) v |= 0x10;
        if (machine_.pit().channel2_output()) v |= 0x20;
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
        machine_.pit().set_channel2_gate(value & 0x01);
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
