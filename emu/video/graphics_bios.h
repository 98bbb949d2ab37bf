// The video BIOS in the graphics modes: INT 10h 00h for modes 4, 5, 6 and
// 0Dh-13h, and while one of them is in force 06h/07h (scroll), 08h (read
// character), 09h/0Ah (write character), 0Ch/0Dh (write and read a pixel),
// 0Eh (teletype) and 13h (write string); 10h (the colour table) in every
// mode. The text modes stay with the text BIOS.
//
// Also what the screen shows, for tests and the command line: the picture,
// the text on a row, and a screenshot of any mode.
#pragma once
#include <string>

#include "emu/bios/video.h"
#include "emu/device.h"
#include "emu/video/framebuffer.h"
#include "emu/video/image.h"

namespace emu {

class VgaDac;

// A component of the machine as well, so the machine owns it; its power-on
// is the extension's, which the text BIOS calls after its own mode set (it
// has nothing to do at the machine's reset).
class GraphicsBios : public VideoExtension, public Component {
  public:
    GraphicsBios(Machine& m, VgaDac& dac);

    bool handle(ServiceCall& call) override;
    void power_on() override;

    // The graphics mode in force (nullptr in the text modes).
    const GraphicsMode* mode();
    Framebuffer& framebuffer() {
        sync();
        return fb_;
    }

    // What the screen shows now, text or graphics.
    Image screen_image();
    bool screenshot(const std::string& path, std::string* error);

  private:
    bool answer(ServiceCall& call);
    void sync();
    void set_mode(const GraphicsMode& g, bool keep);
    void advance_cursor(int& row, int& col);
    void teletype(std::uint8_t ch, std::uint8_t colour);
    void write_string(ServiceCall& c);
    void dac_function(ServiceCall& c);

    Machine& m_;
    VgaDac& dac_;
    Framebuffer fb_;
};

}  // namespace emu
