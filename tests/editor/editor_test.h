// Shared by the editor tests: running code on the message thread, and a processor with its
// editor made and destroyed there.
#pragma once

#include "plugin/processor.h"
#include "ui/editor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace zarn::test {

// Runs f on the message thread and returns once it ran.
inline void onMessageThread(const std::function<void()>& f) {
    juce::WaitableEvent done;
    juce::MessageManager::callAsync([&] {
        f();
        done.signal();
    });
    done.wait();
}

// A processor made as the given plug-in client would make it.
inline std::unique_ptr<ZarnVocoderProcessor>
makeProcessor(juce::AudioProcessor::WrapperType wrapper) {
    const auto old = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = wrapper;
    juce::AudioProcessor::setTypeOfNextNewPlugin(wrapper);
    auto p = std::make_unique<ZarnVocoderProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = old;
    return p;
}

// A processor and an editor on it. The panel's timer is stopped, so that the tests run its
// ticks themselves.
class Editor {
  public:
    explicit Editor(float storedScale = 1.0f, juce::AudioProcessor::WrapperType wrapper =
                                                  juce::AudioProcessor::wrapperType_Undefined) {
        onMessageThread([&] {
            processor = makeProcessor(wrapper);
            processor->editorScale = storedScale;
            editor = std::make_unique<ZarnVocoderEditor>(*processor);
            editor->getPanel().stopTimer();
        });
    }

    ~Editor() {
        onMessageThread([&] {
            editor.reset();
            processor.reset();
        });
    }

    ZarnVocoderEditor::Panel& panel() { return editor->getPanel(); }

    std::unique_ptr<ZarnVocoderProcessor> processor;
    std::unique_ptr<ZarnVocoderEditor> editor;
};

// A parameter's plain value, and setting one as a host would.
inline float value(ZarnVocoderProcessor& p, const char* id) {
    return p.apvts.getRawParameterValue(id)->load();
}
inline void set(ZarnVocoderProcessor& p, const char* id, float plain) {
    auto* param = p.apvts.getParameter(id);
    param->setValueNotifyingHost(param->convertTo0to1(plain));
}

// A mouse event on `c` at `position`, pressed at `down`.
inline juce::MouseEvent mouseEvent(juce::Component& c, juce::Point<float> position,
                                   juce::Point<float> down, int clicks = 1) {
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &c, &c, now, down, now, clicks, position != down);
}

} // namespace zarn::test
