#include "editor_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zarn::test {
namespace {

// Editors come and go while the processor lives on; each shows the current preset at once,
// before its first timer tick. The sanitizer build runs this and fails on any JUCE
// assertion or leak report.
TEST(EditorLifecycle, TwentyEditorsComeAndGoWithTheirTimersRunning) {
    std::unique_ptr<ZarnVocoderProcessor> processor;
    onMessageThread([&] { processor = makeProcessor(juce::AudioProcessor::wrapperType_LV2); });
    for (int cycle = 0; cycle < 20; ++cycle) {
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        onMessageThread([&] {
            processor->setCurrentProgram(cycle % 21);
            editor.reset(processor->createEditorIfNeeded());
            auto* ours = dynamic_cast<ZarnVocoderEditor*>(editor.get());
            ASSERT_NE(ours, nullptr);
            auto& panel = ours->getPanel();
            EXPECT_TRUE(panel.presetDisplay.firstLine.startsWith(
                (cycle < 9 ? "0" : "") + juce::String(cycle % 21 + 1) + "  "))
                << panel.presetDisplay.firstLine;
            if (cycle % 3 == 1) panel.diagButton.onClick();
            if (cycle % 3 == 2) panel.aboutButton.onClick();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(40)); // a tick or so
        onMessageThread([&] {
            processor->editorBeingDeleted(editor.get()); // as the plug-in client does
            editor.reset();
        });
    }
    onMessageThread([&] { processor.reset(); });
}

} // namespace
} // namespace zarn::test
