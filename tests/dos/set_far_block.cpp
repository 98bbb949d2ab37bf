// FARBLK: the runtime's far blocks, which hold TAM-SET's start-up text, on
// DOS itself. Two blocks of 70000 bytes are taken; moves inside one (each
// way, overlapping by one byte or by far more, longer than one string move
// takes) and copies between them and from our own memory are checked byte
// for byte against what each byte was. Prints one line per case ("ok" or
// the first wrong position), then whether an impossible block was refused;
// exit status 0 when all is well.
#include "runtime/dos.h"
#include "runtime/far_block.h"
#include "runtime/format.h"

namespace {

constexpr uint32_t SIZE = 70000;

char pattern_at(uint32_t i, uint8_t seed) { return (char)((i * 7u + (i >> 8) + seed) & 0xFFu); }

void fill(const FarBlock& b, uint8_t seed) {
    for (uint32_t i = 0; i < SIZE; ++i) far_block_put(b, i, pattern_at(i, seed));
}

// The first position of `b` that does not hold what it should after `n`
// bytes from `from` (of a block filled with `src_seed`) went to `to` in a
// block filled with `dst_seed`; SIZE when all are right.
uint32_t first_wrong(const FarBlock& b, uint8_t dst_seed, uint32_t to, uint32_t from, uint32_t n,
                     uint8_t src_seed) {
    for (uint32_t i = 0; i < SIZE; ++i) {
        const char want =
            i >= to && i < to + n ? pattern_at(from + (i - to), src_seed) : pattern_at(i, dst_seed);
        if (far_block_get(b, i) != want) return i;
    }
    return SIZE;
}

bool report(const char* what, uint32_t wrong) {
    if (wrong == SIZE)
        put_linef("%s: ok", what);
    else
        put_linef("%s: wrong at %d", what, (int)wrong);  // int has 32 bits here
    return wrong == SIZE;
}

struct Move {
    const char* what;
    uint32_t to, from, n;
};
constexpr Move moves[] = {
    {"forward by 1, 69000 bytes", 0, 1, 69000},
    {"forward by 40000, 30000 bytes", 100, 40100, 29900},
    {"backward by 1, 69000 bytes", 1, 0, 69000},
    {"backward by 27, 69973 bytes", 27, 0, 69973},
    {"backward by 3, 65521 bytes", 4003, 4000, 65521},
    {"forward by 3, 65520 bytes", 17, 20, 65520},
    {"one byte", 69999, 0, 1},
};

}  // namespace

int dos_main(int, char**) {
    FarBlock a, b;
    if (!far_block_alloc(a, SIZE) || !far_block_alloc(b, SIZE)) {
        put_line("no blocks");
        return 1;
    }
    bool all = true;
    for (const Move& m : moves) {
        fill(a, 1);
        far_block_move(a, m.to, m.from, m.n);
        all = report(m.what, first_wrong(a, 1, m.to, m.from, m.n, 1)) && all;
    }
    fill(a, 1);
    fill(b, 2);
    far_block_copy(b, 9, a, 65530, 4000);
    all = report("copy between blocks", first_wrong(b, 2, 9, 65530, 4000, 1)) && all;
    fill(b, 2);
    far_block_copy(b, 5, a, 3, 69990);
    all = report("copy of 69990 bytes", first_wrong(b, 2, 5, 3, 69990, 1)) && all;
    // Our own memory: the block's bytes copied out first, so that they can
    // be stored again at another place.
    static char near[300];
    for (uint32_t i = 0; i < sizeof near; ++i) near[i] = pattern_at(65400 + i, 1);
    fill(b, 2);
    far_block_store(b, 65500, near, sizeof near);
    all = report("store from our own memory", first_wrong(b, 2, 65500, 65400, sizeof near, 1)) && all;
    far_block_free(a);
    far_block_free(b);
    FarBlock huge;
    const bool refused = !far_block_alloc(huge, 0x100000u);
    put_line(refused ? "1 MiB refused" : "1 MiB given");
    return all && refused ? 0 : 1;
}
