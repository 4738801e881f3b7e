#include "plugin_test.h"

#include "plugin/control_port_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zarn {
namespace {

using Processor = ZarnVocoderProcessor;

struct Written {
    std::uint32_t port;
    float value;
};

// What a host's UI write function received.
struct HostSide {
    std::mutex lock;
    std::vector<Written> writes;

    static void write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size,
                      std::uint32_t protocol, const void* buffer) {
        auto* self = static_cast<HostSide*>(controller);
        ASSERT_EQ(size, sizeof(float));
        ASSERT_EQ(protocol, 0u);
        const std::lock_guard l(self->lock);
        self->writes.push_back({port, *static_cast<const float*>(buffer)});
    }
    std::vector<Written> taken() {
        const std::lock_guard l(lock);
        return std::exchange(writes, {});
    }
};

// Runs on the message thread, where the writer lives while the host shows the editor.
template <typename Fn> void onMessageThread(Fn&& fn) {
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* f) -> void* {
            (*static_cast<Fn*>(f))();
            return nullptr;
        },
        &fn);
}

void waitForTimer() {
    std::this_thread::sleep_for(std::chrono::milliseconds(4 * lv2::ControlPortWriter::kPollMs));
}

TEST(ControlPortWriter, TheEditorsMovesReachTheHostsControls) {
    const auto p = test::makeLv2Processor();
    HostSide host;
    std::unique_ptr<lv2::ControlPortWriter> writer;
    onMessageThread(
        [&] { writer = std::make_unique<lv2::ControlPortWriter>(*p, HostSide::write, &host); });
    waitForTimer();
    EXPECT_TRUE(host.taken().empty()) << "nothing moved, nothing written";

    // A knob moved in the editor, and a preset chosen there.
    onMessageThread([&] { test::set(*p, "knob4", 12.0f); });
    waitForTimer();
    auto w = host.taken();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].port, lv2ports::portOfParameter(Processor::pKnob1 + 3));
    EXPECT_EQ(w[0].value, 12.0f);

    onMessageThread([&] { p->setCurrentProgram(5); });
    waitForTimer();
    w = host.taken();
    EXPECT_GE(w.size(), 7u);
    for (const auto& x : w)
        EXPECT_EQ(x.value,
                  test::value(*p, Processor::parameterId(lv2ports::parameterOfPort(x.port))));

    // A value the host wrote itself (and told the UI of) is not written back.
    const std::uint32_t port = lv2ports::portOfParameter(Processor::pOutput);
    const float hostValue = -7.0f;
    onMessageThread([&] {
        writer->hostWrote(port, sizeof(float), 0, &hostValue);
        test::set(*p, "output", hostValue);
    });
    waitForTimer();
    EXPECT_TRUE(host.taken().empty());

    onMessageThread([&] { writer.reset(); });
}

} // namespace
} // namespace zarn
