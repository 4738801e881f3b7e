// The plug-in's LV2 input control ports: one per host parameter, in parameter order,
// after the ports that the framework's client declares (two audio inputs, two audio
// outputs, the two message ports, latency, free-wheeling and enabled).
#pragma once

#include "plugin/processor.h"

#include <cstdint>

namespace zarn::lv2ports {

constexpr std::uint32_t kFirstControlPort = 9;
constexpr std::uint32_t kControlPortCount = ZarnVocoderProcessor::kParamCount;

// The parameter index that a port index stands for, or -1.
constexpr int parameterOfPort(std::uint32_t port) {
    return port >= kFirstControlPort && port < kFirstControlPort + kControlPortCount
               ? int(port - kFirstControlPort)
               : -1;
}

constexpr std::uint32_t portOfParameter(int parameter) {
    return kFirstControlPort + std::uint32_t(parameter);
}

} // namespace zarn::lv2ports
