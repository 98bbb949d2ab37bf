// The seeds a stress test runs with: its own fixed ones, or those listed in
// TAM_STRESS_SEEDS (e.g. TAM_STRESS_SEEDS=3,4,5) to try others. A seed
// names one repeatable run, so a failure is reported with its seed.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::uint32_t> stress_seeds(std::initializer_list<std::uint32_t> defaults) {
    const char* list = std::getenv("TAM_STRESS_SEEDS");
    if (!list || !*list) return defaults;
    std::vector<std::uint32_t> seeds;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) seeds.push_back(std::uint32_t(std::stoul(item)));
    return seeds;
}
