/*
 * Finds the card's base port in the DOS environment and moves bytes to and from the mixer chip
 * through an index port and a data port. select_card_ports comes first at each pop-up: it
 * refreshes env_base_port, then looks up the mixer ports that mixer_read and mixer_write use from
 * then on. Until a port has been found, the 220h defaults stay in force.
 */
#include "mixer/popup/card.h"

#include "mixer/popup/tambrel_env.h"
#include "runtime/dos.h"
#include "runtime/far.h"
#include "runtime/io.h"

uint16_t card_base = 0x220;
uint16_t mixer_index_port = 0x224;
uint16_t mixer_data_port = 0x225;
uint16_t env_base_port;

namespace {

struct CardPorts {
    uint16_t base, index, data;
};
// Only these two bases are known; the mixer ports are not computed.
constexpr CardPorts card_ports[] = {{0x220, 0x224, 0x225}, {0x240, 0x244, 0x245}};

struct FarMemory {
    uint8_t read8(uint16_t seg, uint16_t off) const { return far_read8(seg, off); }
    uint16_t read16(uint16_t seg, uint16_t off) const { return far_read16(seg, off); }
};

// A count of 0 runs no instruction, as the test sees the value before the decrement; volatile
// keeps the compiler from dropping the nops.
void mixer_pause(uint8_t nops) {
    while (nops--) asm volatile("nop");
}

constexpr const char* bad_port_lines[] = {
    " ",
    " ",
    "TAMBREL PRO Mixer Control   Version 1.00  ",
    // The same two notice lines as the start-up banner's.
    "Resident mixer control for the TAMBREL PRO stereo sound card.",
    "It stays in memory and opens over any program on its hot key.",
    " ",
    "ERROR : Invalid enviroment setting. ",
    " ",
};

}  // namespace

// The segment word lies at 0000:00BA: 4 * 2Eh = B8h, plus 2 to step over the offset. If the search
// finds nothing, env_base_port keeps the port found earlier.
void scan_environment_port() {
    FarMemory mem;
    // The INT 2Eh vector's segment, read straight from the table.
    uint16_t int2e_segment = far_read16(0, 0x2E * 4 + 2);
    EnvironmentBlock env;
    if (!locate_master_environment(mem, int2e_segment, own_psp_segment(), &env)) return;
    uint16_t port;
    if (scan_tambrel(mem, env, &port)) env_base_port = port;
}

bool select_card_ports() {
    scan_environment_port();
    if (env_base_port == 0) return true;  // never set: keep what we have
    card_base = env_base_port;
    for (const CardPorts& p : card_ports) {
        if (p.base == card_base) {
            mixer_index_port = p.index;
            mixer_data_port = p.data;
            return true;
        }
    }
    for (const char* line : bad_port_lines) put_line(line);
    return false;
}

// The index must go out first: it picks the register that the data port then gives.
uint8_t mixer_read(uint8_t index, uint8_t pause) {
    outb(mixer_index_port, index);
    mixer_pause(pause);
    return inb(mixer_data_port);
}

void mixer_write(uint8_t index, uint8_t value, uint8_t pause) {
    outb(mixer_index_port, index);
    mixer_pause(pause);
    outb(mixer_data_port, value);
}

void mixer_reset(uint8_t pause) { mixer_write(REG_RESET, 0x00, pause); }
