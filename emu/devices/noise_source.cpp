#include "emu/devices/noise_source.h"

#include "emu/devices/irq_wires.h"
#include "emu/machine.h"

namespace emu {

void NoiseSource::reset() {
    ++generation_;
    holding_ = false;
    if (period_ == 0) {
        wires_.raise(line_);
        holding_ = true;
        return;
    }
    unsigned g = generation_;
    m_.schedule(m_.now() + period_, [this, g] { pulse(g); });
}

// Each time the line is raised for a short while; a request the CPU did
// not take by then (the line masked, interrupts off) goes with it.
void NoiseSource::pulse(unsigned generation) {
    if (generation != generation_) return;
    wires_.raise(line_);
    m_.schedule(m_.now() + kPulse, [this, generation] {
        if (generation == generation_) wires_.lower(line_);
    });
    m_.schedule(m_.now() + period_, [this, generation] { pulse(generation); });
}

}  // namespace emu
