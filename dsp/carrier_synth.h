// A small self-contained polyphonic synthesizer: one saw OscA and one Adsr per
// voice, played through its own VoiceAllocator. Its two static functions draw
// the start phases of every oscillator of the system from a seed.
#pragma once

#include "dsp/adsr.h"
#include "dsp/dsp24.h"
#include "dsp/osc_a.h"
#include "dsp/voice_allocator.h"

#include <array>

namespace zarn {

class CarrierSynth {
  public:
    struct Params {
        int coarse = 64;
        int fine = 64;
        int kbt = 64;
        int shape = 0; // the envelope's attack shape
        int attack = 23;
        int decay = 77;
        int sustain = 127;
        int release = 51;
        int outLevel = 127;
        bool doubleOutput = false;
    };

    static constexpr uint32 kDefaultSeed = 0x5EED1234;

    // 32-bit linear congruential step that never returns 0.
    static uint32 lcgNext(uint32 x) {
        const uint32 y = x * 196314165u + 907633515u;
        return y != 0 ? y : 907633515u;
    }
    // The top 24 bits of a generator value as a start phase.
    static int phaseFromLcg(uint32 x) { return dsp24::sext24(x >> 8); }

    // Notes reach the synth through its allocator.
    VoiceAllocator allocator;

    CarrierSynth();

    void setParams(const Params& p);
    const Params& params() const { return params_; }
    void setNumVoices(int n);
    void reset(uint32 seed);
    void controlTick();
    int processSample();

  private:
    struct Voice {
        OscA osc;
        Adsr env;
        int32 envWord = 0; // envelope output of the last control tick
    };

    Params params_;
    std::array<Voice, VoiceAllocator::kMaxVoices> voices_{};
    int32 outLevelWord_ = 0;
    int32 mix_ = 0; // the last mixed sample; the output lags it by one
    int controlPhase_ = 0;
};

} // namespace zarn
