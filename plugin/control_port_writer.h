// The editor's side of the control ports: while the host shows the editor, a parameter
// that the editor (or anything else in the plug-in) moves is written to its control port
// through the UI's write function, so that the host's own control follows. Runs on the
// message thread, which the host's UI idle calls drive while the editor exists.
#pragma once

#include "plugin/control_ports.h"
#include "plugin/processor.h"

#include <juce_events/juce_events.h>
#include <lv2/ui/ui.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace zarn::lv2 {

class ControlPortWriter : private juce::Timer {
  public:
    static constexpr int kPollMs = 30;

    ControlPortWriter(ZarnVocoderProcessor& processor, LV2UI_Write_Function write,
                      LV2UI_Controller controller)
        : write(write), controller(controller) {
        for (std::uint32_t i = 0; i < lv2ports::kControlPortCount; ++i) {
            values[i] =
                processor.apvts.getRawParameterValue(ZarnVocoderProcessor::parameterId(int(i)));
            seen[i] = values[i]->load();
            hostHolds[i] = seen[i];
        }
        startTimer(kPollMs);
    }

    ~ControlPortWriter() override { stopTimer(); }

    // What the host says a port holds (its port_event), so that it is not written back.
    void hostWrote(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                   const void* buffer) {
        const int i = lv2ports::parameterOfPort(port);
        if (i < 0 || format != 0 || size != sizeof(float) || buffer == nullptr) return;
        hostHolds[std::size_t(i)] = *static_cast<const float*>(buffer);
    }

  private:
    void timerCallback() override {
        for (std::uint32_t i = 0; i < lv2ports::kControlPortCount; ++i) {
            float v = values[i]->load();
            // Only a parameter that moved since the last look: a port value the host has
            // just written may not have reached its parameter yet.
            if (v == seen[i] || !std::isfinite(v)) continue;
            seen[i] = v;
            if (v == hostHolds[i]) continue;
            hostHolds[i] = v;
            write(controller, lv2ports::portOfParameter(int(i)), sizeof(float), 0, &v);
        }
    }

    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    std::array<std::atomic<float>*, lv2ports::kControlPortCount> values{};
    std::array<float, lv2ports::kControlPortCount> seen{};
    std::array<float, lv2ports::kControlPortCount> hostHolds{};
};

} // namespace zarn::lv2
