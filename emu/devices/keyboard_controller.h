// The keyboard controller: port 60h (data), 61h (system control: keyboard
// acknowledge, speaker), 64h (status). Keys arrive as set-1 scan codes
// (E0h-prefixed for the grey keys) and raise IRQ 1, one byte at a time.
//
// The controller holds one byte in its output buffer and keeps the
// keyboard from sending while that byte is unread. Once port 60h is read,
// the keyboard may send the next byte, which takes a byte time on the
// line: so whoever reads port 60h again within that time reads the same
// byte, and later the next one, whatever the interrupt controller is doing.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "emu/device.h"

namespace emu {

class Machine;
class IrqWires;
class Pit;

class KeyboardController : public Device {
  public:
    // A byte on the keyboard's serial line (11 bits at its clock).
    static constexpr Time kByteTime = 1 * kMillisecond;

    // Port 61h gates the timer's channel 2 and reads its output.
    KeyboardController(Machine& m, IrqWires& wires, Pit& pit) : machine_(m), wires_(wires), pit_(pit) {}

    // Queue raw scan code bytes as the keyboard would send them. The first
    // reaches the output buffer now when the line is free.
    void send(const std::vector<std::uint8_t>& bytes);
    void send(std::uint8_t byte) { send(std::vector<std::uint8_t>{byte}); }
    // Bytes still waiting to be sent (the one in the output buffer excluded).
    std::size_t queued() const { return queue_.size(); }
    bool output_full() const { return full_; }

    std::uint8_t in8(std::uint16_t port) override;
    void out8(std::uint16_t port, std::uint8_t value) override;
    void reset() override;
    void advance(Time now) override;
    std::string name() const override { return "keyboard controller"; }

  private:
    void try_deliver();
    void deliver_later();
    Machine& machine_;
    IrqWires& wires_;
    Pit& pit_;
    std::deque<std::uint8_t> queue_;
    std::uint8_t data_ = 0;
    bool full_ = false;
    std::uint8_t port61_ = 0;
    // When the byte the keyboard sends after the last read can have come.
    Time line_free_ = 0;
    bool delivery_scheduled_ = false;
    std::uint8_t command_ = 0;
};

}  // namespace emu
