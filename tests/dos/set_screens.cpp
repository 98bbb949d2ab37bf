// SETSCR: draws TAM-SET's screen as the program starts it (mode 3, header,
// background) and then runs one of its screens or the start-up file update:
//
//   SETSCR BOX 1 ~Title . Some_text      a box; 1 waits for Enter, 0 does not
//   SETSCR MENU 1 ~Base_I/O_Port . 220_Hex_(Default) 240_Hex Auto_Scan
//                                        a menu opened on option 1
//   SETSCR AUTOEXEC 220 7 1              update_autoexec with these settings
//   SETSCR FAIL24 AUTOEXEC 220 7 1       the same, device errors failing the call
//   SETSCR KEYWAIT BOX 1 Hello           first waits for a key to be typed and half a
//                                        second more, so that keys wait in the buffer
//
// In box lines "_" stands for a blank and "." alone for an empty line. The
// screen is left as the command left it; the exit status is the box width,
// the chosen option, or update_autoexec's result (255 for a bad command).
#include "runtime/dos.h"
#include "runtime/far.h"
#include "runtime/intstub.h"
#include "runtime/string.h"
#include "runtime/vectors.h"
#include "setup/flow/record_settings.h"
#include "setup/flow/screens.h"

namespace {

constexpr int kMaxLines = 16;
const char* lines[kMaxLines];

bool parse_number(const char* s, uint16_t base, uint16_t* out) {
    uint16_t v = 0;
    if (!*s) return false;
    for (; *s; ++s) {
        char c = rt_toupper(*s);
        uint16_t d;
        if (c >= '0' && c <= '9')
            d = (uint16_t)(c - '0');
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = (uint16_t)(c - 'A' + 10);
        else
            return false;
        v = (uint16_t)(v * base + d);
    }
    *out = v;
    return true;
}

// Turns the arguments into box lines, in place.
int collect_lines(int argc, char** argv) {
    int n = 0;
    for (int i = 0; i < argc && n < kMaxLines; ++i) {
        char* s = argv[i];
        if (rt_strcmp(s, ".") == 0) {
            s[0] = 0;
        } else {
            for (char* p = s; *p; ++p)
                if (*p == '_') *p = ' ';
        }
        lines[n++] = s;
    }
    return n;
}

}  // namespace

// Device errors answered with "fail", so that a test can see what the
// update does when DOS calls fail.
extern "C" {
FarPtr prev_int24;
}
extern "C" int fail_body(IntFrame* f) {
    f->al = 3;
    return RT_IRET;
}
RT_INT_STUB(fail_handler, fail_body, prev_int24)

int dos_main(int argc, char** argv) {
    set_video_mode(3);
    detect_display();
    saved_cursor_shape = read_cursor().shape;
    set_cursor_shape(CURSOR_HIDDEN);
    draw_header(ATTR_BACKGROUND, ATTR_RESULT);
    fill_lines(4, 25, CH_SHADE, ATTR_BACKGROUND);

    int a = 0;  // argv holds the arguments only
    for (; a < argc; ++a) {
        if (rt_strcmp(argv[a], "FAIL24") == 0) {
            prev_int24 = dos_get_vector(0x24);
            dos_set_vector(0x24, far_address_of(fail_handler));
        } else if (rt_strcmp(argv[a], "KEYWAIT") == 0) {
            // The BIOS keyboard buffer is empty while its head equals its tail.
            while (far_read16(0x0040, 0x001A) == far_read16(0x0040, 0x001C)) {
            }
            const uint16_t start = far_read16(0x0040, 0x006C);
            while ((uint16_t)(far_read16(0x0040, 0x006C) - start) < 9) {
            }
        } else {
            break;
        }
    }
    if (a >= argc) return 255;
    const char* command = argv[a++];
    uint16_t n = 0;

    if (rt_strcmp(command, "BOX") == 0 && a < argc && parse_number(argv[a], 10, &n)) {
        int count = collect_lines(argc - a - 1, argv + a + 1);
        return clear_and_show_box(lines, count, n != 0);
    }
    if (rt_strcmp(command, "MENU") == 0 && a < argc && parse_number(argv[a], 10, &n)) {
        int count = collect_lines(argc - a - 1, argv + a + 1);
        return menu_choose(lines, count, n);
    }
    if (rt_strcmp(command, "AUTOEXEC") == 0 && a + 2 < argc) {
        uint16_t port, irq, dma;
        if (!parse_number(argv[a], 16, &port) || !parse_number(argv[a + 1], 10, &irq) ||
            !parse_number(argv[a + 2], 10, &dma))
            return 255;
        return (uint8_t)update_autoexec(port, (int16_t)irq, (int16_t)dma);
    }
    return 255;
}
