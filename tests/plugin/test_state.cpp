/*
 * Checks saving and restoring the processor's state, a binary wrapper around one line of XML. The
 * helpers build such blocks by hand, so that old versions, odd values and damaged input can be fed
 * to setStateInformation, while the round trips use blocks the processor wrote itself. A restore
 * sets the parameters, the program and the editor scale under the same counter that a selection
 * uses, and input it refuses must leave all of them as they were. Most tests use a fresh processor
 * per case to keep cases independent.
 */
#include "plugin_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zarn {
namespace {

using Probe = ProcessorProbe;
using Processor = ZarnVocoderProcessor;

constexpr std::uint32_t kMagic = 0x21324356;

// The wrapper around an XML text: magic, length, the text and a zero byte.
juce::MemoryBlock wrap(const std::string& xml, std::uint32_t magic = kMagic) {
    juce::MemoryBlock block;
    // Both header words are stored little-endian whatever the machine. The length counts the text
    // alone, without the zero byte that the last append takes from the empty literal.
    const std::uint32_t header[2] = {juce::ByteOrder::swapIfBigEndian(magic),
                                     juce::ByteOrder::swapIfBigEndian(std::uint32_t(xml.size()))};
    block.append(header, sizeof header);
    block.append(xml.data(), xml.size());
    block.append("", 1);
    return block;
}

std::string text(const juce::MemoryBlock& block) {
    EXPECT_GT(block.getSize(), 9u);
    // Strips the 8 header bytes and the closing zero, 9 bytes in all.
    return std::string(static_cast<const char*>(block.getData()) + 8, block.getSize() - 9);
}

void restore(Processor& p, const juce::MemoryBlock& block) {
    p.setStateInformation(block.getData(), int(block.getSize()));
}

void restore(Processor& p, const std::string& xml) {
    restore(p, wrap(xml));
}

// A state in the processor's own layout, with PARAM children for the given values.
std::string stateXml(const std::string& rootAttributes, const std::string& children,
                     const char* root = "ZarnVocoder") {
    // Attributes and children go in as raw XML without escaping, so a caller has to pass
    // well-formed text; the refusal test uses this to put an entity reference into a value.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <") + root + " " +
           rootAttributes + ">" + children + "</" + root + ">";
}

std::string param(const char* id, const std::string& value) {
    return std::string("<PARAM id=\"") + id + "\" value=\"" + value + "\"/>";
}

// An id the bank does not hold gives -1. Selecting -1 changes nothing, and it equals no current
// program, so a renamed preset fails the comparisons that follow.
int indexOf(Processor& p, const char* id) {
    for (std::size_t i = 0; i < p.presets.size(); ++i)
        if (p.presets[i]->id == id) return int(i);
    return -1;
}

TEST(SavedState, WritesTheParameterTreeWithVersionPresetAndScale) {
    const auto p = test::makeLv2Processor();
    p->setCurrentProgram(indexOf(*p, "squares"));
    // The scales 1.25 here and 1.5 in the round trip are exact in binary, so they can be compared
    // for equality after passing through text.
    p->editorScale = 1.25f;
    const auto block = test::save(*p);
    std::uint32_t header[2];
    std::memcpy(header, block.getData(), sizeof header);
    EXPECT_EQ(juce::ByteOrder::swapIfBigEndian(header[0]), kMagic);
    EXPECT_EQ(juce::ByteOrder::swapIfBigEndian(header[1]), block.getSize() - 9);
    EXPECT_EQ(static_cast<const char*>(block.getData())[block.getSize() - 1], '\0');

    const auto xml = text(block);
    EXPECT_EQ(xml.find('\n'), std::string::npos);
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ZarnVocoder ", 0), 0u) << xml;
    const auto root = juce::parseXML(xml);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getIntAttribute("stateVersion"), 2);
    EXPECT_EQ(root->getStringAttribute("preset"), "squares");
    EXPECT_EQ(root->getDoubleAttribute("editorScale"), 1.25);
    // One child for each parameter; the loop then finds them by id, so their order in the file
    // does not matter.
    EXPECT_EQ(root->getNumChildElements(), 15);
    for (int i = 0; i < Processor::kParamCount; ++i) {
        const auto* child = root->getChildByAttribute("id", Processor::parameterId(i));
        ASSERT_NE(child, nullptr) << Processor::parameterId(i);
        EXPECT_EQ(child->getTagName(), "PARAM");
        EXPECT_EQ(float(child->getDoubleAttribute("value")),
                  test::value(*p, Processor::parameterId(i)));
    }
}

TEST(SavedState, RoundTripsIntoAFreshInstance) {
    const auto first = test::makeLv2Processor();
    first->setCurrentProgram(indexOf(*first, "vocoder-2"));
    // In parameter order: seven knobs, morph, input, voices, output, the three switches and the
    // master volume. Each differs from the parameter's default, so a value that was not restored
    // shows up.
    const float values[] = {1, 2, 3, 4, 5, 6, 7, 99, -3.5f, 17, 12.3f, 0, 0, 0, 55};
    for (int i = 0; i < Processor::kParamCount; ++i)
        test::set(*first, Processor::parameterId(i), values[i]);
    first->editorScale = 1.5f;
    const auto saved = test::save(*first);

    const auto second = test::makeLv2Processor();
    const int seq = Probe::seq(*second);
    restore(*second, saved);
    for (int i = 0; i < Processor::kParamCount; ++i)
        EXPECT_FLOAT_EQ(test::value(*second, Processor::parameterId(i)), values[i])
            << Processor::parameterId(i); // the stored knobs, not the preset's
    EXPECT_EQ(second->getCurrentProgram(), indexOf(*second, "vocoder-2"));
    EXPECT_EQ(second->editorScale.load(), 1.5f);
    // The whole restore counts as one selection, so an audio block sees either the old state or
    // the complete new one.
    EXPECT_EQ(Probe::seq(*second), seq + 2);
    // Saving the restored state gives the same text, so neither direction loses or alters
    // anything.
    EXPECT_EQ(text(test::save(*second)), text(saved));

    // The next block takes the restored selection over with the restored knobs.
    test::runBlock(*second);
    EXPECT_EQ(Probe::appliedPreset(*second), indexOf(*second, "vocoder-2"));
    EXPECT_EQ(Probe::lastControls(*second).knobs[6], 7);
}

TEST(SavedState, AcceptsTheRootInAnyCaseAndSavesItCanonically) {
    const auto p = test::makeLv2Processor();
    restore(*p,
            stateXml(R"(stateVersion="2" preset="squares")", param("knob2", "21"), "zarnvocoder"));
    EXPECT_EQ(test::value(*p, "knob2"), 21.0f);
    EXPECT_EQ(p->getCurrentProgram(), indexOf(*p, "squares"));
    // The root's spelling from the file must not survive in the tree, or later saves would carry
    // it on.
    EXPECT_EQ(text(test::save(*p)).find("<zarnvocoder"), std::string::npos);
    EXPECT_EQ(juce::parseXML(text(test::save(*p)))->getTagName(), "ZarnVocoder");
}

TEST(SavedState, ConvertsTheTrimsOfTheFirstVersion) {
    // Before version 2, and with no version given, the stored output did not include the preset's
    // trim, which the restore now subtracts: 10 - 5.6 gives 4.4. A missing output counts as 24,
    // hence 24 - 5.6 = 18.4. The result is clamped afterwards, so -10 - 17.1 = -27.1 ends at -24.
    // Version 2 values are taken as they are. The input 3.14159 also snaps to the 0.1 grid as 3.1.
    struct Case {
        const char* name;
        const char* attributes; // preset and version
        std::string children;
        float input, output;
    };
    // wp-vocoder plays with an output trim of 5.6 dB, squares with 17.1 dB; both with an
    // input trim of 0.
    const Case cases[] = {
        {"version 1", R"(stateVersion="1" preset="wp-vocoder")",
         param("input", "3.14159") + param("output", "10"), 3.1f, 4.4f},
        {"no version", R"(preset="wp-vocoder")", param("input", "-30") + param("output", "0"),
         -24.0f, -5.6f},
        {"no output child", R"(stateVersion="1" preset="wp-vocoder")", param("input", "1"), 1.0f,
         18.4f},
        {"clamped below", R"(stateVersion="1" preset="squares")", param("output", "-10"), 0.0f,
         -24.0f},
        {"version 2", R"(stateVersion="2" preset="squares")",
         param("input", "3.3") + param("output", "-10"), 3.3f, -10.0f},
        {"duplicates: the first counts", R"(stateVersion="1" preset="wp-vocoder")",
         param("input", "2") + param("input", "9") + param("output", "6") + param("output", "-9"),
         2.0f, 0.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = test::makeLv2Processor();
        restore(*p, stateXml(c.attributes, c.children));
        EXPECT_NEAR(test::value(*p, "input"), c.input, 1e-5);
        EXPECT_NEAR(test::value(*p, "output"), c.output, 1e-5);
    }
}

TEST(SavedState, RestoresTheEditorScaleWithinItsRange) {
    const std::pair<const char*, float> cases[] = {
        {R"(editorScale="5")", 2.0f},   {R"(editorScale="0.1")", 0.75f},
        {R"(editorScale="1.3")", 1.3f}, {"", 1.0f},
        {R"(editorScale="nan")", 1.0f}, {R"(editorScale="1e999")", 2.0f},
    };
    for (const auto& [attribute, scale] : cases) {
        const auto p = test::makeLv2Processor();
        // Starts away from 1.0 to show that a missing or "nan" scale resets it and does not keep
        // the current one. The text 1e999 overflows to infinity and clamps to the upper end, 2.0.
        p->editorScale = 1.7f;
        restore(*p, stateXml(std::string("stateVersion=\"2\" ") + attribute, ""));
        EXPECT_EQ(p->editorScale.load(), scale) << attribute;
    }
}

TEST(SavedState, SelectsThePresetByItsId) {
    const auto p = test::makeLv2Processor();
    const int squares = indexOf(*p, "squares");
    p->setCurrentProgram(squares);

    // No "preset": the program stays, the stored knob counts, the token stays.
    const auto token = Probe::token(*p);
    restore(*p, stateXml(R"(stateVersion="2")", param("knob1", "11")));
    EXPECT_EQ(p->getCurrentProgram(), squares);
    // An unchanged token means that the next block finds no new selection to take over, only a
    // moved knob.
    EXPECT_EQ(Probe::token(*p), token);
    EXPECT_EQ(test::value(*p, "knob1"), 11.0f);

    // An id the bank does not hold: preset 0, with its own knob values over the stored.
    restore(*p, stateXml(R"(stateVersion="2" preset="no-such-sound")", param("knob1", "12")));
    EXPECT_EQ(p->getCurrentProgram(), 0);
    // Falling back to preset 0 is a real selection, so it publishes a token and pushes the
    // preset's knobs, and the stored 12 is lost.
    EXPECT_NE(Probe::token(*p), token);
    EXPECT_EQ(test::value(*p, "knob1"), float(p->presets[0]->knobs[0].value));
}

TEST(SavedState, KeepsParametersTheStateDoesNotHold) {
    const auto p = test::makeLv2Processor();
    test::set(*p, "knob5", 33.0f);
    test::set(*p, "masterVolume", 40.0f);
    // The three children cover a normal value, an id that no parameter has and a PARAM without a
    // value. The last two are skipped without spoiling the first.
    restore(*p, stateXml(R"(stateVersion="2")",
                         param("knob1", "10") + param("bogus", "5") + "<PARAM id=\"knob2\"/>"));
    EXPECT_EQ(test::value(*p, "knob1"), 10.0f);
    EXPECT_EQ(test::value(*p, "knob5"), 33.0f);
    EXPECT_EQ(test::value(*p, "masterVolume"), 40.0f);

    // A value of "nan" is kept out of the parameters the same way.
    restore(*p, stateXml(R"(stateVersion="1" preset="wp-vocoder")",
                         param("knob5", "nan") + param("output", "NaN")));
    EXPECT_EQ(test::value(*p, "knob5"), 33.0f);
    // A "NaN" output takes the path of a missing one in a version 1 state: 24 less the preset's
    // trim of 5.6, which is 18.4. It does not keep the current value as knob5 does.
    EXPECT_NEAR(test::value(*p, "output"), 24.0f - 5.6f, 1e-5); // as if absent

    // The next save holds them, so a fresh instance gets them back.
    const auto saved = test::save(*p);
    const auto fresh = test::makeLv2Processor();
    restore(*fresh, saved);
    EXPECT_EQ(test::value(*fresh, "knob5"), 33.0f);
    EXPECT_EQ(test::value(*fresh, "masterVolume"), 40.0f);
    EXPECT_EQ(test::value(*fresh, "knob1"), 10.0f);
}

TEST(SavedState, RefusesWhatItCannotReadWithoutAnyChange) {
    const std::string good = stateXml(R"(stateVersion="2" preset="squares" editorScale="2")",
                                      param("knob1", "1") + param("input", "5"));
    // Overwrites just the length field at bytes 4 to 7 and leaves the text intact, so the length
    // alone is the ground for refusal.
    auto withLength = [&](std::int32_t length) {
        auto block = wrap(good);
        const auto le = juce::ByteOrder::swapIfBigEndian(std::uint32_t(length));
        std::memcpy(static_cast<char*>(block.getData()) + 4, &le, 4);
        return block;
    };
    // These elements are never closed; what counts is that such nesting is turned down before any
    // state is touched.
    std::string deep = "<?xml version=\"1.0\"?><ZarnVocoder>";
    for (int i = 0; i < 50000; ++i) deep += "<a>";
    // The root and eight nested elements make nine levels, one more than is accepted. The knob
    // value after them would be applied if the depth were not checked.
    std::string nine = "<ZarnVocoder stateVersion=\"2\" editorScale=\"2\">";
    for (int i = 0; i < 8; ++i) nine += "<a>";
    for (int i = 0; i < 8; ++i) nine += "</a>";
    nine += param("knob1", "1") + "</ZarnVocoder>";
    // The attribute alone is 262144 characters, exactly 256 KiB, so the markup around it takes the
    // document over the limit.
    const std::string big = stateXml(R"(stateVersion="2" note=")" + std::string(262144, 'x') + "\"",
                                     param("knob1", "1"));

    struct Case {
        const char* name;
        juce::MemoryBlock block;
    };
    // Most rows carry a knob1 value in otherwise plausible XML, so that a check which is passed
    // over shows up as a changed parameter. A DOCTYPE is refused even when it declares no entity.
    const Case cases[] = {
        {"8 bytes", juce::MemoryBlock(wrap(good).getData(), 8)},
        {"wrong magic", wrap(good, 0x21324357)},
        {"zero length", withLength(0)},
        {"negative length", withLength(-5)},
        {"foreign root", wrap(stateXml(R"(stateVersion="2")", param("knob1", "1"), "Other"))},
        {"malformed", wrap("<ZarnVocoder stateVersion=\"2\"><PARAM id=\"knob1\" value=\"1\">")},
        {"no element", wrap("just text")},
        {"doctype",
         wrap("<!DOCTYPE ZarnVocoder><ZarnVocoder>" + param("knob1", "1") + "</ZarnVocoder>")},
        {"entity", wrap("<!DOCTYPE z [<!ENTITY e \"1\">]><ZarnVocoder>" + param("knob1", "&e;") +
                        "</ZarnVocoder>")},
        {"50000 deep", wrap(deep)},
        {"nine deep", wrap(nine)},
        {"over 256 KiB", wrap(big)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = test::makeLv2Processor();
        // Program, knob and scale are all set to values that the refused documents do not hold, so
        // even a partial restore or a reset to defaults would be noticed.
        p->setCurrentProgram(2);
        test::set(*p, "knob1", 77.0f);
        p->editorScale = 1.1f;
        const auto before = test::save(*p);
        const int seq = Probe::seq(*p);
        restore(*p, c.block);
        EXPECT_EQ(Probe::seq(*p), seq); // the selection lock was never taken
        EXPECT_EQ(p->getCurrentProgram(), 2);
        EXPECT_EQ(p->editorScale.load(), 1.1f);
        // Comparing the complete saved blocks also covers the parameters that are not checked one
        // by one.
        EXPECT_TRUE(test::save(*p) == before);
    }

    // The same document within the limits is read.
    const auto p = test::makeLv2Processor();
    // Taking out one opening and one closing tag leaves eight levels, the deepest that is read.
    std::string eight = nine;
    eight.erase(eight.find("<a>"), 3);
    eight.erase(eight.find("</a>"), 4);
    restore(*p, eight);
    EXPECT_EQ(test::value(*p, "knob1"), 1.0f);
    // The unaltered document restores, which shows that the refusals above came from the damaged
    // wrapper and not from its content.
    restore(*p, good);
    EXPECT_EQ(p->getCurrentProgram(), indexOf(*p, "squares"));
    EXPECT_EQ(test::value(*p, "input"), 5.0f);
}

} // namespace
} // namespace zarn
