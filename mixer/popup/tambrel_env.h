// Where the card's base port comes from: the "A" field of the TAMBREL
// variable in the primary command interpreter's master environment. The
// routines read memory through an accessor with read8(seg, off) and
// read16(seg, off), so that the same code walks real memory in the
// resident program and a memory image in the native tests.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "runtime/psp.h"

constexpr uint16_t PSP_PARENT = offsetof(Psp, parent);
constexpr uint16_t PSP_ENVIRONMENT = offsetof(Psp, environment);
// DOS never gives an environment more than 32 KiB.
constexpr uint16_t MAX_ENVIRONMENT_PARAGRAPHS = 0x0800;
// How far after the "=" the "A" of the port field may stand.
constexpr uint16_t TAMBREL_FIELD_REACH = 10;

struct EnvironmentBlock {
    uint16_t segment;
    uint16_t bytes;  // the whole block, as its memory control block says
};

// The three characters after the "A" as three nibbles, each the
// character's code minus 30h: "220" gives 220h, and "2A0" gives 210h.
constexpr uint16_t tambrel_port_value(uint8_t c1, uint8_t c2, uint8_t c3) {
    return (uint16_t)((((c1 - 0x30) & 0xF) << 8) | (((c2 - 0x30) & 0xF) << 4) | ((c3 - 0x30) & 0xF));
}

// The block at `env`, when the memory control block just below it is one
// (M or Z) and gives it a believable size.
template <class Memory>
bool environment_block_at(const Memory& mem, uint16_t env, EnvironmentBlock* out) {
    if (env == 0) return false;
    uint16_t mcb = (uint16_t)(env - 1);
    uint8_t kind = mem.read8(mcb, 0);
    if (kind != 'M' && kind != 'Z') return false;
    uint16_t paragraphs = mem.read16(mcb, 3);
    if (paragraphs == 0 || paragraphs > MAX_ENVIRONMENT_PARAGRAPHS) return false;
    out->segment = env;
    out->bytes = (uint16_t)(paragraphs * 16);
    return true;
}

// A PSP begins with the INT 20h instruction.
template <class Memory>
bool looks_like_psp(const Memory& mem, uint16_t seg) {
    return mem.read8(seg, offsetof(Psp, int20)) == PSP_SIGNATURE[0] &&
           mem.read8(seg, offsetof(Psp, int20) + 1) == PSP_SIGNATURE[1];
}

// The primary command interpreter's environment. Its INT 2Eh entry normally
// lies in its own PSP's segment; where the vector points elsewhere (into
// ROM, say), the interpreter is found by following the parent links from
// our own PSP up to the PSP that is its own parent.
template <class Memory>
bool locate_master_environment(const Memory& mem, uint16_t int2e_segment, uint16_t own_psp,
                               EnvironmentBlock* out) {
    if (looks_like_psp(mem, int2e_segment) &&
        environment_block_at(mem, mem.read16(int2e_segment, PSP_ENVIRONMENT), out))
        return true;
    uint16_t psp = own_psp;
    for (int depth = 0; depth < 32; ++depth) {  // a broken chain must not loop
        if (!looks_like_psp(mem, psp)) return false;
        uint16_t parent = mem.read16(psp, PSP_PARENT);
        if (parent == psp) return environment_block_at(mem, mem.read16(psp, PSP_ENVIRONMENT), out);
        if (parent == 0) return false;
        psp = parent;
    }
    return false;
}

// Looks through the whole block (not only up to the double NUL) for an "="
// whose seven bytes before it read TAMBREL, so any name ending in those
// letters counts. The first such variable decides: its port field is the
// "A" (or, when there is none, "a") among the ten characters after the "="
// followed by three digits. Stores the port and returns true when found.
template <class Memory>
bool scan_tambrel(const Memory& mem, EnvironmentBlock env, uint16_t* port) {
    static constexpr char name[] = "TAMBREL";
    static constexpr char letters[] = {'A', 'a'};
    constexpr uint16_t name_length = 7;
    for (uint16_t eq = 0; eq < env.bytes; ++eq) {
        if (mem.read8(env.segment, eq) != '=') continue;
        if (eq < name_length) continue;  // no room for the name inside the block
        bool same = true;
        for (uint16_t i = 0; i < name_length && same; ++i)
            same = mem.read8(env.segment, (uint16_t)(eq - name_length + i)) == (uint8_t)name[i];
        if (!same) continue;
        uint16_t letter = 0;
        for (char wanted : letters) {
            for (uint16_t k = 1; k <= TAMBREL_FIELD_REACH && !letter; ++k) {
                uint16_t at = (uint16_t)(eq + k);
                if (at < env.bytes && mem.read8(env.segment, at) == (uint8_t)wanted) letter = at;
            }
            if (letter) break;
        }
        if (!letter || letter + 3 >= env.bytes) return false;
        *port = tambrel_port_value(mem.read8(env.segment, (uint16_t)(letter + 1)),
                                   mem.read8(env.segment, (uint16_t)(letter + 2)),
                                   mem.read8(env.segment, (uint16_t)(letter + 3)));
        return true;
    }
    return false;
}
