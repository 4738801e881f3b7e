// A factory preset read from the source tree's documents, for the benchmarks that play
// what a user would.
#pragma once

#include "patch/preset.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace zarn::bench {

inline Preset shippedPreset(const std::string& id) {
    std::ifstream file(std::string(ZARN_PRESET_DIR) + "/" + id + ".json");
    std::stringstream text;
    text << file.rdbuf();
    Preset preset;
    std::string err;
    if (!parsePreset(text.str(), preset, err)) throw std::runtime_error(id + ": " + err);
    return preset;
}

} // namespace zarn::bench
