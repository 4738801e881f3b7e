// The whole saved-state path from one input: the entry layer's check of the stored string,
// the framework's decoding, the processor's screen and restore, one block rendered with a
// note, then the processor's own save must survive its restore unchanged. A string the
// entry layer refuses must leave the save as it was.
//
// The first byte picks what the rest is: even, the string a host stores; odd, the state
// text inside it, wrapped and encoded as the processor and the framework write it.
#include "plugin/stored_state.h"
#include "tests/plugin/plugin_test.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Fixture {
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<zarn::ZarnVocoderProcessor> processor = zarn::test::makeLv2Processor();
};

std::string storedForm(const std::string& text) {
    juce::MemoryBlock block;
    const std::uint32_t header[2] = {juce::ByteOrder::swapIfBigEndian(0x21324356u),
                                     juce::ByteOrder::swapIfBigEndian(std::uint32_t(text.size()))};
    block.append(header, sizeof header);
    block.append(text.data(), text.size());
    block.append("", 1);
    return block.toBase64Encoding().toStdString();
}

// As the framework's client restores a stored string.
void restoreStored(zarn::ZarnVocoderProcessor& p, const std::string& stored) {
    const juce::String text(stored.data(), stored.size());
    juce::MemoryBlock block;
    block.fromBase64Encoding(text);
    p.setStateInformation(block.getData(), int(block.getSize()));
}

void render(zarn::ZarnVocoderProcessor& p) {
    juce::AudioBuffer<float> buffer(2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 57, std::uint8_t(100)), 3);
    p.processBlock(buffer, midi);
}

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "state fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture; // for the whole run, gone at exit as JUCE's leak checks expect
    auto& p = *fixture.processor;
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string stored = (data[0] & 1) != 0 ? storedForm(rest) : rest;

    const juce::MemoryBlock before = zarn::test::save(p);
    if (zarn::storedStateFault(stored) == nullptr)
        restoreStored(p, stored);
    else
        require(zarn::test::save(p) == before, "a refused string changed the state");
    render(p);

    const juce::MemoryBlock saved = zarn::test::save(p);
    p.setStateInformation(saved.getData(), int(saved.getSize()));
    require(zarn::test::save(p) == saved, "restore(save()) differs from save()");
    return 0;
}
