// Rational-ratio resampling between the host rate and the 96 kHz island rate.
// Each direction is a polyphase resampler whose prototype is a Kaiser-windowed
// sinc; every row is normalised to unit DC gain, and the filter lengths are
// chosen so that the delays are whole host samples the Engine can report.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <vector>

namespace zarn {

// The rows of one polyphase filter. A design depends only on its key, so every resampler
// in the process that asks for the same key shares one, read-only: instances and channels
// at one rate hold each table once. It lives as long as its last holder.
class ResamplerDesign {
  public:
    struct Key {
        std::int32_t phases = 1;
        std::int32_t length = 0; // prototype length; it has length + 1 taps
        double cutoff = 0;       // a fraction of the common rate
        double beta = 0;         // of the Kaiser window
        auto operator<=>(const Key&) const = default;
    };

    // Designs the prototype and splits it into rows (slow; allocates).
    explicit ResamplerDesign(const Key& key);
    // The design for a key: the one already held in the process, or a new one. Locks
    // and allocates: for preparation only, never on the audio thread.
    static std::shared_ptr<const ResamplerDesign> shared(const Key& key);
    // How many designs the process holds.
    static int held();

    std::int32_t taps = 0;            // per row: floor(length / phases) + 1
    std::vector<double> coefficients; // phases x taps, each row oldest-sample-first
};

class PolyphaseResampler {
  public:
    // Stop-band attenuation of every prototype of the rate converters.
    static constexpr double kStopBandDb = 110.0;

    static double kaiserBeta(double attenuationDb);
    // Prototype length for a transition width given as a fraction of the filter's rate.
    static double kaiserLength(double attenuationDb, double transition);

    // Takes the filter's design, shared with every resampler of the same design
    // (locks and allocates; never on the audio thread).
    void prepareHalf(int phases, int step, int length, double cutoff, double beta);
    void reset();
    // Consumes count inputs and returns how many outputs were written.
    int process(const double* in, int count, double* out);

    bool designed() const { return taps > 0; }
    int tapsPerRow() const { return taps; }
    int rows() const { return phases; }
    const double* row(int p) const { return design->coefficients.data() + std::size_t(p) * taps; }

    // While the newest taps inputs are all exactly zero, every output is +0 (each product
    // is a zero and the sums start from +0), so it is written without its dot product;
    // only the phase moves on. Off, every output is summed: the reference to compare with.
    bool skipAtRest = true;

  private:
    std::int32_t phases = 1;
    std::int32_t step = 1;
    std::int32_t stepWhole = 1; // step = stepWhole * phases + stepRest
    std::int32_t stepRest = 0;
    std::int32_t taps = 0;
    std::shared_ptr<const ResamplerDesign> design;
    // Inputs per pass, and outputs gathered before they are summed.
    static constexpr int kChunk = 64;
    static constexpr int kMaxPending = 64;

    std::vector<double> history; // inputs oldest first; the last taps - 1 end before `fill`
    std::int32_t fill = 0;
    std::int32_t phase = 0;
    std::int64_t need = 1;
    std::int32_t zeros = 0; // how many of the newest inputs are exactly zero, up to taps

    // phase + step in whole inputs and a remaining phase, without dividing.
    void nextPhase() {
        int s = phase + stepRest;
        need = stepWhole;
        if (s >= phases) {
            s -= phases;
            ++need;
        }
        phase = s;
    }
    // The outputs of count zero inputs while every window is zero.
    int zerosAtRest(int count, double* out);
};

class RateConverter {
  public:
    static constexpr int kIslandRate = 96000;
    static constexpr int kFifoSize = 32;

    // Designs both directions for a host rate; `extraIslandSamples` is a delay the
    // caller adds on the island side before converting back (counted in outDelay).
    bool prepare(double hostRate, int extraIslandSamples);
    void reset();
    int toIsland(const double* in, int count, double* out);
    // Exactly `want` host samples: a surplus waits in the fifo, a shortfall is zeros.
    int toHostBlock(const double* in, int count, double* out, int want);
    int toHost(const double* in, int count, double* out);
    // Both directions skip the sums of a window that is all zero (see PolyphaseResampler).
    void setSkipAtRest(bool on) { up.skipAtRest = down.skipAtRest = on; }

    std::int32_t hostRate = 0;
    bool identity = false;
    std::int32_t islandTerm = 1; // L
    std::int32_t hostTerm = 1;   // M
    double passBand = 0;
    double stopIn = 0;
    double stopOut = 0;
    std::int32_t inDelay = 0;
    std::int32_t outDelay = 0;

  private:
    PolyphaseResampler up;
    PolyphaseResampler down;
    double fifo[kFifoSize] = {};
    std::int32_t fifoCount = 0;
};

// Rounds a host rate to whole hertz (halves away from zero) and checks the
// supported range; refuses NaN, infinities and absurd values before converting.
bool roundHostRate(double rate, std::int32_t& rounded);

// Pass-band edge for a host rate below the island's: 0.45 of it, raised to 20 kHz
// from 44100 Hz on so that the audio band stays whole.
double hostPassBand(std::int32_t rate);

// The ratio to / from in lowest terms as up / down; false when either term
// exceeds 2048 (the prototype would grow too long).
bool reducedRatio(std::int32_t from, std::int32_t to, std::int32_t& up, std::int32_t& down);

} // namespace zarn
