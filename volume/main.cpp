// TAM-VOL: the card's mixer settings from the command line. Every word is
// checked first; then the card is looked for, set, and read back into the
// one line that sets it again.
#include "runtime/dos.h"
#include "runtime/far.h"
#include "runtime/psp.h"
#include "runtime/regs.h"
#include "runtime/string.h"
#include "volume/card.h"
#include "volume/levels.h"
#include "volume/words.h"

using namespace vol;

namespace {

constexpr uint16_t STDOUT = 1, STDERR = 2;

const char USAGE[] =
    "TAM-VOL [/A220 | /A240] [/Q] [RESET] [WORD=VALUE ...]\r\n"
    "  MASTER VOC LINE CD FM  =L,R or one level for both, 0-15\r\n"
    "  MIC     =0-7\r\n"
    "  FMOUT   =BOTH, LEFT, RIGHT or MUTE\r\n"
    "  INPUT   =MIC, CD or LINE\r\n"
    "  FILTER  =LOW or HIGH\r\n"
    "  OUTPUT  =STEREO or MONO\r\n"
    "  RESET   resets the mixer first\r\n"
    "  /A      the card's port (else TAMBREL's A field, else 220h)\r\n"
    "  /Q      prints nothing on success\r\n"
    "Without words it prints the settings as a TAM-VOL line:\r\n"
    "TAM-VOL > LEVELS.BAT keeps them, LEVELS sets them again.\r\n";

// One DOS write; false when not every byte went (a full disk).
bool write_handle(uint16_t handle, const char* text, uint16_t n) {
    Regs r = regs_init();
    r.ah = 0x40;
    r.bx = handle;
    r.cx = n;
    r.dx = (uint16_t)(uintptr_t)text;
    intcall(0x21, &r, &r);
    return !r.carry() && r.ax == n;
}

bool write_line(uint16_t handle, const Text& line) {
    return write_handle(handle, line.buf, line.n) && write_handle(handle, "\r\n", 2);
}

// The value of TAMBREL in our own environment, copied into `buf` (128
// bytes; a longer variable is cut, its A field comes first); nullptr when
// there is none.
const char* own_tambrel(char* buf) {
    uint16_t env = psp_environment(own_psp_segment());
    // DOS keeps an environment under 32 KiB; a block without its end must
    // not send the scan round the segment.
    for (uint16_t at = 0; env != 0 && at < 0x8000 && far_read8(env, at) != 0;) {
        uint8_t n = 0;
        for (char c; (c = (char)far_read8(env, at++)) != 0 && at < 0x8000;)
            if (n < 127) buf[n++] = c;
        buf[n] = 0;
        if (same_word(buf, 8, "TAMBREL=")) return buf + 8;
    }
    return nullptr;
}

// The port to use: /A, else TAMBREL's, else 220h; 0 after saying that
// TAMBREL names another.
uint16_t card_port(const Request& r) {
    if (r.given & GIVEN_PORT) return r.port;
    char buf[128];
    uint16_t port = 0x220;
    const char* value = own_tambrel(buf);
    if (value && tambrel_port(value, &port) == EnvPort::Bad) {
        char text[LINE_SIZE + 40];
        Text line(text, sizeof text);
        line.add("TAMBREL=");
        line.add(value);
        line.add(": its A field must be A220 or A240 (or give /A)");
        write_line(STDERR, line);
        return 0;
    }
    return port;
}

void read_settings(uint8_t current[kSettingCount]) {
    for (uint8_t i = 0; i < kSettingCount; ++i) current[i] = mixer_read(kSettings[i].reg);
}

}  // namespace

int dos_main(int argc, char** argv) {
    Request request;
    WordError error;
    char buf[LINE_SIZE];
    Text line(buf, sizeof buf);
    if (!parse_words(argc, argv, &request, &error)) {
        error_line(error, line);
        write_line(STDERR, line);
        write_handle(STDERR, USAGE, sizeof USAGE - 1);
        return 1;
    }
    if (request.given & GIVEN_HELP) {
        write_handle(STDOUT, USAGE, sizeof USAGE - 1);
        return 0;
    }
    uint16_t port = card_port(request);
    if (port == 0) return 1;
    select_card(port);
    if (!mixer_answers()) {
        line.add("No mixer found at ");
        line.add_hex(port);
        line.add_char('h');
        write_line(STDERR, line);
        return 2;
    }
    if (request.given & GIVEN_RESET) mixer_write(REG_RESET, 0x00, PAUSE);
    uint8_t current[kSettingCount];
    read_settings(current);
    MixerWrite writes[kSettingCount];
    uint8_t count = plan_writes(request, current, writes);
    for (uint8_t i = 0; i < count; ++i) mixer_write(writes[i].reg, writes[i].value, writes[i].pause);
    if (request.given & GIVEN_QUIET) return 0;
    read_settings(current);
    format_line(line, current);
    if (!write_line(STDOUT, line)) {
        Text why(buf, sizeof buf);
        why.add("TAM-VOL: the line could not be written (disk full?)");
        write_line(STDERR, why);
        return 3;
    }
    return 0;
}
