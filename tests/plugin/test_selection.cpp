/*
 * Checks how a program selection travels from the message side to the audio side. A selection
 * makes a sequence counter odd, pushes the preset's values into the parameters, publishes a token
 * and makes the counter even again. A block that finds the counter even takes over the token and
 * reads the parameters; one that finds it odd goes on with its previous controls. The probe reads
 * the counter, the tokens and the last controls, which show who has seen what.
 */
#include "plugin_test.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace zarn {
namespace {

using Probe = ProcessorProbe;
using Processor = ZarnVocoderProcessor;

TEST(Selection, ConstructionPushesPresetZerosKnobsButNotItsVoices) {
    Processor p;
    const Preset& first = *p.presets.at(0);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(test::value(p, Processor::knobIds[std::size_t(k)]), float(first.knobs[k].value));
    EXPECT_EQ(test::value(p, "morph"), float(first.morph.value));
    EXPECT_EQ(test::value(p, "voices"), 4.0f);
    EXPECT_EQ(test::value(p, "hardware"), 1.0f);
    EXPECT_EQ(test::value(p, "masterVolume"), 127.0f);
    EXPECT_EQ(p.getCurrentProgram(), 0);

    // The audio side starts on preset 0's token, so the first block resets nothing.
    const auto token = Probe::token(p);
    // The low 32 bits of a token hold the program index plus one, so index 0 gives 1; the high 32
    // bits are the engine's seed.
    EXPECT_EQ(token & 0xFFFFFFFFu, 1u);
    EXPECT_EQ(Probe::appliedToken(p), token);
    EXPECT_EQ(Probe::engineSeed(p), std::uint32_t(token >> 32));
    // One finished selection adds two to the counter: odd while it writes, even at rest.
    EXPECT_EQ(Probe::seq(p), 2);
    p.prepareToPlay(48000.0, 64);
    test::runBlock(p);
    EXPECT_EQ(Probe::appliedToken(p), token);
    Controls expected = presetControls(first);
    // Two controls do not follow the preset here: the voices keep the parameter's default of 4,
    // and the sidechain carrier stays off as that bus is disabled.
    expected.voices = 4;
    expected.sidechainCarrier = false;
    EXPECT_EQ(Probe::lastControls(p), expected);
}

TEST(Selection, AnInvalidIndexChangesNothing) {
    const auto p = test::makeLv2Processor();
    for (int index : {-1, p->getNumPrograms(), INT_MIN, INT_MAX}) {
        const auto token = Probe::token(*p);
        const int seq = Probe::seq(*p);
        // Moved away from the preset's value first, so that a push of preset 0 by a rejected index
        // would show.
        test::set(*p, "knob1", 99.0f);
        p->setCurrentProgram(index);
        EXPECT_EQ(Probe::token(*p), token) << index;
        EXPECT_EQ(Probe::seq(*p), seq) << index;
        EXPECT_EQ(p->getCurrentProgram(), 0) << index;
        EXPECT_EQ(test::value(*p, "knob1"), 99.0f) << index;
    }
}

TEST(Selection, EverySelectionPublishesANewTokenThatTheNextBlockTakesOver) {
    const auto p = test::makeLv2Processor();
    const int last = p->getNumPrograms() - 1;
    std::set<std::uint64_t> tokens{Probe::token(*p)};
    // Each index comes twice in a row, because selecting the current program again must also
    // publish a fresh token and restore its knobs.
    for (int index : {last, last, 0, 0}) {
        const int seq = Probe::seq(*p);
        test::set(*p, "voices", 7.0f);
        test::set(*p, "knob3", 1.0f);
        p->setCurrentProgram(index);
        EXPECT_EQ(Probe::seq(*p), seq + 2);
        EXPECT_EQ(p->getCurrentProgram(), index);
        const auto token = Probe::token(*p);
        EXPECT_TRUE(tokens.insert(token).second) << "a token was published twice";
        EXPECT_EQ(token & 0xFFFFFFFFu, std::uint64_t(index + 1));

        const Controls pushed = presetControls(*p->presets[std::size_t(index)]);
        EXPECT_EQ(test::value(*p, "knob3"), float(pushed.knobs[2]));
        EXPECT_EQ(test::value(*p, "morph"), float(pushed.morph));
        EXPECT_EQ(test::value(*p, "voices"), 7.0f); // the voice count is the user's

        test::runBlock(*p);
        EXPECT_EQ(Probe::appliedToken(*p), token);
        EXPECT_EQ(Probe::appliedPreset(*p), index);
        EXPECT_EQ(Probe::engineSeed(*p), std::uint32_t(token >> 32));
        Controls expected = pushed;
        expected.voices = 7;
        expected.sidechainCarrier = false;
        EXPECT_EQ(Probe::lastControls(*p), expected);
    }
}

// A listener that runs an audio block while the selection is still pushing parameters:
// the block sees the odd counter, keeps its controls and does not take the token over.
TEST(Selection, ABlockDuringTheOddPhaseKeepsItsControls) {
    const auto p = test::makeLv2Processor();
    test::set(*p, "knob1", 100.0f);
    test::set(*p, "knob2", 101.0f);
    test::runBlock(*p);
    const Controls before = Probe::lastControls(*p);
    ASSERT_EQ(before.knobs[0], 100);
    const auto oldToken = Probe::token(*p);

    // The tree calls this synchronously from within setCurrentProgram, so the block runs on the
    // same thread in the middle of the push. The results are stored and checked after the
    // selection has ended.
    struct Listener : juce::AudioProcessorValueTreeState::Listener {
        Processor& p;
        int calls = 0;
        int seq = 0;
        std::uint64_t applied = 0;
        Controls controls;
        explicit Listener(Processor& p) : p(p) {}
        void parameterChanged(const juce::String&, float) override {
            ++calls;
            seq = Probe::seq(p);
            test::runBlock(p);
            applied = Probe::appliedToken(p);
            controls = Probe::lastControls(p);
        }
    } listener(*p);
    p->apvts.addParameterListener("knob1", &listener);
    p->setCurrentProgram(0);
    // The listener is a local and goes before the processor does, so the tree must not keep a
    // pointer to it.
    p->apvts.removeParameterListener("knob1", &listener);

    ASSERT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.seq % 2, 1);
    EXPECT_EQ(listener.applied, oldToken);
    EXPECT_EQ(listener.controls, before); // knob1 already moved, but not in that block

    // The counter is even again, so this block catches up on the token and on both knobs at once.
    test::runBlock(*p);
    EXPECT_EQ(Probe::appliedToken(*p), Probe::token(*p));
    EXPECT_EQ(Probe::lastControls(*p).knobs[0], p->presets[0]->knobs[0].value);
    EXPECT_EQ(Probe::lastControls(*p).knobs[1], p->presets[0]->knobs[1].value);
}

TEST(Selection, AConsistentBlockTurnsMovedValuesIntoControls) {
    const auto p = test::makeLv2Processor();
    const auto token = Probe::appliedToken(*p);
    // Raw plain values as a host could leave them: halves go to the even neighbour, then
    // the ranges clamp.
    struct Case {
        const char* id;
        float plain;
        int knob4, voices;
    };
    const Case cases[] = {
        {"knob4", 3.5f, 4, 4},    {"knob4", 2.5f, 2, 4},  {"knob4", 200.0f, 127, 4},
        {"knob4", -5.0f, 0, 4},   {"voices", 0.0f, 0, 1}, {"voices", 40.0f, 0, 32},
        {"voices", 12.5f, 0, 12},
    };
    // Writing the raw values bypasses the parameters' own snapping, so the block itself has to
    // round and clamp: 2.5 gives 2, 3.5 gives 4 and 12.5 gives 12. Both values are reset before
    // each case, so the column that is not under test shows its resting value.
    for (const auto& c : cases) {
        *p->apvts.getRawParameterValue("knob4") = 0.0f;
        *p->apvts.getRawParameterValue("voices") = 4.0f;
        *p->apvts.getRawParameterValue(c.id) = c.plain;
        test::runBlock(*p);
        EXPECT_EQ(Probe::lastControls(*p).knobs[3], c.knob4) << c.id << " " << c.plain;
        EXPECT_EQ(Probe::lastControls(*p).voices, c.voices) << c.id << " " << c.plain;
    }
    // Moving parameters is not a selection, so the token applied at construction is still in
    // force.
    EXPECT_EQ(Probe::appliedToken(*p), token);
}

} // namespace
} // namespace zarn
