// The search for the card's port in the master environment, over memory
// that is all fuzzer data (every address of the 1 MiB reads the input,
// repeated), from any INT 2Eh segment and any PSP of our own. Whatever the
// PSPs, memory control blocks and parent links say, the search ends, reads
// the environment block only inside its own bounds, and a port it reports
// comes from the first TAMBREL variable of the block.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "mixer/popup/tambrel_env.h"

namespace {

struct FuzzMemory {
    const std::uint8_t* data;
    std::size_t size;
    // While the block is scanned every read must fall inside it.
    bool bounded = false;
    EnvironmentBlock block{0, 0};
    mutable long reads = 0;

    std::uint8_t at(std::uint32_t linear) const { return size ? data[linear % size] : 0; }
    std::uint8_t read8(std::uint16_t seg, std::uint16_t off) const {
        ++reads;
        if (bounded) FUZZ_CHECK(seg == block.segment && off < block.bytes);
        return at(static_cast<std::uint32_t>(seg) * 16 + off);
    }
    std::uint16_t read16(std::uint16_t seg, std::uint16_t off) const {
        return static_cast<std::uint16_t>(read8(seg, off) | read8(seg, static_cast<std::uint16_t>(off + 1))
                                                                << 8);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    FuzzInput in(data, size);
    const std::uint16_t int2e = in.word();
    const std::uint16_t own_psp = in.word();
    FuzzMemory mem{data + 4, size - 4};

    EnvironmentBlock env{0, 0};
    if (!locate_master_environment(mem, int2e, own_psp, &env)) return 0;
    // A handful of reads per PSP on a chain that is cut short.
    FUZZ_CHECK(mem.reads < 400);
    FUZZ_CHECK(env.segment != 0 && env.bytes > 0 && env.bytes <= MAX_ENVIRONMENT_PARAGRAPHS * 16);

    mem.bounded = true;
    mem.block = env;
    std::uint16_t port = 0;
    const bool found = scan_tambrel(mem, env, &port);
    mem.bounded = false;

    // The block as bytes, to check the answer against.
    std::vector<std::uint8_t> b(env.bytes);
    for (std::uint16_t i = 0; i < env.bytes; ++i) b[i] = mem.read8(env.segment, i);
    std::size_t eq = 7;
    while (eq < b.size() && !(b[eq] == '=' && std::memcmp(&b[eq - 7], "TAMBREL", 7) == 0)) ++eq;
    if (eq >= b.size()) {
        FUZZ_CHECK(!found);
        return 0;
    }
    // The first variable decides; when its value begins with "A" and three
    // characters, those give the port.
    if (eq + 4 < b.size() && b[eq + 1] == 'A') {
        FUZZ_CHECK(found);
        FUZZ_CHECK(port == tambrel_port_value(b[eq + 2], b[eq + 3], b[eq + 4]));
    }
    if (found) {
        bool justified = false;
        for (std::size_t k = 1; k <= TAMBREL_FIELD_REACH && !justified; ++k) {
            const std::size_t at = eq + k;
            if (at + 3 < b.size() && (b[at] == 'A' || b[at] == 'a'))
                justified = port == tambrel_port_value(b[at + 1], b[at + 2], b[at + 3]);
        }
        FUZZ_CHECK(justified);
    }
    return 0;
}
