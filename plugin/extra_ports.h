// The ports the entry layer adds after the framework's own. connect_port hands a port here
// by its offset past the framework's last port; every run applies what the ports hold, on
// the audio thread, before the framework's run. None are declared yet.
#pragma once

#include <cstdint>

namespace juce {
class AudioProcessor;
}

namespace zarn::lv2 {

struct ExtraPorts {
    static constexpr std::uint32_t count = 0;

    void connect(std::uint32_t /*offset*/, void* /*data*/) {}
    void apply(juce::AudioProcessor& /*processor*/) {}
};

} // namespace zarn::lv2
