// The sixteen-band vocoder: an analysis bank that follows the level of each band
// of the modulator, and synthesis banks that impose those levels on a carrier.
//
// Both banks take 96 kHz words in `processAudio`, decimate by four and run their
// band filters at 24 kHz in `controlTick`. The band filters of both share one
// coefficient table, vocoder_tables::kBandFilters.
#pragma once

#include "dsp/dsp24.h"

#include <array>

namespace zarn {

// Filter states of one bank, laid out band-parallel: per section (up to four per
// band) the older and the newer state word of all sixteen bands side by side, each
// word in a 64-bit lane as the band loop computes it. Some band-parallel loops keep
// only the low 32 bits of a lane right; a bank changing its instruction set
// sign-extends them.
struct VocoderBandStates {
    int64 older[4][16]{};
    int64 newer[4][16]{};
};

// Instruction sets the band loops are built for. `Scalar` is the portable
// reference, one band after another; `Baseline` runs the bands side by side on
// the compiler's default target (SSE2 on x86-64); the others are chosen at run
// time where the processor has them. Every set gives the same words.
enum class VocoderIsa { Scalar, Baseline, Avx2, Avx512 };
inline constexpr int kVocoderIsaCount = 4;

// Whether this processor runs `isa`.
bool vocoderIsaAvailable(VocoderIsa isa);

// The fastest set this processor runs, found once; new banks start with it.
VocoderIsa vocoderBestIsa();

struct VocoderKernels;

// The kernels of `isa`; set once per bank, so that its per-sample call goes
// straight to them.
const VocoderKernels* vocoderKernels(VocoderIsa isa);

// The synthesis rate filters' states and the words they hand to and from the band
// bank. Older and newer state word of the four decimator sections (at 0, 2, 4, 6)
// and the four interpolator sections (at 1, 3, 5, 7), in 64-bit lanes as the band
// states; the words beside them are kept in 64 bits too.
struct VocoderRateStates {
    int64 older[8]{};
    int64 newer[8]{};
    int64 decimated = 0; // latest 24 kHz carrier sample
    int64 bankOut = 0;   // latest 24 kHz band-bank output
    int64 held = 0;      // bank output feeding the interpolator
};

// The synthesis bank's band sources, as its band loops read them.
struct VocoderBandSources {
    // For the scalar loop: the envelope each band reads, and an all-ones mask for a
    // band with a source (zero for a silenced one).
    std::array<int32, 16> index{};
    std::array<int32, 16> mask{};
    // For the band-parallel loops, as permute indices in the layout of their 64-bit
    // lanes: per band the envelope it reads, then kNone for the lane's high half;
    // kNone for a silenced band.
    static constexpr int32 kNone = 16;
    static constexpr std::array<int32, 32> none() {
        std::array<int32, 32> s{};
        for (auto& i : s) i = kNone;
        return s;
    }
    std::array<int32, 32> lanes = none();
};

class VocoderAnalysis {
  public:
    VocoderAnalysis() { reset(); }

    void reset();

    // Pre-emphasis of the band input (a first-order high boost, unity at 0 Hz).
    void setEmphasis(bool on) { emphasis = on; }

    // One 96 kHz modulator word; true on every fourth call, when a new 24 kHz
    // sample waits for controlTick. After reset the first tick is the fourth call.
    bool processAudio(int x);

    // One 24 kHz analysis step: updates the band envelopes.
    void controlTick();

    // Whether every state word and envelope is zero: then a zero input keeps it so
    // (only the decimation phase moves on), and controlTick changes nothing.
    bool atRest() const;

    // Runs the band loop on `isa`; false, changing nothing, where it is unavailable.
    bool setInstructionSet(VocoderIsa isa);
    VocoderIsa instructionSet() const;

    // Band envelopes, read by the synthesis banks.
    std::array<int32, 16> envelope{};

  private:
    friend struct VocoderKernels;

    const VocoderKernels* kernels = vocoderKernels(vocoderBestIsa());
    bool emphasis = true;
    std::array<int32, 2> decimator{}; // 96 kHz low-pass state, older first
    int32 decimated = 0;              // latest 24 kHz sample
    int phase = 0;                    // 0..3, position in the decimation by four
    int32 emphasisState = 0;
    VocoderBandStates bands{};
    std::array<int32, 16> peak{}; // first envelope stage per band
};

class VocoderSynthesis {
  public:
    VocoderSynthesis();

    // Clears the filter states; band sources and level stay.
    void reset();

    // Band `band` (0..15) takes the analysis envelope of band source - 1, or
    // nothing for source 0. Bands outside 0..15 are ignored.
    void setBandSource(int band, int source);

    void setLevel(int value);

    // The level's word from the stored knob (the target of the level ramp).
    int32 levelWord() const;
    // The output gain word, where the level ramp stands.
    void setLevelWord(int32 w) { gainWord = w; }

    // One 96 kHz carrier word in, one output word out. `tick` marks the samples
    // on which the caller runs controlTick afterwards.
    int processAudio(int x, bool tick);

    // One 24 kHz band-bank step, weighted by the analysis envelopes.
    void controlTick(const VocoderAnalysis& analysis);

    // Whether every filter state and the words between the rates are zero: then a
    // zero carrier gives 0 and leaves the bank as it is, whatever the analysis
    // holds, in processAudio and in controlTick.
    bool atRest() const;

    // Runs the band loop and the rate filters on `isa`; false, changing nothing,
    // where it is unavailable.
    bool setInstructionSet(VocoderIsa isa);
    VocoderIsa instructionSet() const;

    // Output gain, kLevelTable[level] once the level ramp has arrived.
    int32 gainWord = 0;

  private:
    friend struct VocoderKernels;

    int level = 64;
    const VocoderKernels* kernels = vocoderKernels(vocoderBestIsa());
    VocoderBandSources sources{};
    VocoderRateStates rate{};
    VocoderBandStates bands{};
};

// A stand-alone two-input vocoder: one analysis bank and one synthesis bank.
// The banks are its controls (level, band sources, emphasis), so they are open.
class Vocoder {
  public:
    Vocoder() { reset(); }

    void reset();
    void setBandMap(const std::array<int, 16>& map);

    // Inputs are clamped to the word range. With `monitor` set the clamped
    // modulator is returned, otherwise the vocoded carrier.
    int processSample(int modulator, int carrier);
    void process(const int* modulator, const int* carrier, int* out, int n);

    VocoderAnalysis analysis;
    VocoderSynthesis synthesis;
    bool monitor = false;
};

} // namespace zarn
