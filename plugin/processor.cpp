/*
 * Connects the vocoder engine to the host: parameters, presets, audio, MIDI and saved state.
 * Selecting a preset or loading a state never touches the engine directly; it writes parameters
 * and a token inside a counted phase, and the next audio block that reads a consistent snapshot
 * takes the change over. Values from host ports wait in atomics until a timer hands them to the
 * parameters, while the audio side already plays them. Latency changes go the same way, noted
 * during a block and reported by the timer. The parameter table must stay in index order, since
 * all reading is by index.
 */
#include "plugin/processor.h"

#include "patch/preset_bank.h"
#include "plugin/embedded_files.h"
#include "plugin/made_processor.h"
#include "plugin/state_limits.h"
#include "plugin/state_screen.h"
#include "ui/editor.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zarn {

namespace {

// Selects the JUCE parameter class that createParameterLayout makes for a table row.
enum class Kind { integer, decibels, choice, toggle };

struct ParamSpec {
    const char* id;
    const char* name;
    Kind kind;
    float min, max, def;
    const char* label;
};

// The host parameters, in ParamIndex order. Choices and toggles count from 0.
constexpr std::array<ParamSpec, ZarnVocoderProcessor::kParamCount> kParams{{
    {"knob1", "Knob 1", Kind::integer, 0, 127, 64, ""},
    {"knob2", "Knob 2", Kind::integer, 0, 127, 64, ""},
    {"knob3", "Knob 3", Kind::integer, 0, 127, 64, ""},
    {"knob4", "Knob 4", Kind::integer, 0, 127, 64, ""},
    {"knob5", "Knob 5", Kind::integer, 0, 127, 64, ""},
    {"knob6", "Knob 6", Kind::integer, 0, 127, 64, ""},
    {"knob7", "Knob 7", Kind::integer, 0, 127, 64, ""},
    {"morph", "Morph", Kind::integer, 0, 127, 0, ""},
    {"input", "Input", Kind::decibels, -24, 24, 0, "dB"},
    {"voices", "Voices", Kind::integer, 1, 32, 4, ""},
    {"output", "Output", Kind::decibels, -24, 24, 0, "dB"},
    {"hardware", "Hardware", Kind::choice, 0, 1, 1, ""},
    {"adcNoise", "ADC noise", Kind::toggle, 0, 1, 1, ""},
    {"dryDroop", "DAC droop", Kind::toggle, 0, 1, 1, ""},
    {"masterVolume", "Velm volume", Kind::integer, 0, 127, 127, ""},
}};

constexpr bool knobIdsMatchTable() {
    for (std::size_t k = 0; k < ZarnVocoderProcessor::knobIds.size(); ++k)
        if (std::string_view(ZarnVocoderProcessor::knobIds[k]) != kParams[k].id) return false;
    return true;
}
// Preset values are pushed by knob id but read back by index from pKnob1 on. If the two orders
// differed, a preset's value would land on another knob, so a mismatch stops the build.
static_assert(knobIdsMatchTable());

constexpr float kDecibelStep = 0.1f;
constexpr int kParamVersion = 1;
constexpr int kStateVersion = 2;
constexpr float kMinEditorScale = 0.75f;
constexpr float kMaxEditorScale = 2.0f;
// A preset token holds the program index plus one in its low 32 bits and an engine seed in its
// high 32 bits.
constexpr std::uint32_t kProgramMask = 0xFFFFFFFFu;

// Odd while a selection runs: the counter is raised when the guard is made and again
// when it goes, on every path.
class SelectionPhase {
  public:
    explicit SelectionPhase(std::atomic<int>& seq) : seq(seq) { seq.fetch_add(1); }
    ~SelectionPhase() { seq.fetch_add(1); }
    SelectionPhase(const SelectionPhase&) = delete;
    SelectionPhase& operator=(const SelectionPhase&) = delete;

  private:
    std::atomic<int>& seq;
};

// Equal, where NaN equals NaN: a parameter held at NaN has not moved.
bool sameValue(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Nearest integer, halves to the even neighbour.
double roundHalfEven(double x) {
    // 2.5 gives 2 and 3.5 gives 4. For -1.5 the floor is -2, which is even, so it stays -2.
    double r = std::floor(x);
    const double frac = x - r;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    return r;
}

// Snaps to the parameter's grid and range, then tells the host.
void setParam(juce::RangedAudioParameter* parameter, float plainValue) {
    const auto& range = parameter->getNormalisableRange();
    // The host works with values from 0 to 1, so the snapped plain value is converted last.
    parameter->setValueNotifyingHost(parameter->convertTo0to1(range.snapToLegalValue(plainValue)));
}

// Mixes the bits so that inputs differing by one still give unrelated results. Tokens of
// successive selections therefore carry unrelated seeds.
std::uint64_t splitMix64(std::uint64_t state) {
    std::uint64_t z = state + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::int64_t monotonicMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The framework's shared generator keeps its state unguarded, and a host may make
// instances on several threads at once.
std::uint64_t drawNonce() {
    // Static, so that all instances in the process share this one lock; a lock per instance would
    // not keep two constructors apart.
    static std::mutex lock;
    const std::lock_guard guard(lock);
    return std::uint64_t(juce::Random::getSystemRandom().nextInt64());
}

} // namespace

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout ZarnVocoderProcessor::createParameterLayout() {
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& p : kParams) {
        const juce::ParameterID id{p.id, kParamVersion};
        switch (p.kind) {
        case Kind::integer:
            layout.add(std::make_unique<juce::AudioParameterInt>(
                id, p.name, int(p.min), int(p.max), int(p.def),
                juce::AudioParameterIntAttributes().withLabel(p.label)));
            break;
        case Kind::decibels:
            layout.add(std::make_unique<juce::AudioParameterFloat>(
                id, p.name, juce::NormalisableRange<float>(p.min, p.max, kDecibelStep, 1.0f), p.def,
                juce::AudioParameterFloatAttributes().withLabel(p.label)));
            break;
        case Kind::choice:
            // The two names fix the choices as 0 and 1; the table's minimum and maximum are not
            // used here. The default of 1 selects the second name.
            layout.add(std::make_unique<juce::AudioParameterChoice>(
                id, p.name, juce::StringArray{"Off", "Velm"}, int(p.def),
                juce::AudioParameterChoiceAttributes().withLabel(p.label)));
            break;
        case Kind::toggle:
            layout.add(std::make_unique<juce::AudioParameterBool>(
                id, p.name, p.def >= 0.5f,
                juce::AudioParameterBoolAttributes().withLabel(p.label)));
            break;
        }
    }
    return layout;
}

// The index is not checked and must lie in 0 to kParamCount - 1.
const char* ZarnVocoderProcessor::parameterId(int index) {
    return kParams[std::size_t(index)].id;
}

juce::AudioProcessor::BusesProperties ZarnVocoderProcessor::makeBuses() {
    const auto stereo = juce::AudioChannelSet::stereo();
    // The wrapper type is asked for while the base class is being built, so it has to be set
    // before the processor is constructed. The second bus starts disabled.
    auto buses = BusesProperties().withInput("Input", stereo, true);
    // Under LV2 the host sees one input bus; elsewhere a second one can carry the voice.
    if (juce::PluginHostType::getPluginLoadedAs() != wrapperType_LV2)
        buses = buses.withInput("Sidechain", stereo, false);
    return buses.withOutput("Output", stereo, true);
}

ZarnVocoderProcessor::ZarnVocoderProcessor()
    : juce::AudioProcessor(makeBuses()),
      apvts(*this, nullptr, "ZarnVocoder", createParameterLayout()) {
    // The pointers are looked up by id once, so that later reads need only an index. The table
    // default is what readPlain falls back on until it has seen a finite value.
    for (int i = 0; i < kParamCount; ++i) {
        paramValues[std::size_t(i)] = apvts.getRawParameterValue(parameterId(i));
        parameters[std::size_t(i)] = apvts.getParameter(parameterId(i));
        finiteValues[std::size_t(i)] = kParams[std::size_t(i)].def;
    }

    auto bank = loadPresetBank(embeddedFile("shipped.txt"),
                               [](const std::string& name) { return embeddedFile(name); });
    presets = std::move(bank.presets);
    presetErrors = juce::String::fromUTF8(bank.errors.data(), int(bank.errors.size()));

    presetNonce = drawNonce();
    {
        // The presets must be loaded by now, since the selection reads the first one's controls
        // and ignores an index outside the list.
        const std::lock_guard lock(presetLock);
        const SelectionPhase phase(presetSeq);
        selectPresetLocked(0, true);
    }
    // The engine is set up here with the selected preset, so the token counts as already applied.
    // Otherwise the first block would see a new token and reset the engine again.
    appliedToken = presetToken.load();
    const Controls controls = readControls();
    engine.seed = std::uint32_t(appliedToken >> 32);
    engine.setHardware(readHardware());
    applyPatch(*presets.front(), controls);
    engine.reset();
    appliedPreset = 0;
    lastControls = controls;
    morphParam = liveMorph = controls.morph;
    for (int i = 0; i < kParamCount; ++i)
        constructedValues[std::size_t(i)] = paramValues[std::size_t(i)]->load();

    startTimer(100);
}

ZarnVocoderProcessor::~ZarnVocoderProcessor() {
    destructionLock.emplace();
    stopTimer();
}

const juce::String ZarnVocoderProcessor::getName() const {
    return "Zarn Vocoder";
}

//==============================================================================
// Reading the parameters.

float ZarnVocoderProcessor::readPlain(int index) {
    float v = paramValues[std::size_t(index)]->load();
    const auto& port = hostPorts[std::size_t(index)];
    const float fromPort = port.value.load();
    if (!std::isnan(fromPort) && sameValue(port.base.load(), v)) v = fromPort;
    float& kept = finiteValues[std::size_t(index)];
    if (std::isfinite(v)) kept = v;
    return kept;
}

int ZarnVocoderProcessor::readInt(int index) {
    const auto& spec = kParams[std::size_t(index)];
    const double v = roundHalfEven(double(readPlain(index)));
    // Written as a negated comparison so that NaN, too, ends at the minimum and never reaches the
    // integer conversion. Values above the range end at the maximum.
    if (!(v >= spec.min)) return int(spec.min);
    return int(std::min(v, double(spec.max)));
}

bool ZarnVocoderProcessor::readSwitch(int index) {
    return readPlain(index) >= 0.5f;
}

Controls ZarnVocoderProcessor::readControls() {
    Controls c;
    for (std::size_t k = 0; k < c.knobs.size(); ++k) c.knobs[k] = readInt(pKnob1 + int(k));
    c.morph = readInt(pMorph);
    c.voices = readInt(pVoices);
    c.sidechainCarrier = false; // the internal carrier always plays
    return c;
}

Engine::Hardware ZarnVocoderProcessor::readHardware() {
    Engine::Hardware h;
    h.hardware = readSwitch(pHardware);
    h.adcNoise = readSwitch(pAdcNoise);
    h.dryDroop = readSwitch(pDryDroop);
    h.masterVolume = readInt(pMasterVolume);
    return h;
}

//==============================================================================
// Preset selection.

bool ZarnVocoderProcessor::validProgram(int index) const {
    return index >= 0 && std::size_t(index) < presets.size() && presets[std::size_t(index)];
}

// The caller must hold presetLock and a SelectionPhase. Only the knobs and the morph belong to a
// preset, so levels, voices and hardware settings stay as they are. Without pushParameters the
// current values stay, which restoring a state relies on.
void ZarnVocoderProcessor::selectPresetLocked(int index, bool pushParameters) {
    if (!validProgram(index)) return;
    if (pushParameters) {
        const Controls c = presetControls(*presets[std::size_t(index)]);
        const auto push = [this](const char* id, int value) {
            if (auto* p = apvts.getParameter(id))
                p->setValueNotifyingHost(p->convertTo0to1(float(value)));
        };
        for (std::size_t k = 0; k < knobIds.size(); ++k) push(knobIds[k], c.knobs[k]);
        push(kParams[pMorph].id, c.morph);
    }
    currentProgram.store(index);
    // The nonce goes up with every selection, so choosing the same preset twice, even within one
    // microsecond, mixes a different input. The new token then makes the audio side start the
    // preset afresh.
    const std::uint64_t old = presetNonce.fetch_add(1);
    const std::uint64_t z = splitMix64(std::uint64_t(monotonicMicroseconds()) ^ old);
    // Index 4 is stored as 5, and takeOver subtracts the one again.
    presetToken.store(((z & kProgramMask) << 32) | std::uint64_t(index + 1));
}

int ZarnVocoderProcessor::getNumPrograms() {
    // At least one, because JUCE hosts may not cope with a plug-in that reports no programs.
    return std::max(1, int(presets.size()));
}

int ZarnVocoderProcessor::getCurrentProgram() {
    return currentProgram.load();
}

void ZarnVocoderProcessor::setCurrentProgram(int index) {
    if (!validProgram(index)) return;
    // The lock comes first and is released last. Two overlapping phases would raise the counter
    // twice and make it look even in the middle of a selection.
    const std::lock_guard lock(presetLock);
    const SelectionPhase phase(presetSeq);
    selectPresetLocked(index, true);
}

const juce::String ZarnVocoderProcessor::getProgramName(int index) {
    if (!validProgram(index)) return {};
    return juce::String::fromUTF8(presets[std::size_t(index)]->name.c_str());
}

void ZarnVocoderProcessor::changeProgramName(int, const juce::String&) {}

//==============================================================================
// Audio side.

ZarnVocoderProcessor::Snapshot ZarnVocoderProcessor::readSnapshot() {
    // Every read is sequentially consistent (the parameter values too), so none of them
    // moves past the second counter read.
    Snapshot s;
    // An odd count means a selection is running, and a changed count means one ran during the
    // reads. Reading 6 before and after is consistent; 7, or 6 and then 8, is not. There is no
    // retry, so the audio thread never waits: the caller keeps its old controls and looks again in
    // the next block.
    const int first = presetSeq.load();
    s.token = presetToken.load();
    s.controls = readControls();
    s.consistent = (first & 1) == 0 && presetSeq.load() == first;
    return s;
}

void ZarnVocoderProcessor::applyPatch(const Preset& preset, const Controls& controls) {
    // Only replaces the patch. A knob or morph movement stops at that, while a change of preset
    // also needs the reset that takeOver adds.
    engine.chain.setPatch(makePatch(preset, controls));
}

// Makes a consistent snapshot the playing state. It also brings lastControls and both morph values
// in line with the snapshot, so the comparison that follows in processBlock finds nothing left to
// apply.
void ZarnVocoderProcessor::takeOver(const Snapshot& s) {
    appliedToken = s.token;
    const std::int64_t program = std::int64_t(std::int32_t(std::uint32_t(s.token & kProgramMask)));
    // The clamp keeps the index inside the list: a low half of 0 gives -1 and plays preset 0.
    appliedPreset = int(std::clamp<std::int64_t>(program - 1, 0, std::int64_t(presets.size()) - 1));
    engine.seed = std::uint32_t(s.token >> 32);
    morphParam = liveMorph = s.controls.morph;
    applyPatch(*presets[std::size_t(appliedPreset)], s.controls);
    engine.reset();
    lastControls = s.controls;
}

namespace {

// A level in dB as a linear gain, computed in double precision.
float decibelsToGain(double db) {
    // 20 dB gives 10 and -20 dB gives 0.1.
    return float(std::pow(10.0, db / 20.0));
}

// The largest magnitude over the channels; non-finite samples read as silence.
float peakOf(const juce::AudioBuffer<float>& buffer, int firstChannel, int channels, int n) {
    float peak = 0.0f;
    for (int ch = firstChannel; ch < firstChannel + channels; ++ch) {
        const float* x = buffer.getReadPointer(ch);
        for (int i = 0; i < n; ++i) {
            const float a = std::fabs(x[i]);
            // NaN fails the first comparison and infinity the second, so neither can stick in the
            // meter.
            if (a > peak && a <= std::numeric_limits<float>::max()) peak = a;
        }
    }
    return peak;
}

void raisePeak(std::atomic<float>& stored, float peak) {
    if (peak > stored.load()) stored.store(peak);
}

// Multiplies up to two channels by the ramp, one ramp step per sample index.
void applyRamp(GainRamp& ramp, float* a, float* b, int n) {
    // With no steps remaining the gain is constant over the block.
    if (ramp.remaining == 0) {
        const float g = ramp.current;
        for (int i = 0; i < n; ++i) a[i] *= g;
        if (b != nullptr)
            for (int i = 0; i < n; ++i) b[i] *= g;
        return;
    }
    for (int i = 0; i < n; ++i) {
        // Taken once per sample and used for both channels; a step per channel would run the ramp
        // at double speed and shift the stereo balance.
        const float g = ramp.next();
        a[i] *= g;
        if (b != nullptr) b[i] *= g;
    }
}

void scrubNonFinite(float* x, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(x[i])) x[i] = 0.0f;
}

} // namespace

float ZarnVocoderProcessor::inputGain(const Preset& preset) {
    // The preset's trim adds to the host's level in dB: -6 with a trim of 2 gives -4 dB, a factor
    // of about 0.63.
    return decibelsToGain(double(readPlain(pInput)) + preset.inputTrimDb);
}

float ZarnVocoderProcessor::outputGain(const Preset& preset) {
    return decibelsToGain(double(readPlain(pOutput)) + preset.outputTrimDb);
}

void ZarnVocoderProcessor::setHardwareIfChanged() {
    const Engine::Hardware h = readHardware();
    if (h.hardware == engine.hw.hardware && h.adcNoise == engine.hw.adcNoise &&
        h.dryDroop == engine.hw.dryDroop && h.masterVolume == engine.hw.masterVolume)
        return;
    engine.setHardware(h);
    // Only noted here, because this runs in the audio callback. timerCallback compares it with the
    // reported latency and informs the host.
    pendingLatency = engine.latencySamples(h.hardware);
    hardwareActive = h.hardware;
}

void ZarnVocoderProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) {
    preparedSampleRate = sampleRate;
    preparedBlockSize = maximumExpectedSamplesPerBlock;
    engine.setHardware(readHardware());
    // A rate that is not a number or beyond any audio rate is refused before it reaches
    // an integer conversion.
    const bool sane = std::isfinite(sampleRate) && sampleRate > 0.0 && sampleRate <= 1.0e7;
    // A refused rate never gets to this prepare call, because && stops at the first false operand.
    // A block size of zero or less is raised to 1.
    rateSupported = sane && engine.prepare(sampleRate, std::max(1, maximumExpectedSamplesPerBlock));
    if (!sane) engine.prepare(0.0, 1); // silent, latency 0
    const bool hardware = engine.hw.hardware;
    pendingLatency = engine.latencySamples(hardware);
    hardwareActive = hardware;
    setLatencySamples(engine.latencySamples(hardware));

    // Gain changes glide over 20 ms, which is 960 samples at 48 kHz. A refused rate gets no ramp.
    const int rampLength = sane ? int(std::floor(sampleRate * 0.02)) : 0;
    const Preset& preset = *presets[std::size_t(std::max(appliedPreset, 0))];
    const float gains[2] = {inputGain(preset), outputGain(preset)};
    GainRamp* ramps[2] = {&inputRamp, &outputRamp};
    for (int k = 0; k < 2; ++k) {
        ramps[k]->rampLength = rampLength;
        // Both ramps start settled at their gain, so playback does not open with a fade.
        ramps[k]->remaining = 0;
        ramps[k]->current = ramps[k]->target = gains[k];
    }

    // The values pushed for preset 0 at construction reached no host: the client starts
    // listening after the constructor. Announce them again.
    for (int i = pKnob1; i <= pMorph; ++i) {
        auto* param = getParameters()[i];
        param->sendValueChangedMessageToListeners(param->getValue());
    }
}

void ZarnVocoderProcessor::releaseResources() {}

// Finds where each input bus starts in the shared buffer, where the channels of the buses follow
// one another. A stereo main input and a mono second one give starts 0 and 2 with 2 and 1
// channels. A disabled bus has 0 channels and does not move the next start.
ZarnVocoderProcessor::InputLayout ZarnVocoderProcessor::inputLayout() const {
    InputLayout in;
    in.buses = std::min(getBusCount(true), 2);
    for (int i = 0, first = 0; i < in.buses; ++i) {
        const auto* bus = getBus(true, i);
        in.channels[i] = bus != nullptr ? bus->getNumberOfChannels() : 0;
        in.first[i] = first;
        first += in.channels[i];
    }
    return in;
}

void ZarnVocoderProcessor::meterInputs(const juce::AudioBuffer<float>& buffer,
                                       const InputLayout& in, int midiEventCount) {
    const int n = buffer.getNumSamples();
    for (int i = 0; i < in.buses; ++i) {
        busEnabled[std::size_t(i)] = in.channels[i] > 0;
        busChannels[std::size_t(i)] = in.channels[i];
        // Called before the input gain is applied, so the meters show what the host delivered.
        raisePeak(busPeak[std::size_t(i)], peakOf(buffer, in.first[i], in.channels[i], n));
    }
    blocksProcessed.fetch_add(1);
    midiEvents.fetch_add(std::uint64_t(midiEventCount));
    voiceSource = in.source();
}

void ZarnVocoderProcessor::meterOutput(const juce::AudioBuffer<float>& buffer, int outputs) {
    outputChannels = outputs;
    morphPlayed = liveMorph;
    if (engine.inputClips > 0) inputClipped = true;
    // Cleared after each block, while inputClipped stays set.
    engine.inputClips = 0;
    raisePeak(outputPeak, peakOf(buffer, 0, outputs, buffer.getNumSamples()));
}

void ZarnVocoderProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
    const juce::ScopedNoDenormals noDenormals;

    const Snapshot snapshot = readSnapshot();
    // Comes before everything else in the block, so that the trims, the morph mapping and the
    // controls below all belong to the same preset.
    if (snapshot.consistent && snapshot.token != appliedToken) takeOver(snapshot);
    const Preset& preset = *presets[std::size_t(appliedPreset)];

    setHardwareIfChanged();

    // These controls stay in force when a selection is running and the snapshot cannot be used.
    Controls controls = lastControls;
    if (snapshot.consistent) {
        // morphParam is the parameter value last seen, liveMorph the one playing. If MIDI moved
        // the morph to 90 while the parameter stayed at 20, the snapshot still says 20 and 90 is
        // kept. Once the parameter moves to 30, 30 replaces both.
        controls = snapshot.controls;
        // A moved morph parameter replaces a morph played from MIDI.
        if (controls.morph == morphParam)
            controls.morph = liveMorph;
        else
            morphParam = liveMorph = controls.morph;
        if (controls != lastControls) {
            applyPatch(preset, controls);
            lastControls = controls;
        }
    }

    const int n = buffer.getNumSamples();
    const InputLayout in = inputLayout();
    meterInputs(buffer, in, midi.getNumEvents());
    const int source = in.source();

    inputRamp.setTarget(inputGain(preset));
    float* inMain = nullptr;
    float* inSide = nullptr;
    if (source < 0) {
        // The ramp advances even without an input, so a bus that comes back later does not start
        // in the middle of an old glide.
        inputRamp.skip(n);
    } else {
        inMain = buffer.getWritePointer(in.first[source]);
        if (in.channels[source] > 1) inSide = buffer.getWritePointer(in.first[source] + 1);
        applyRamp(inputRamp, inMain, inSide, n);
        // Done after the gain, which can itself push a huge finite sample to infinity.
        scrubNonFinite(inMain, n);
        if (inSide != nullptr) scrubNonFinite(inSide, n);
    }

    const auto* outputBus = getBus(false, 0);
    const int outputs = outputBus != nullptr ? outputBus->getNumberOfChannels() : 0;
    // Outputs use the buffer's first channels, which also hold the main input. The engine can
    // therefore get the same memory as input and output. With a single output channel, both output
    // pointers are equal.
    float* outLeft = outputs > 0 ? buffer.getWritePointer(0) : nullptr;
    float* outRight = outputs > 1 ? buffer.getWritePointer(1) : outLeft;
    const auto renderSpan = [&](int from, int count) {
        const auto at = [from](float* p) { return p != nullptr ? p + from : nullptr; };
        engine.process(at(inMain), at(inSide), at(outLeft), at(outRight), count);
    };

    int pos = 0;
    // The block is rendered in pieces so that each event takes effect at its own sample. With 512
    // samples and events at 100, 100 and 600, the engine renders 0 to 100, takes both events,
    // renders 100 to 512 and takes the last. An event lying before the current position is handled
    // at once.
    for (const auto event : midi) {
        if (event.samplePosition >= pos) {
            const int end = std::min(event.samplePosition, n);
            if (end > pos) renderSpan(pos, end - pos);
            pos = std::max(pos, end);
        }
        int morph = 0;
        if (morphFromMidi(preset, event.data, event.numBytes, morph)) {
            // morphParam is left alone, so the next block still recognises the parameter as
            // unmoved and keeps this value.
            liveMorph = controls.morph = morph;
            if (controls != lastControls) {
                applyPatch(preset, controls);
                lastControls = controls;
            }
        }
        engine.handleMidi(event.data, event.numBytes);
    }
    if (pos < n) renderSpan(pos, n - pos);

    // The right channel is passed only when it differs from the left, otherwise the gain would be
    // applied twice to the same samples.
    outputRamp.setTarget(outputGain(preset));
    if (outLeft != nullptr)
        applyRamp(outputRamp, outLeft, outRight != outLeft ? outRight : nullptr, n);
    else
        outputRamp.skip(n);
    meterOutput(buffer, outputs);

    // Channels past the outputs may still hold the second bus's input.
    for (int ch = outputs; ch < buffer.getNumChannels(); ++ch) buffer.clear(ch, 0, n);
    // The LV2 client writes whatever stays in the buffer to its MIDI output.
    midi.clear();
}

void ZarnVocoderProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer,
                                                juce::MidiBuffer& midi) {
    // Nothing is rendered in bypass, but the engine still gets the events, so a note released
    // meanwhile is not missed.
    for (const auto event : midi) engine.handleMidi(event.data, event.numBytes);
    buffer.clear();
    midi.clear();
}

void ZarnVocoderProcessor::setFromHostPort(int index, float plain) {
    if (index < 0 || index >= kParamCount || !std::isfinite(plain)) return;
    auto* param = parameters[std::size_t(index)];
    auto& port = hostPorts[std::size_t(index)];
    // The base is written before the value, because a value other than NaN is what marks the port
    // as waiting. The parameter itself is not touched here; applyHostPorts does that later.
    port.base.store(paramValues[std::size_t(index)]->load());
    port.value.store(param->getNormalisableRange().snapToLegalValue(plain));
}

void ZarnVocoderProcessor::applyHostPorts() {
    for (int i = 0; i < kParamCount; ++i) {
        auto& port = hostPorts[std::size_t(i)];
        float value = port.value.load();
        if (std::isnan(value)) continue;
        auto* param = parameters[std::size_t(i)];
        // If the parameter has moved since the port wrote, the port value is older and is dropped
        // without being applied.
        if (sameValue(paramValues[std::size_t(i)]->load(), port.base.load()))
            param->setValueNotifyingHost(param->convertTo0to1(value));
        // A newer value from the audio thread stays for the next tick.
        port.value.compare_exchange_strong(value, std::numeric_limits<float>::quiet_NaN());
    }
}

void ZarnVocoderProcessor::timerCallback() {
    applyHostPorts();
    const int latency = pendingLatency.load();
    // Reported only on a difference, since the host is notified of a latency change and may
    // restart its processing.
    if (latency != getLatencySamples()) setLatencySamples(latency);
}

//==============================================================================
// Saved state.

void ZarnVocoderProcessor::getStateInformation(juce::MemoryBlock& destData) {
    auto state = apvts.copyState();
    state.setProperty("stateVersion", kStateVersion, nullptr);
    // The preset is saved by id rather than index, so a state still finds it after the bank is
    // reordered.
    const int program = currentProgram.load();
    if (validProgram(program))
        state.setProperty(
            "preset", juce::String::fromUTF8(presets[std::size_t(program)]->id.c_str()), nullptr);
    else
        state.removeProperty("preset", nullptr);
    state.setProperty("editorScale", double(editorScale.load()), nullptr);
    if (const auto xml = state.createXml()) copyXmlToBinary(*xml, destData);
}

namespace {

// A whole attribute read as a finite number, or nothing.
std::optional<double> storedNumber(const juce::XmlElement& e, const char* attribute) {
    if (!e.hasAttribute(attribute)) return std::nullopt;
    const std::string text = e.getStringAttribute(attribute).toStdString();
    double v = 0.0;
    const char* end = text.data() + text.size();
    // The whole text must be a number, whatever the system's locale: "64" is accepted, "64 dB" and
    // " 64" are not. "1e999" fails as out of range, and "inf" parses but is turned away by the
    // finiteness test.
    const auto [stop, error] = std::from_chars(text.data(), end, v);
    if (error != std::errc() || stop != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The value the state holds for a parameter: that of the first PARAM child with its id.
std::optional<double> storedValue(const juce::XmlElement& root, const juce::String& id) {
    // The first match decides, even when its value is unusable; later duplicates are not
    // consulted.
    for (const auto* child : root.getChildWithTagNameIterator("PARAM"))
        if (child->getStringAttribute("id") == id) return storedNumber(*child, "value");
    return std::nullopt;
}

// A stored number as the parameter can hold it: clamped to its range, on its grid.
float legalValue(const juce::RangedAudioParameter& parameter, double v) {
    const auto& range = parameter.getNormalisableRange();
    // Clamped as a double first, because converting something like 1e300 to float is undefined. In
    // the decibel range that value becomes 24, and 3.14 becomes 3.1. The number must be finite.
    return range.snapToLegalValue(float(std::clamp(v, double(range.start), double(range.end))));
}

} // namespace

// Checks the header, the text and the root tag before changing anything, so a rejected state
// leaves the processor as it was.
void ZarnVocoderProcessor::setStateInformation(const void* data, int sizeInBytes) {
    if (data == nullptr || sizeInBytes <= int(kStateHeaderBytes)) return;
    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != 0x21324356) return; // "VC2!"
    const auto length = std::int32_t(juce::ByteOrder::littleEndianInt(bytes + 4));
    if (length <= 0) return;
    // The shorter of the declared and the delivered length is used, so a wrong length field cannot
    // lead past the data.
    const std::string_view text(
        bytes + kStateHeaderBytes,
        std::min(std::size_t(length), std::size_t(sizeInBytes) - kStateHeaderBytes));
    if (!acceptableStateText(text)) return;

    const auto xml = juce::parseXML(juce::String::fromUTF8(text.data(), int(text.size())));
    const auto stateType = apvts.state.getType();
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(stateType.toString())) return;

    const juce::String presetId = xml->getStringAttribute("preset");
    const double scale = xml->getDoubleAttribute("editorScale", 1.0);
    // NaN is handled apart because a clamp would let it through.
    editorScale =
        std::isnan(scale) ? 1.0f : std::clamp(float(scale), kMinEditorScale, kMaxEditorScale);
    int index = -1;
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (presets[i] && presetId == juce::String::fromUTF8(presets[i]->id.c_str()))
            index = int(i);

    // Held to the end, so the audio side sees the replaced parameters, the selection and the
    // converted trims as one change.
    const std::lock_guard lock(presetLock);
    const SelectionPhase phase(presetSeq);

    // Rebuilt from the known parameters alone, in the parameter tree's own order, so that
    // the next save is the processor's own whatever the text held. A parameter the state
    // does not hold, or holds as something other than a finite number, keeps its value.
    juce::ValueTree tree(stateType);
    for (const auto& current : apvts.copyState()) {
        const juce::String id = current.getProperty("id");
        const auto* parameter = apvts.getParameter(id);
        const auto stored = storedValue(*xml, id);
        const float value = stored && parameter != nullptr ? legalValue(*parameter, *stored)
                                                           : float(current.getProperty("value"));
        tree.appendChild(juce::ValueTree("PARAM", {{"id", id}, {"value", value}}), nullptr);
    }
    apvts.replaceState(tree);

    // A known id is selected without pushing, which keeps the restored knob values. An unknown id
    // falls back to preset 0 with its own values. Without an id the current program stays.
    if (index != -1)
        selectPresetLocked(index, false);
    else if (presetId.isNotEmpty())
        selectPresetLocked(0, true);

    // The first format stored the trims with the preset's own trim included.
    const int version = xml->getIntAttribute("stateVersion", 0);
    const int program = currentProgram.load();
    if (version < kStateVersion && validProgram(program)) {
        const Preset& p = *presets[std::size_t(program)];
        // An older total of 5 dB with a preset trim of 3 becomes 2, and the two add up to 5 again.
        // The numbers come from the text rather than the tree, which is already clamped: 30 with a
        // trim of 10 gives 20, not 14. Missing entries count as totals of 0 and 24.
        const double storedInput = storedValue(*xml, kParams[pInput].id).value_or(0.0);
        const double storedOutput = storedValue(*xml, kParams[pOutput].id).value_or(24.0);
        if (auto* input = apvts.getParameter(kParams[pInput].id))
            setParam(input, legalValue(*input, storedInput - p.inputTrimDb));
        if (auto* output = apvts.getParameter(kParams[pOutput].id))
            setParam(output, legalValue(*output, storedOutput - p.outputTrimDb));
    }
}

//==============================================================================

double ZarnVocoderProcessor::getTailLengthSeconds() const {
    return 0.0;
}
bool ZarnVocoderProcessor::acceptsMidi() const {
    return true;
}
bool ZarnVocoderProcessor::producesMidi() const {
    return false;
}
bool ZarnVocoderProcessor::isMidiEffect() const {
    return false;
}
bool ZarnVocoderProcessor::hasEditor() const {
    return true;
}

juce::AudioProcessorEditor* ZarnVocoderProcessor::createEditor() {
    return new ZarnVocoderEditor(*this);
}

bool ZarnVocoderProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const {
    // The output must be stereo, while an input may be off, mono or stereo; processBlock passes no
    // second channel for a mono source.
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo()) return false;
    for (const auto& set : layouts.inputBuses)
        if (!set.isDisabled() && set != juce::AudioChannelSet::mono() &&
            set != juce::AudioChannelSet::stereo())
            return false;
    return true;
}

} // namespace zarn

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() {
    auto* processor = new zarn::ZarnVocoderProcessor();
    // Announced before the return, while the LV2 layer's slot is still set. With no slot set, the
    // call does nothing. The caller takes ownership of the processor.
    zarn::lv2::announceProcessor(processor);
    return processor;
}
