// How the LV2 entry layer learns which processor the framework made for an instance: the
// layer points this at a slot of its own around the framework's instantiate, on the
// instantiating thread, and the plug-in's factory function announces what it made.
#pragma once

namespace juce {
class AudioProcessor;
}

namespace zarn::lv2 {

inline thread_local juce::AudioProcessor** madeProcessor = nullptr;

inline void announceProcessor(juce::AudioProcessor* processor) {
    if (madeProcessor != nullptr) *madeProcessor = processor;
}

} // namespace zarn::lv2
