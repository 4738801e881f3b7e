// The ports the entry layer adds after the framework's own: one input control port per
// host parameter. connect_port hands a port here by its offset past the framework's last
// port; every run applies what the ports hold, on the audio thread, before the framework's
// run. A port counts as moved only when its value differs from the one it held at the
// last run (at the first run: from the parameter's value after construction, which the
// bundle declares as the port's default), so a port the host leaves alone never undoes
// what the editor, a preset or a restore set.
#pragma once

#include "plugin/control_ports.h"
#include "plugin/processor.h"

#include <array>
#include <cstdint>

namespace zarn::lv2 {

struct ExtraPorts {
    static constexpr std::uint32_t count = lv2ports::kControlPortCount;

    void connect(std::uint32_t offset, void* data) {
        if (offset < count) ports[offset] = static_cast<const float*>(data);
    }

    // The processor is the one the plug-in's factory makes.
    void apply(juce::AudioProcessor& processor) {
        auto& p = static_cast<ZarnVocoderProcessor&>(processor);
        if (!started) {
            for (std::uint32_t i = 0; i < count; ++i) last[i] = p.constructedValue(int(i));
            started = true;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            if (ports[i] == nullptr) continue;
            const float v = *ports[i];
            if (v == last[i]) continue;
            last[i] = v;
            p.setFromHostPort(int(i), v);
        }
    }

  private:
    std::array<const float*, count> ports{};
    std::array<float, count> last{};
    bool started = false;
};

} // namespace zarn::lv2
