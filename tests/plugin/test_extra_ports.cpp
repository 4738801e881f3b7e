#include "plugin_test.h"

#include "plugin/extra_ports.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace zarn {
namespace {

using Processor = ZarnVocoderProcessor;

// A host's control ports on a processor; the test calls the timer as the message thread would.
struct Ports {
    explicit Ports(Processor& p) : p(p) {
        for (std::uint32_t i = 0; i < extra.count; ++i) {
            values[i] = p.constructedValue(int(i));
            extra.connect(i, &values[i]);
        }
    }
    void block() {
        extra.apply(p);
        test::runBlock(p);
    }
    Processor& p;
    lv2::ExtraPorts extra;
    std::array<float, lv2::ExtraPorts::count> values{};
};

TEST(ExtraPorts, AMovedPortPlaysAtOnceAndThenSetsItsParameter) {
    const auto p = test::makeLv2Processor();
    Ports ports(*p);
    ports.block();
    ports.values[Processor::pKnob1 + 1] = 99.4f; // snapped to the parameter's grid
    ports.values[Processor::pInput] = 3.14159f;
    ports.block();
    EXPECT_EQ(ProcessorProbe::lastControls(*p).knobs[1], 99);
    EXPECT_EQ(test::value(*p, "knob2"), p->constructedValue(Processor::pKnob1 + 1)); // not yet
    p->timerCallback();
    EXPECT_EQ(test::value(*p, "knob2"), 99.0f);
    EXPECT_NEAR(test::value(*p, "input"), 3.1f, 1e-5f);
    ports.block();
    EXPECT_EQ(ProcessorProbe::lastControls(*p).knobs[1], 99);
}

// The port stays where the host left it; the editor, a preset and a restore move the
// parameter, and nothing moves it back. A port change that the editor overtook before the
// timer came is dropped.
TEST(ExtraPorts, APortLeftAloneNeverUndoesAnotherChange) {
    const auto p = test::makeLv2Processor();
    Ports ports(*p);
    ports.values[Processor::pKnob1] = 10.0f;
    ports.block();
    p->timerCallback();
    ASSERT_EQ(test::value(*p, "knob1"), 10.0f);

    test::set(*p, "knob1", 20.0f); // the editor
    for (int b = 0; b < 3; ++b) ports.block();
    p->timerCallback();
    EXPECT_EQ(test::value(*p, "knob1"), 20.0f);
    EXPECT_EQ(ProcessorProbe::lastControls(*p).knobs[0], 20);

    const auto saved = test::save(*p);
    p->setCurrentProgram(5);
    const float presetKnob = test::value(*p, "knob1");
    for (int b = 0; b < 3; ++b) ports.block();
    p->timerCallback();
    EXPECT_EQ(test::value(*p, "knob1"), presetKnob);

    p->setStateInformation(saved.getData(), int(saved.getSize()));
    for (int b = 0; b < 3; ++b) ports.block();
    p->timerCallback();
    EXPECT_EQ(test::value(*p, "knob1"), 20.0f);

    ports.values[Processor::pKnob1] = 30.0f; // the host, then the editor before the timer
    ports.block();
    EXPECT_EQ(ProcessorProbe::lastControls(*p).knobs[0], 30);
    test::set(*p, "knob1", 40.0f);
    ports.block();
    EXPECT_EQ(ProcessorProbe::lastControls(*p).knobs[0], 40);
    p->timerCallback();
    EXPECT_EQ(test::value(*p, "knob1"), 40.0f);
}

TEST(ExtraPorts, NonFiniteAndUnconnectedPortsChangeNothing) {
    const auto p = test::makeLv2Processor();
    Ports ports(*p);
    ports.extra.connect(Processor::pVoices, nullptr);
    ports.values[Processor::pVoices] = 9.0f; // not connected
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf}) {
        for (int i = 0; i < Processor::kParamCount; ++i)
            if (i != Processor::pVoices) ports.values[std::size_t(i)] = bad;
        ports.block();
        p->timerCallback();
    }
    for (int i = 0; i < Processor::kParamCount; ++i)
        EXPECT_EQ(test::value(*p, Processor::parameterId(i)), p->constructedValue(i))
            << Processor::parameterId(i);
    ports.extra.connect(42, &ports.values[0]); // beyond the ports: ignored
}

} // namespace
} // namespace zarn
