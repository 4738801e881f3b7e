/*
 * Mixes one sample at a time from the voices the allocator has in use, each an oscillator scaled
 * by its envelope word. Envelopes advance on every fourth sample, after the mix, and envWord holds
 * their output in between. A changed key therefore reaches the pitch at the next mix, a changed
 * gate only at the next control tick.
 */
#include "dsp/carrier_synth.h"

#include "dsp/tables.h"

#include <algorithm>

namespace zarn {

CarrierSynth::CarrierSynth() {
    for (auto& v : voices_) v.osc.setParam(OscA::Param::wave, 2); // saw
    setParams(params_);
    reset(kDefaultSeed);
}

void CarrierSynth::setParams(const Params& p) {
    params_ = p;
    // Shapes outside the three known ones act as logarithmic.
    const Adsr::Shape shape =
        p.shape >= 0 && p.shape <= 2 ? static_cast<Adsr::Shape>(p.shape) : Adsr::Shape::logarithmic;
    for (auto& v : voices_) {
        v.osc.setParams(p.coarse, p.fine, p.kbt);
        v.env.setParams(shape, p.attack, p.decay, p.sustain, p.release, false);
    }
    outLevelWord_ = synth_tables::kOutLevel[knob::clamp(p.outLevel)];
}

void CarrierSynth::setNumVoices(int n) {
    n = std::clamp(n, 1, VoiceAllocator::kMaxVoices);
    // Voices beyond the count are no longer ticked; without this they would come back at their old
    // level when the count rises.
    for (int j = n; j < VoiceAllocator::kMaxVoices; ++j) {
        voices_[j].env.reset();
        voices_[j].envWord = 0;
    }
    allocator.setNumVoices(n);
}

void CarrierSynth::reset(uint32 seed) {
    for (auto& v : voices_) {
        seed = lcgNext(seed);
        v.osc.reset(phaseFromLcg(seed));
        v.env.reset();
        v.envWord = 0;
    }
    allocator.reset();
    mix_ = 0;
    controlPhase_ = 0;
}

// A retriggered voice sees the gate low for one tick, which restarts its envelope.
void CarrierSynth::controlTick() {
    for (int j = 0; j < allocator.numVoices(); ++j) {
        VoiceAllocator::VoiceSlot& slot = allocator.voices[j];
        const int gate = slot.gate && !slot.retrigger ? dsp24::kControlUnity : 0;
        // Cleared after one low tick, so the next tick sees the gate rise and attacks from the
        // current level, not from zero.
        slot.retrigger = false;
        voices_[j].envWord = voices_[j].env.tick(gate, 0, dsp24::kControlUnity);
    }
}

int CarrierSynth::processSample() {
    using namespace dsp24;
    int32 out = mix_;
    if (params_.doubleOutput) out = clampWord(2 * int64{mix_});

    int32 m = 0;
    for (int j = 0; j < allocator.numVoices(); ++j) {
        Voice& voice = voices_[j];
        const int pitch = OscA::noteSignal(allocator.voices[j].key, allocator.bend);
        const int32 s = voice.osc.processSample(pitch, 0, 0, 0, 0, 0);
        // A full envelope word gives 8 * 0x200000 = 2^24, the scale that store removes, so s
        // passes at unity.
        const int32 v = store(8 * int64{s} * voice.envWord);
        m = store(load(m) + mul(v, outLevelWord_));
    }
    mix_ = m;

    if (controlPhase_ == 3) controlTick();
    controlPhase_ = (controlPhase_ + 1) & 3;
    return out;
}

} // namespace zarn
