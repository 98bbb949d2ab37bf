// The text a program writes through the video BIOS while a graphics mode
// is in force, kept as characters beside the picture. The terminal cannot
// show the picture, and text drawn by exclusive-or over it (the pop-up's
// function line) cannot always be read back from the pixels, so the
// terminal listens to the BIOS calls themselves: it stands between the
// text BIOS and the graphics modes' BIOS, passes every call on unchanged
// and notes which character went into which cell. A character drawn by
// exclusive-or a second time in the same cell is taken as removed, as it
// is on the screen, and one in a colour whose bits reach no pixel of the
// mode (colour 6 in mode 11h) as not drawn.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "emu/bios/video.h"
#include "emu/video/framebuffer.h"

namespace emu {
class GraphicsBios;
class Machine;
}  // namespace emu

namespace emu::terminal {

class BiosText : public VideoExtension {
  public:
    static constexpr int kRows = 60, kColumns = 80;

    // Puts itself between the machine's video BIOS and `graphics` until
    // destroyed.
    BiosText(Machine& m, GraphicsBios& graphics);
    ~BiosText() override;
    BiosText(const BiosText&) = delete;
    BiosText& operator=(const BiosText&) = delete;

    bool handle(ServiceCall& call) override;
    void power_on() override;

    // The characters of a row (blanks where none was written), 80 of them.
    std::string row(int r) const;

  private:
    struct Cell {
        std::uint8_t ch = ' ';
        bool by_xor = false;
    };
    void clear();
    void put(int row, int col, std::uint8_t ch, std::uint8_t colour);
    void teletype(int& row, int& col, std::uint8_t ch, std::uint8_t colour);
    void scroll_up(int lines, int top, int bottom);

    Machine& m_;
    GraphicsBios& graphics_;
    const GraphicsMode* mode_ = nullptr;  // the graphics mode of the call noted
    int rows_ = 25, columns_ = 80;
    bool xor_colours_ = true;
    std::array<std::array<Cell, kColumns>, kRows> cells_{};
};

}  // namespace emu::terminal
