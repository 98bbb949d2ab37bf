// The BIOS: data area, vectors and the small services (timer tick,
// equipment, memory size, disk, clock, bootstrap). Video and keyboard have
// their own modules (video.h, keyboard_bios.h).
#pragma once
#include <cstdint>

#include "emu/machine.h"

namespace emu {

// BIOS data area (segment 0040h) offsets.
namespace bda {
constexpr std::uint16_t kSeg = 0x0040;
constexpr std::uint16_t kEquipment = 0x10;
constexpr std::uint16_t kMemoryKb = 0x13;
constexpr std::uint16_t kShift = 0x17;
constexpr std::uint16_t kShift2 = 0x18;
constexpr std::uint16_t kKbdHead = 0x1A;
constexpr std::uint16_t kKbdTail = 0x1C;
constexpr std::uint16_t kKbdBuffer = 0x1E;
constexpr std::uint16_t kVideoMode = 0x49;
constexpr std::uint16_t kColumns = 0x4A;
constexpr std::uint16_t kPageSize = 0x4C;
constexpr std::uint16_t kPageStart = 0x4E;
constexpr std::uint16_t kCursorPos = 0x50;    // 8 words: column low, row high
constexpr std::uint16_t kCursorShape = 0x60;  // end line, start line
constexpr std::uint16_t kActivePage = 0x62;
constexpr std::uint16_t kCrtPort = 0x63;
constexpr std::uint16_t kModeSelect = 0x65;
constexpr std::uint16_t kPalette = 0x66;
constexpr std::uint16_t kTicks = 0x6C;
constexpr std::uint16_t kMidnight = 0x70;
constexpr std::uint16_t kBreakFlag = 0x71;
constexpr std::uint16_t kResetFlag = 0x72;
constexpr std::uint16_t kDiskStatus = 0x74;
constexpr std::uint16_t kHardDisks = 0x75;
constexpr std::uint16_t kKbdStart = 0x80;
constexpr std::uint16_t kKbdEnd = 0x82;
constexpr std::uint16_t kRows = 0x84;  // rows - 1
constexpr std::uint16_t kCharHeight = 0x85;
constexpr std::uint16_t kEgaInfo = 0x87;
constexpr std::uint16_t kEgaSwitches = 0x88;
constexpr std::uint16_t kVgaFlags = 0x89;
constexpr std::uint16_t kKbdFlags3 = 0x96;
constexpr std::uint16_t kKbdFlags4 = 0x97;
}  // namespace bda

// Ticks of the BIOS clock in a day (18.2 a second).
constexpr std::uint32_t kTicksPerDay = 0x1800B0;

class Bios : public Component {
  public:
    explicit Bios(Machine& m);
    void reset() override;

    // The clock the BIOS and DOS show: date and time at `now` from the
    // power-on moment in the options.
    struct DateTime {
        int year, month, day, hour, minute, second, hundredths;
        int weekday;
    };
    DateTime clock() const;

  private:
    Machine& m_;
    std::uint16_t off_int08_ = 0, off_irq_master_ = 0, off_irq_slave_ = 0, off_int71_ = 0;
};

}  // namespace emu
