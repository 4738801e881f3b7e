/*
 * Exercises the processor block by block: gain ramps, trims, morph over MIDI, event timing,
 * bypass, metering, latency and heap use. The block tests push a repeatable voice signal and MIDI
 * events through the processor, then check exact samples, peaks or the values it publishes in
 * atomics. Where two runs are compared sample for sample, prepareToPlay comes before each, because
 * it restarts the engine and settles the trim ramps at their targets. The allocation test relies
 * on the global operator new being replaced here, which counts only while the calling thread has
 * its flag set.
 */
#include "plugin_test.h"

#include "plugin/extra_ports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

// Counts heap allocations made on a thread while it asks for them to be counted (not
// under ThreadSanitizer, which keeps the allocator to itself).
#if !defined(__SANITIZE_THREAD__)
namespace {
// Thread-local, so allocations by a timer or the message thread during a measured block are not
// charged to the audio path.
thread_local bool countAllocations = false;
// Atomic because the flag exists once per thread while this total is shared by them all.
std::atomic<int> allocations{0};

// Shared by the throwing forms of new. malloc(0) may return null, which would look like a failure
// here, so a request for 0 bytes becomes 1. The count goes up before the allocation is tried, so a
// failing request counts too.
void* counted(std::size_t size) {
    if (countAllocations) allocations.fetch_add(1);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
} // namespace

// Replaces the global operator for the whole test program, not just this namespace. Memory now
// comes from malloc, so the delete forms below must release it with free.
void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
// Cannot go through counted(): that throws on failure, and an exception leaving a noexcept
// function ends the program. Failure is reported by returning null instead.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (countAllocations) allocations.fetch_add(1);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (countAllocations) allocations.fetch_add(1);
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
// The sized forms ignore the size, since free needs only the pointer. They are replaced too, so
// that memory from the malloc-based new takes the same way back whichever form of delete is
// chosen.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace zarn {
namespace {

using Processor = ZarnVocoderProcessor;
using Block = std::vector<float>; // left then right

// A deterministic voice-like input: two tones and a little noise.
void fillVoice(juce::AudioBuffer<float>& buffer, int startSample) {
    // Seeding from the start sample makes the noise a function of position, so a repeated run gets
    // identical input. The noise also depends on how the signal is cut into blocks, so only runs
    // with the same block size match.
    juce::Random noise(startSample + 1);
    for (int i = 0; i < buffer.getNumSamples(); ++i) {
        // Time counts from the start of the run, not of the block, so the tones continue without a
        // jump from one block to the next.
        const double t = double(startSample + i) / 48000.0;
        // The peak stays at or below 0.3 + 0.2 + 0.025 = 0.525, well under full scale, so this
        // signal alone never exceeds 1.
        const float v =
            float(0.3 * std::sin(2 * M_PI * 180 * t) + 0.2 * std::sin(2 * M_PI * 950 * t)) +
            0.05f * (noise.nextFloat() - 0.5f);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch) buffer.setSample(ch, i, v);
    }
}

// The position is in samples from the start of the given block. It may be negative or past the
// block's end; the timing test uses both.
struct Event {
    int block, position;
    juce::MidiMessage message;
};

// Plays blocks of voice with the events given and returns the output, block after block.
std::vector<float> play(Processor& p, int blocks, int n, const std::vector<Event>& events,
                        bool bypassed = false) {
    std::vector<float> out;
    // The voice starts again at sample 0 on each call, so two calls with equal arguments feed
    // equal input. Processor state is not reset here; a caller wanting a fresh start prepares
    // first.
    for (int b = 0; b < blocks; ++b) {
        juce::AudioBuffer<float> buffer(2, n);
        fillVoice(buffer, b * n);
        juce::MidiBuffer midi;
        for (const auto& e : events)
            if (e.block == b) midi.addEvent(e.message, e.position);
        if (bypassed)
            p.processBlockBypassed(buffer, midi);
        else
            p.processBlock(buffer, midi);
        // Checked in bypass as well: the buffer passed in is also the MIDI output, so the
        // processor must empty it.
        EXPECT_TRUE(midi.isEmpty()) << "the MIDI input would be echoed to the output";
        // Each block adds n left samples, then n right ones, so sample i of channel ch in block b
        // lands at b * 2n + ch * n + i.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i) out.push_back(buffer.getSample(ch, i));
    }
    return out;
}

// Gives 0 for an empty vector. A NaN is passed over, because std::max keeps its first argument
// when the comparison is false, so finiteness has to be tested separately.
float peak(const std::vector<float>& x) {
    float m = 0.0f;
    for (float v : x) m = std::max(m, std::fabs(v));
    return m;
}

// Returns the first match or -1, which callers must check before indexing. A controller preset
// must also listen to CC 1, the controller these tests send.
int findPreset(const Processor& p, int morphMidi) {
    for (std::size_t i = 0; i < p.presets.size(); ++i)
        if (p.presets[i]->morphMidi == morphMidi &&
            (morphMidi != Preset::kMorphMidiController || p.presets[i]->morphCc == 1))
            return int(i);
    return -1;
}

const auto noteOn = juce::MidiMessage::noteOn(1, 57, 0.9f);

TEST(GainRamp, ApproximateEqualityFollowsFloatRounding) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float a, b;
        bool equal;
    };
    // Floats near 1 are about 1.19e-7 apart, so nextafter is one step away and counts as equal,
    // while 1 + 3e-7 rounds to three steps and does not. Near 1000 a step is about 6.1e-5, which
    // puts 1000.0002 three steps off as well. 1e-39 is subnormal and passes for zero; 1e-30 is a
    // normal number and does not.
    const Case cases[] = {
        {1.0f, 1.0f, true},
        {1.0f, std::nextafter(1.0f, 2.0f), true},
        {1.0f, 1.0f + 3e-7f, false},
        {0.0f, 1e-39f, true},
        {0.0f, 1e-30f, false},
        {inf, inf, true},
        {inf, 1.0f, false},
        {nan, nan, false},
        {1000.0f, std::nextafter(1000.0f, 2000.0f), true},
        {1000.0f, 1000.0002f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GainRamp::nearlyEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

TEST(GainRamp, LandsOnTheTargetAtTheLastStepAndSkipsAlike) {
    GainRamp ramp;
    ramp.rampLength = 960;
    const float g = float(std::pow(10.0, 6.0 / 20.0));
    ramp.setTarget(g);
    // The 960th root of the gain ratio, taken through logarithms in float. The comparisons below
    // are exact, so this expression has to round just as the ramp's own does.
    const float factor = std::exp((std::log(g) - std::log(1.0f)) / 960.0f);
    EXPECT_EQ(ramp.factor, factor);
    float expected = 1.0f;
    for (int i = 1; i < 960; ++i) {
        expected *= factor;
        ASSERT_EQ(ramp.next(), expected) << "sample " << i;
    }
    // After 959 steps the product is still one factor short of g. The last step must store the
    // target itself, because rounding over 960 multiplications need not end exactly on it.
    EXPECT_NE(expected, g);
    EXPECT_EQ(ramp.next(), g); // the 960th sample
    EXPECT_EQ(ramp.next(), g);

    GainRamp skipped;
    skipped.rampLength = 960;
    skipped.setTarget(g);
    skipped.skip(100);
    EXPECT_EQ(skipped.remaining, 860);
    // Skipping raises the factor to the number of steps in double and rounds once, so its result
    // may differ in the last bits from 100 calls of next(). The start gain is 1, so the power
    // alone is the expected value.
    EXPECT_EQ(skipped.current, float(std::pow(double(skipped.factor), 100.0)));
    skipped.skip(860);
    EXPECT_EQ(skipped.remaining, 0);
    EXPECT_EQ(skipped.current, g);

    GainRamp instant; // rampLength 0: a rate below 50 Hz
    instant.setTarget(0.5f);
    EXPECT_EQ(instant.current, 0.5f);
    EXPECT_EQ(instant.next(), 0.5f);
}

TEST(GainRamp, NonFiniteTargetsKeepTheRamp) {
    GainRamp ramp;
    ramp.rampLength = 960;
    ramp.setTarget(2.0f);
    ramp.skip(100);
    // A snapshot in mid-glide, with 860 of 960 steps left. Comparing all four fields shows that a
    // bad target neither restarts the glide nor bends it.
    const GainRamp before = ramp;
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()}) {
        ramp.setTarget(bad);
        EXPECT_EQ(ramp.target, before.target);
        EXPECT_EQ(ramp.current, before.current);
        EXPECT_EQ(ramp.remaining, before.remaining);
        EXPECT_EQ(ramp.factor, before.factor);
    }
    GainRamp instant; // rampLength 0 sets the gain at once, but not to a non-finite one
    instant.setTarget(std::numeric_limits<float>::infinity());
    EXPECT_EQ(instant.target, 1.0f);
    EXPECT_EQ(instant.current, 1.0f);
}

// A host may send any float. The framework's parameters turn infinities, and its integer
// and choice parameters also NaN, into a value of their range before the processor sees it;
// whatever non-finite value reaches the processor's reading (the trims' dB values, a
// toggle's raw value) leaves every control, trim and hardware setting where it was, and
// the output stays finite either way.
TEST(Blocks, NonFiniteParameterValuesKeepTheCurrentValue) {
    const auto p = test::makeLv2Processor();
    p->setCurrentProgram(9);
    test::set(*p, "output", -3.5f);
    test::set(*p, "input", 2.0f);
    test::set(*p, "voices", 7.0f);
    test::set(*p, "masterVolume", 100.0f);
    // 2048 samples outlast the 960-sample trim ramps, and the note is never released, so the
    // blocks below render a held note.
    play(*p, 4, 512, {{0, 3, noteOn}});
    // Copied by value: the probe returns a reference to the live controls, which would otherwise
    // be compared with themselves.
    const Controls controls = ProcessorProbe::lastControls(*p);
    const float inputTarget = ProcessorProbe::inputRamp(*p).target;
    const float outputTarget = ProcessorProbe::outputRamp(*p).target;
    const Engine::Hardware hw = ProcessorProbe::hardware(*p);
    const auto expectUnchanged = [&] {
        EXPECT_TRUE(ProcessorProbe::lastControls(*p) == controls);
        EXPECT_EQ(ProcessorProbe::inputRamp(*p).target, inputTarget);
        EXPECT_EQ(ProcessorProbe::outputRamp(*p).target, outputTarget);
        const Engine::Hardware now = ProcessorProbe::hardware(*p);
        EXPECT_EQ(now.hardware, hw.hardware);
        EXPECT_EQ(now.adcNoise, hw.adcNoise);
        EXPECT_EQ(now.dryDroop, hw.dryDroop);
        EXPECT_EQ(now.masterVolume, hw.masterVolume);
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (int i = 0; i < Processor::kParamCount; ++i) {
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf}) {
            const std::string id = Processor::parameterId(i);
            SCOPED_TRACE(id + " = " + std::to_string(bad));
            auto* param = p->apvts.getParameter(id);
            auto* raw = p->apvts.getRawParameterValue(id);
            // Both forms are kept because the two injections are undone differently: the raw
            // atomic takes the plain value back, the parameter its normalised one.
            const float good = param->getValue();
            const float plain = raw->load();

            raw->store(bad); // as read by the processor
            for (float v : play(*p, 2, 512, {})) ASSERT_TRUE(std::isfinite(v));
            expectUnchanged();
            raw->store(plain);

            // As the LV2 client passes a patch:Set value on: normalised, unchecked.
            param->setValueNotifyingHost(param->convertTo0to1(bad));
            for (float v : play(*p, 2, 512, {})) ASSERT_TRUE(std::isfinite(v));
            // The trims see a NaN as it is (an infinity is clamped to the range's end).
            if ((id == "input" || id == "output") && std::isnan(bad)) expectUnchanged();
            // The block after the restore lets the processor read the good value again, so each
            // bad value starts from the same settings.
            param->setValueNotifyingHost(good);
            play(*p, 1, 512, {});
        }
    }
}

TEST(Blocks, TrimsReplayExactlyAndRampOver20Milliseconds) {
    const auto p = test::makeLv2Processor();
    // The output parameter cancels the preset's own trim: the recording is at 0 dB.
    int preset = -1;
    // -6 is exact in floating point, so an output parameter of +6 cancels it to exactly 0 dB, a
    // gain of 1.
    for (std::size_t i = 0; i < p->presets.size(); ++i)
        if (p->presets[i]->outputTrimDb == -6.0) preset = int(i);
    ASSERT_GE(preset, 0);
    p->setCurrentProgram(preset);
    test::runBlock(*p);
    const float own = -6.0f;
    test::set(*p, "output", -own);
    p->prepareToPlay(48000.0, 512);
    EXPECT_EQ(ProcessorProbe::outputRamp(*p).rampLength, 960);
    EXPECT_EQ(ProcessorProbe::inputRamp(*p).rampLength, 960);
    // The exact products below need a recording at a gain of precisely 1; any other value would
    // add a rounding of its own.
    ASSERT_EQ(ProcessorProbe::outputRamp(*p).current, 1.0f);
    const std::vector<Event> events{{0, 3, noteOn}};
    const auto recorded = play(*p, 6, 512, events);
    ASSERT_GT(peak(recorded), 1e-3f);

    const float g = float(std::pow(10.0, 6.0 / 20.0));
    // The parameter becomes 12 dB, which with the preset's -6 dB leaves 6 dB, a gain of about
    // 1.995. Preparing afterwards starts at that gain without a glide and restarts the engine for
    // the replay.
    test::set(*p, "output", 6.0f - own);
    p->prepareToPlay(48000.0, 512);
    ASSERT_EQ(ProcessorProbe::outputRamp(*p).current, g);
    const auto replayed = play(*p, 6, 512, events);
    for (std::size_t i = 0; i < recorded.size(); ++i)
        ASSERT_EQ(replayed[i], recorded[i] * g) << "sample " << i;

    // A trim change while playing glides to the new gain, one step per sample index.
    test::set(*p, "output", -own);
    p->prepareToPlay(48000.0, 512);
    test::set(*p, "output", 6.0f - own);
    // No prepare follows this parameter change, so the processor has to glide. The copy is taken
    // before the next block, while its ramp still rests at 1, and then makes the same glide in
    // parallel.
    GainRamp expected = ProcessorProbe::outputRamp(*p);
    expected.setTarget(g);
    const auto ramped = play(*p, 6, 512, events);
    for (int b = 0; b < 6; ++b)
        for (int i = 0; i < 512; ++i) {
            // Called once per sample index, outside the channel loop, since left and right share
            // one gain. Calling it per channel would finish the glide in half the time.
            const float gain = expected.next();
            // Index 959 is the 960th step, sample 447 of the second block, so the glide also has
            // to carry on across a block boundary.
            if (b * 512 + i == 959) {
                EXPECT_EQ(gain, g);
            }
            if (b * 512 + i == 958) {
                EXPECT_NE(gain, g);
            }
            for (int ch = 0; ch < 2; ++ch) {
                const std::size_t at = std::size_t(b * 1024 + ch * 512 + i);
                ASSERT_EQ(ramped[at], recorded[at] * gain) << "block " << b << " sample " << i;
            }
        }
}

TEST(Blocks, MorphFollowsMidiUntilTheParameterMoves) {
    const auto p = test::makeLv2Processor();
    const int ccPreset = findPreset(*p, Preset::kMorphMidiController);
    const int touchPreset = findPreset(*p, Preset::kMorphMidiAftertouch);
    const int plainPreset = findPreset(*p, Preset::kMorphMidiNone);
    ASSERT_GE(ccPreset, 0);
    ASSERT_GE(touchPreset, 0);
    ASSERT_GE(plainPreset, 0);
    const auto morphAfter = [&](std::vector<juce::MidiMessage> messages) {
        juce::AudioBuffer<float> buffer(2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        int at = 0;
        // Events go in at samples 5, 10 and so on, so messages in one call keep their order and
        // have distinct times.
        for (const auto& m : messages) midi.addEvent(m, at += 5);
        p->processBlock(buffer, midi);
        EXPECT_EQ(ProcessorProbe::lastControls(*p).morph, p->morphPlayed.load());
        return p->morphPlayed.load();
    };
    const auto cc = [](int number, int value) {
        return juce::MidiMessage::controllerEvent(1, number, value);
    };

    p->setCurrentProgram(ccPreset);
    const int own = p->presets[std::size_t(ccPreset)]->morph.value;
    EXPECT_EQ(morphAfter({}), own);
    EXPECT_EQ(morphAfter({cc(1, 90)}), 90);
    EXPECT_EQ(morphAfter({}), 90); // kept across blocks
    // Another controller number and channel pressure both leave a CC 1 preset's morph alone.
    EXPECT_EQ(morphAfter({cc(2, 10), juce::MidiMessage::channelPressureChange(1, 33)}), 90);
    // CC 121 is Reset All Controllers: it takes the morph to 0, not back to the preset's own
    // value.
    EXPECT_EQ(morphAfter({cc(121, 0)}), 0);
    // With two values in one block the later one is what remains at the end.
    EXPECT_EQ(morphAfter({cc(1, 70), cc(1, 71)}), 71);
    test::set(*p, "morph", 20.0f);
    EXPECT_EQ(morphAfter({}), 20); // a moved parameter replaces the played morph
    EXPECT_EQ(morphAfter({cc(1, 100)}), 100);
    p->setCurrentProgram(ccPreset); // the same program again starts from its own morph
    EXPECT_EQ(morphAfter({}), own);

    p->setCurrentProgram(touchPreset);
    // One block without messages lets the processor take up the new program before the pressure
    // arrives.
    morphAfter({});
    EXPECT_EQ(morphAfter({juce::MidiMessage::channelPressureChange(1, 77)}), 77);
    // Reset All Controllers does not touch a morph played by aftertouch, so 77 stays.
    EXPECT_EQ(morphAfter({cc(1, 5), cc(121, 0)}), 77);

    p->setCurrentProgram(plainPreset);
    const int plainOwn = p->presets[std::size_t(plainPreset)]->morph.value;
    EXPECT_EQ(morphAfter({cc(1, 5), juce::MidiMessage::channelPressureChange(1, 9)}), plainOwn);
}

TEST(Blocks, EventsBeyondTheBlockPlayAfterItAndEmptyBlocksStillCount) {
    const auto p = test::makeLv2Processor(false);
    p->prepareToPlay(48000.0, 256);
    // Positions 296 and 900 both lie beyond the 256-sample block 0. The result must equal both
    // notes arriving at sample 0 of block 1, so they are not dropped, nor delayed by their
    // original distance.
    const auto late =
        play(*p, 8, 256, {{0, 256 + 40, noteOn}, {0, 900, juce::MidiMessage::noteOn(1, 64, 0.8f)}});
    p->prepareToPlay(48000.0, 256);
    const auto next =
        play(*p, 8, 256, {{1, 0, noteOn}, {1, 0, juce::MidiMessage::noteOn(1, 64, 0.8f)}});
    // The voice input differs only by when the note started: compare from the next block on.
    p->prepareToPlay(48000.0, 256);
    const auto reference =
        play(*p, 8, 256, {{1, 0, noteOn}, {1, 0, juce::MidiMessage::noteOn(1, 64, 0.8f)}});
    EXPECT_EQ(late, reference);
    // An event before the current position is handled there, without rendering.
    p->prepareToPlay(48000.0, 256);
    const auto early =
        play(*p, 8, 256, {{1, -7, noteOn}, {1, 0, juce::MidiMessage::noteOn(1, 64, 0.8f)}});
    EXPECT_EQ(early, reference);
    EXPECT_GT(peak(late), 1e-3f);

    const auto blocks = p->blocksProcessed.load();
    const auto events = p->midiEvents.load();
    // With no samples to render, the event at position 10 is past the end as well, yet both events
    // must be consumed and counted.
    juce::AudioBuffer<float> empty(2, 0);
    juce::MidiBuffer midi;
    midi.addEvent(noteOn, 0);
    midi.addEvent(juce::MidiMessage::noteOff(1, 57), 10);
    p->processBlock(empty, midi);
    EXPECT_TRUE(midi.isEmpty());
    EXPECT_EQ(p->blocksProcessed.load(), blocks + 1);
    EXPECT_EQ(p->midiEvents.load(), events + 2);
}

TEST(Blocks, BypassIsSilentButKeepsTheNotes) {
    const auto p = test::makeLv2Processor(false);
    p->prepareToPlay(48000.0, 256);
    // The note arrives while bypassed. The output is exactly zero and neither counter moves, but
    // the engine has to remember the key.
    const auto bypassed = play(*p, 4, 256, {{1, 10, noteOn}}, true);
    EXPECT_EQ(peak(bypassed), 0.0f);
    EXPECT_EQ(p->blocksProcessed.load(), 0u);
    EXPECT_EQ(p->midiEvents.load(), 0u);
    const float held = peak(play(*p, 20, 256, {}));

    p->prepareToPlay(48000.0, 256); // a fresh engine, no note
    const float none = peak(play(*p, 20, 256, {}));
    EXPECT_GT(held, 1e-3f);
    // The voice input runs in both cases, so the run without a note is only required to stay below
    // a tenth of the other, not to be zero.
    EXPECT_LT(none, held * 0.1f);
}

TEST(Blocks, NonFiniteInputIsScrubbedAndClipsStick) {
    const auto p = test::makeLv2Processor(false);
    p->prepareToPlay(48000.0, 128);
    juce::AudioBuffer<float> buffer(2, 128);
    fillVoice(buffer, 0);
    buffer.setSample(0, 5, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample(0, 6, std::numeric_limits<float>::infinity());
    buffer.setSample(1, 7, -std::numeric_limits<float>::infinity());
    // The one finite sample above full scale. It sets the clip flag and is the peak expected
    // below, so the bad samples beside it must not disturb the meter.
    buffer.setSample(0, 8, 3.0f);
    juce::MidiBuffer midi;
    midi.addEvent(noteOn, 0);
    p->processBlock(buffer, midi);
    EXPECT_TRUE(p->inputClipped.load());
    EXPECT_EQ(p->busPeak[0].load(), 3.0f); // the infinities read as silence
    EXPECT_TRUE(p->busEnabled[0].load());
    EXPECT_EQ(p->busChannels[0].load(), 2);
    EXPECT_EQ(p->voiceSource.load(), 0);
    EXPECT_EQ(p->outputChannels.load(), 2);
    // Ten more blocks would reveal a bad value that had entered the engine's filters or delays and
    // kept circulating there.
    const auto later = play(*p, 10, 128, {});
    for (float v : later) ASSERT_TRUE(std::isfinite(v));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 128; ++i) ASSERT_TRUE(std::isfinite(buffer.getSample(ch, i)));
    // The later voice never exceeds 0.525, so the flag can only still be set from the first block.
    EXPECT_TRUE(p->inputClipped.load());
    EXPECT_TRUE(std::isfinite(p->outputPeak.load()));
}

TEST(Blocks, TheVoiceComesFromTheSidechainThenTheMainInput) {
    using Set = juce::AudioChannelSet;
    // The source is 0 for the main input, 1 for the sidechain and -1 for none. The sidechain wins
    // when both are enabled.
    struct Case {
        Set main, side;
        int source;
    };
    const Case cases[] = {
        {Set::stereo(), Set::disabled(), 0},    {Set::mono(), Set::disabled(), 0},
        {Set::stereo(), Set::stereo(), 1},      {Set::disabled(), Set::mono(), 1},
        {Set::disabled(), Set::disabled(), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.main.getDescription() + " / " + c.side.getDescription());
        Processor p; // outside LV2: with the sidechain bus
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.main);
        layout.inputBuses.add(c.side);
        layout.outputBuses.add(Set::stereo());
        ASSERT_TRUE(p.setBusesLayout(layout));
        p.prepareToPlay(48000.0, 128);
        const int mainChannels = c.main.size(), sideChannels = c.side.size();
        // The buffer is shared by input and output, so it needs two channels for the stereo output
        // even when fewer or none come in.
        juce::AudioBuffer<float> buffer(std::max(2, mainChannels + sideChannels), 128);
        buffer.clear();
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.setSample(ch, 3, 0.1f * float(ch + 1)); // each channel its own peak
        test::set(p, "input", 6.0f);
        juce::MidiBuffer midi;
        p.processBlock(buffer, midi);
        EXPECT_EQ(p.voiceSource.load(), c.source);
        EXPECT_EQ(p.busChannels[0].load(), mainChannels);
        EXPECT_EQ(p.busChannels[1].load(), sideChannels);
        EXPECT_EQ(p.busEnabled[1].load(), sideChannels > 0);
        // The highest channel of a bus gives its peak: with two stereo buses, main reads 0.2 and
        // the sidechain 0.4. The 6 dB input trim does not show, so the meters read the signal
        // ahead of it.
        EXPECT_FLOAT_EQ(p.busPeak[0].load(), mainChannels > 0 ? 0.1f * float(mainChannels) : 0.0f);
        EXPECT_FLOAT_EQ(p.busPeak[1].load(),
                        sideChannels > 0 ? 0.1f * float(mainChannels + sideChannels) : 0.0f);
        // With or without a voice, the input trim glides by the block's length.
        EXPECT_EQ(ProcessorProbe::inputRamp(p).remaining, 960 - 128);
    }
}

// Records what a host would be told: the index of each announced parameter, in order, and how
// often a change of latency was among the details.
struct LatencyListener : juce::AudioProcessorListener {
    std::vector<int> changed;
    int latencyChanges = 0;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override {
        changed.push_back(index);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& d) override {
        latencyChanges += d.latencyChanged ? 1 : 0;
    }
};

TEST(Blocks, LatencyIsReportedFromPrepareAndThenOnlyFromTheTimer) {
    const auto p = test::makeLv2Processor(false);
    p->stopTimer(); // the test plays the message thread's part itself
    LatencyListener listener;
    p->addListener(&listener);
    p->prepareToPlay(44100.0, 256);
    EXPECT_EQ(p->getLatencySamples(), 143);
    EXPECT_EQ(listener.latencyChanges, 1);
    // The eight values pushed for preset 0 are announced again once a host listens.
    EXPECT_EQ(listener.changed, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    test::set(*p, "hardware", 0.0f);
    test::runBlock(*p, 256);
    EXPECT_FALSE(p->hardwareActive.load());
    // The audio thread only leaves the new latency here; the timer callback passes it on to the
    // host.
    const int ideal = p->pendingLatency.load();
    EXPECT_NE(ideal, 143);
    EXPECT_EQ(p->getLatencySamples(), 143); // not from the audio thread
    p->timerCallback();
    EXPECT_EQ(p->getLatencySamples(), ideal);
    EXPECT_EQ(listener.latencyChanges, 2);
    // A second callback with nothing new must not announce the same latency again.
    p->timerCallback();
    EXPECT_EQ(listener.latencyChanges, 2);

    // A block size of 0 is passed along with each unsupported rate. Later blocks of 64 samples
    // must still run and come out silent even with a note on.
    for (double rate : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300, 44101.0}) {
        p->prepareToPlay(rate, 0);
        EXPECT_FALSE(p->rateSupported.load()) << rate;
        EXPECT_EQ(p->getLatencySamples(), 0) << rate;
        EXPECT_EQ(peak(play(*p, 3, 64, {{0, 0, noteOn}})), 0.0f) << rate;
    }
    // A NaN rate must give a ramp length of 0, so gains are set at once instead of over a
    // meaningless number of samples.
    p->prepareToPlay(std::nan(""), 64);
    EXPECT_EQ(ProcessorProbe::outputRamp(*p).rampLength, 0);
    // The listener is declared after the processor and so destroyed before it; without this the
    // processor would be left holding a dangling pointer.
    p->removeListener(&listener);
}

TEST(Blocks, ProcessBlockAllocatesNothing) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer keeps the allocator to itself";
#else
    const auto p = test::makeLv2Processor(false);
    p->prepareToPlay(48000.0, 512);
    const int ccPreset = findPreset(*p, Preset::kMorphMidiController);
    ASSERT_GE(ccPreset, 0);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    // Reserved in advance, so that adding events later need not grow the buffer.
    midi.ensureSize(4096);
    // The host's control ports, read on the audio thread before each block.
    lv2::ExtraPorts ports;
    std::array<float, lv2::ExtraPorts::count> portValues{};
    for (std::uint32_t i = 0; i < ports.count; ++i) {
        // Each port starts at its parameter's constructed value, and connect receives the address,
        // so later writes to the array are what apply() reads.
        portValues[i] = p->constructedValue(int(i));
        ports.connect(i, &portValues[i]);
    }
    int total = 0;
    for (int b = 0; b < 40; ++b) {
        if (b == 12) portValues[Processor::pKnob1 + 3] = 90.0f;
        if (b == 22) portValues[Processor::pMorph] = 70.0f;
        if (b == 27) portValues[Processor::pOutput] = -12.0f;
        fillVoice(buffer, b * 512);
        midi.clear();
        if (b % 4 == 0) midi.addEvent(juce::MidiMessage::noteOn(1, 50 + b % 12, 0.8f), b % 300);
        if (b % 5 == 0) midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, b * 3), 200);
        // Position 600 is past the end of the 512-sample block, which puts the handling of late
        // events under the count too.
        if (b % 7 == 0) midi.addEvent(juce::MidiMessage::pitchWheel(1, 9000), 600);
        if (b == 10) p->setCurrentProgram(ccPreset);
        if (b == 15) test::set(*p, "knob2", 10.0f);
        if (b == 20) test::set(*p, "hardware", 0.0f);
        if (b == 25) test::set(*p, "output", -6.0f);
        if (b == 30) test::set(*p, "voices", 9.0f);
        // Program and parameter changes are made before this point, because announcing them may
        // allocate. Only reading the ports and processing the block are measured.
        allocations = 0;
        countAllocations = true;
        ports.apply(*p);
        if (b == 33)
            p->processBlockBypassed(buffer, midi);
        else
            p->processBlock(buffer, midi);
        // Cleared before anything else runs, so the test's own work stays out of the total.
        countAllocations = false;
        total += allocations.load();
    }
    EXPECT_EQ(total, 0);
    // Shows that the port value written at block 12 really reached the engine's controls, so the
    // zero count was not won by ignoring the ports.
    EXPECT_EQ(ProcessorProbe::lastControls(*p).knobs[3], 90);
    // The counter itself sees allocations.
    countAllocations = true;
    // Asks for the vector object and for its 100 ints. The count was last reset in the final
    // block, so a non-zero value now proves that the replaced operator is in use.
    auto* probe = new std::vector<int>(100);
    countAllocations = false;
    delete probe;
    EXPECT_GT(allocations.load(), 0);
#endif
}

} // namespace
} // namespace zarn
