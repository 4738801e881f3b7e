#include "engine/converters.h"
#include "engine/resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace zarn {
namespace {

// Per host rate: the converter pair and the input converter model's two stages.
struct RateCase {
    double rate;
    int L, M;
    double passBand, stopIn, stopOut;
    int inDelay, outDelay, outDelayExtra6;
    bool doubled;
    int upDelay, L2, M2, downDelay;
};

const RateCase kRates[] = {
    {96000, 1, 1, 0, 0, 0, 0, 0, 6, false, 0, 1, 2, 72},
    {48000, 2, 1, 21600, 24000, 26400, 72, 36, 39, true, 72, 1, 2, 36},
    {44100, 320, 147, 20000, 22050, 24100, 77, 39, 41, true, 77, 80, 147, 25},
    {192000, 1, 2, 43200, 48000, 52800, 143, 72, 84, false, 0, 1, 4, 144},
};

TEST(RateConverter, DesignPerRate) {
    for (const auto& c : kRates) {
        for (int extra : {0, 6}) {
            RateConverter rc;
            ASSERT_TRUE(rc.prepare(c.rate, extra)) << c.rate;
            EXPECT_EQ(rc.islandTerm, c.L) << c.rate;
            EXPECT_EQ(rc.hostTerm, c.M) << c.rate;
            EXPECT_EQ(rc.identity, c.rate == 96000) << c.rate;
            EXPECT_DOUBLE_EQ(rc.passBand, c.passBand) << c.rate;
            EXPECT_DOUBLE_EQ(rc.stopIn, c.stopIn) << c.rate;
            EXPECT_DOUBLE_EQ(rc.stopOut, c.stopOut) << c.rate;
            EXPECT_EQ(rc.inDelay, c.inDelay) << c.rate;
            EXPECT_EQ(rc.outDelay, extra ? c.outDelayExtra6 : c.outDelay) << c.rate;
        }
        AdcModel adc;
        ASSERT_TRUE(adc.prepare(c.rate, 256)) << c.rate;
        EXPECT_EQ(adc.doubled, c.doubled) << c.rate;
        EXPECT_EQ(adc.upDelay, c.upDelay) << c.rate;
        EXPECT_EQ(adc.islandTerm, c.L2) << c.rate;
        EXPECT_EQ(adc.hostTerm, c.M2) << c.rate;
        EXPECT_EQ(adc.downDelay, c.downDelay) << c.rate;
    }
}

TEST(RateConverter, PassBandIsRaisedOnlyFrom44100To44444) {
    struct Case {
        double rate, passBand;
    };
    // 44400 and 44800 lie on either side of 20000 / 0.45 Hz.
    const Case cases[] = {
        {8000, 3600}, {44000, 19800}, {44100, 20000}, {44400, 20000}, {44800, 20160},
    };
    for (const auto& c : cases) {
        RateConverter rc;
        ASSERT_TRUE(rc.prepare(c.rate, 0)) << c.rate;
        EXPECT_DOUBLE_EQ(rc.passBand, c.passBand) << c.rate;
        EXPECT_DOUBLE_EQ(rc.stopOut, c.rate - c.passBand) << c.rate;
        AdcModel adc;
        ASSERT_TRUE(adc.prepare(c.rate, 64)) << c.rate;
        EXPECT_DOUBLE_EQ(adc.x2Pass, c.passBand) << c.rate;
        EXPECT_DOUBLE_EQ(adc.pass48, std::min(c.passBand, 21600.0)) << c.rate;
    }
}

TEST(RateConverter, AcceptsAndRefusesRates) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double rate;
        bool ok;
    };
    const Case cases[] = {
        {8000, true},          {768000, true},    {7999.5, true}, {768000.4, true}, {44100, true},
        {7999.4, false},       {768000.5, false}, {44101, false}, {0, false},       {-48000, false},
        {std::nan(""), false}, {inf, false},      {-inf, false},  {1e300, false},
    };
    for (const auto& c : cases) {
        RateConverter rc;
        EXPECT_EQ(rc.prepare(c.rate, 0), c.ok) << c.rate;
        AdcModel adc;
        EXPECT_EQ(adc.prepare(c.rate, 64), c.ok) << c.rate;
        if (!c.ok) {
            EXPECT_FALSE(rc.identity);
            EXPECT_EQ(rc.islandTerm, 1);
            EXPECT_EQ(rc.hostTerm, 1);
        }
    }
}

TEST(RateConverter, UnpreparedConverterIsInert) {
    // Never prepared, refused, and refused after an earlier success: nothing runs.
    for (bool preparedBefore : {false, true}) {
        RateConverter rc;
        AdcModel adc;
        adc.reset(1, 0);
        if (preparedBefore) {
            ASSERT_TRUE(rc.prepare(48000, 6));
            ASSERT_TRUE(adc.prepare(48000, 64));
        }
        EXPECT_FALSE(rc.prepare(44101, 0));
        EXPECT_FALSE(adc.prepare(44101, 64));
        EXPECT_EQ(rc.inDelay, 0);
        EXPECT_EQ(rc.outDelay, 0);
        EXPECT_FALSE(adc.prepared);
        rc.reset();
        adc.reset(1, 1);
        double in[4] = {1, 2, 3, 4}, out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        EXPECT_EQ(rc.toIsland(in, 4, out), 0);
        EXPECT_EQ(rc.toHostBlock(in, 4, out, 4), 0);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], 0.0);
        std::int32_t words[16];
        EXPECT_EQ(adc.process(in, 4, words), 0);
    }
}

TEST(PolyphaseResampler, RowWithoutTapsStaysSilent) {
    // Four rows over a two-tap prototype: rows 2 and 3 lie wholly beyond it and sum
    // to 0, so they are left at zero rather than divided by their sum.
    PolyphaseResampler r;
    r.prepareHalf(4, 1, 1, 0.1, PolyphaseResampler::kaiserBeta(110));
    ASSERT_EQ(r.tapsPerRow(), 1);
    EXPECT_EQ(r.row(2)[0], 0.0);
    EXPECT_EQ(r.row(3)[0], 0.0);
    const double in[3] = {1, 1, 1};
    double out[12];
    ASSERT_EQ(r.process(in, 3, out), 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(out[i], i % 4 < 2 ? 1.0 : 0.0) << i;
}

TEST(PolyphaseResampler, EveryRowHasUnitDcGain) {
    PolyphaseResampler r;
    r.prepareHalf(320, 147, 2 * 320 * 77, 21025.0 / 14112000.0,
                  PolyphaseResampler::kaiserBeta(110));
    ASSERT_EQ(r.tapsPerRow(), 155);
    for (int p = 0; p < r.rows(); ++p) {
        double sum = 0;
        for (int j = 0; j < r.tapsPerRow(); ++j) sum += r.row(p)[j];
        EXPECT_NEAR(sum, 1.0, 1e-12) << p;
    }
}

// The rows depend on the prototype alone (not on the step), so every resampler asking
// for one shares one table, which lives exactly as long as some resampler holds it.
TEST(ResamplerDesign, OneTablePerPrototypeHeldByItsUsers) {
    const double beta = PolyphaseResampler::kaiserBeta(110);
    const double cutoff = 21025.0 / 14112000.0;
    const int before = ResamplerDesign::held();
    {
        PolyphaseResampler a, b, c;
        a.prepareHalf(320, 147, 2 * 320 * 77, cutoff, beta);
        b.prepareHalf(320, 1, 2 * 320 * 77, cutoff, beta);
        c.prepareHalf(320, 147, 2 * 320 * 77, cutoff * 1.001, beta);
        EXPECT_EQ(a.row(5), b.row(5));
        EXPECT_NE(a.row(5), c.row(5));
        EXPECT_EQ(ResamplerDesign::held(), before + 2);

        // The shared table is the one a resampler would design for itself.
        const ResamplerDesign own({320, 2 * 320 * 77, cutoff, beta});
        ASSERT_EQ(own.taps, a.tapsPerRow());
        EXPECT_TRUE(std::equal(own.coefficients.begin(), own.coefficients.end(), a.row(0)));

        a.prepareHalf(147, 320, 2 * 320 * 39, cutoff, beta); // b still holds the first
        EXPECT_EQ(ResamplerDesign::held(), before + 3);
        b = PolyphaseResampler{};
        EXPECT_EQ(ResamplerDesign::held(), before + 2);
    }
    EXPECT_EQ(ResamplerDesign::held(), before);
}

TEST(PolyphaseResampler, KaiserFormulas) {
    EXPECT_DOUBLE_EQ(PolyphaseResampler::kaiserBeta(110), 0.1102 * 101.3);
    EXPECT_NEAR(PolyphaseResampler::kaiserBeta(30), 0.5842 * std::pow(9.0, 0.4) + 0.07886 * 9,
                1e-12);
    EXPECT_EQ(PolyphaseResampler::kaiserBeta(20), 0.0);
    EXPECT_DOUBLE_EQ(PolyphaseResampler::kaiserLength(110, 0.01),
                     (110 - 7.95) / (14.357078426905355 * 0.01) + 1);
}

// Hann-windowed sine and cosine sums of one frequency over x[from..], so that a
// strong tone elsewhere does not leak into the reading; `window` is the window's sum.
struct Projection {
    double s = 0, c = 0, window = 0;
};
Projection project(const std::vector<double>& x, int from, double freq, double rate) {
    const int n = int(x.size()) - from;
    Projection p;
    for (int i = 0; i < n; ++i) {
        const double win = 0.5 - 0.5 * std::cos(2 * M_PI * (i + 0.5) / n);
        const double w = 2 * M_PI * freq * (i + from) / rate;
        p.s += win * x[i + from] * std::sin(w);
        p.c += win * x[i + from] * std::cos(w);
        p.window += win;
    }
    return p;
}

// Amplitude of one frequency in a stretch of signal.
double amplitudeAt(const std::vector<double>& x, int from, double freq, double rate) {
    const Projection p = project(x, from, freq, rate);
    return 2 * std::hypot(p.s, p.c) / p.window;
}

std::vector<double> sine(int n, double freq, double rate, double amplitude = 0.5) {
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = amplitude * std::sin(2 * M_PI * freq * i / rate);
    return x;
}

// Runs a host signal to the island and back in chunks, as the Engine does.
std::vector<double> roundTrip(RateConverter& in, RateConverter& out, const std::vector<double>& x,
                              int chunk) {
    std::vector<double> island(8 * chunk + 16), y(x.size());
    for (std::size_t at = 0; at < x.size(); at += chunk) {
        const int m = int(std::min<std::size_t>(chunk, x.size() - at));
        const int n = in.toIsland(x.data() + at, m, island.data());
        out.toHostBlock(island.data(), n, y.data() + at, m);
    }
    return y;
}

TEST(RateConverter, RoundTripDelaysByTheStatedWholeSamples) {
    for (const auto& c : kRates) {
        RateConverter in, out;
        ASSERT_TRUE(in.prepare(c.rate, 0));
        ASSERT_TRUE(out.prepare(c.rate, 0));
        const int delay = in.inDelay + out.outDelay;
        const int n = int(c.rate / 4);
        const double f = 3000.0;
        const auto x = sine(n, f, c.rate);
        const auto y = roundTrip(in, out, x, 256);
        double worst = 0;
        for (int i = 2 * delay + 64; i < n; ++i)
            worst = std::max(worst, std::abs(y[i] - x[i - delay]));
        // One sample of delay error at 3 kHz would leave an error of 0.1 or more.
        EXPECT_LT(worst, 1e-4) << c.rate;
    }
}

// The hardware road as the Engine runs it: input model, output model at full master
// volume, then the output converter prepared with the droop filter's 6 island samples.
std::vector<double> hardwareRoad(double rate, const std::vector<double>& x, int chunk, bool droop,
                                 int& delay) {
    AdcModel adc;
    DacModel dac;
    RateConverter out;
    EXPECT_TRUE(adc.prepare(rate, chunk));
    EXPECT_TRUE(out.prepare(rate, 6));
    dac.prepare();
    dac.droop = droop;
    dac.setMasterVolume(127);
    delay = adc.upDelay + adc.downDelay + out.outDelay;
    std::vector<std::int32_t> words(adc.maxIslandSamples(chunk));
    std::vector<double> island(words.size()), y(x.size());
    for (std::size_t at = 0; at < x.size(); at += chunk) {
        const int m = int(std::min<std::size_t>(chunk, x.size() - at));
        const int n = adc.process(x.data() + at, m, words.data());
        dac.process(words.data(), n, island.data(), nullptr);
        out.toHostBlock(island.data(), n, y.data() + at, m);
    }
    return y;
}

// How far a sine of the given frequency in x[from..] lags behind sin(2 pi f i / rate),
// in samples, taken as the nearest to `expected` of the lags its phase allows.
double lagOf(const std::vector<double>& x, int from, double freq, double rate, double expected) {
    const Projection p = project(x, from, freq, rate);
    const double omega = 2 * M_PI * freq / rate;
    const double off = std::remainder(std::atan2(-p.c, p.s) - omega * expected, 2 * M_PI);
    return expected + off / omega;
}

// Phase in radians of the 5 Hz DC blocker at one frequency.
double blockerPhase(double freq, double rate) {
    const double t = std::tan(M_PI * 5 / rate);
    const double a1 = (1 - t) / (1 + t);
    const std::complex<double> z = std::polar(1.0, -2 * M_PI * freq / rate);
    return std::arg((1.0 - z) / (1.0 - a1 * z));
}

TEST(RateConverter, HardwareRoadDelaysByTheStatedWholeSamples) {
    // The sample hold of the input model leaves a staircase at high host rates, so the
    // delay is read from the phase of the returning sine rather than sample by sample.
    const double gain = 130730.0 / 131072.0; // the 18-bit code at master volume 127
    for (const auto& c : kRates) {
        for (bool droop : {false, true}) {
            const int n = int(c.rate / 4);
            const auto x = sine(n, 2000.0, c.rate);
            int delay = 0;
            const auto y = hardwareRoad(c.rate, x, 256, droop, delay);
            // Beside the delay, the two 5 Hz DC blockers lead by a little phase.
            const double lead = (blockerPhase(2000, c.rate) + blockerPhase(2000, 96000)) /
                                (2 * M_PI * 2000 / c.rate);
            EXPECT_NEAR(lagOf(y, 2 * delay + 64, 2000, c.rate, delay) + lead, delay, 0.01)
                << c.rate << " droop " << droop;
            EXPECT_NEAR(amplitudeAt(y, 2 * delay + 64, 2000, c.rate), 0.5 * gain, 0.005)
                << c.rate << " droop " << droop;
            int delay37 = 0;
            EXPECT_EQ(hardwareRoad(c.rate, x, 37, droop, delay37), y) << c.rate << " chunk 37";
        }
    }
}

TEST(RateConverter, PassAndStopBands) {
    for (const auto& c : kRates) {
        if (c.rate == 96000) continue;
        const double r = c.rate;
        // Host to island: a tone just inside the pass band passes; its image above the
        // host's Nyquist frequency (inside the stop band) is gone.
        {
            RateConverter rc;
            ASSERT_TRUE(rc.prepare(r, 0));
            const double f = rc.passBand - 10;
            const auto x = sine(int(r / 2), f, r);
            std::vector<double> island(x.size() * 8 + 16);
            const int n = rc.toIsland(x.data(), int(x.size()), island.data());
            island.resize(n);
            EXPECT_NEAR(amplitudeAt(island, 4000, f, 96000), 0.5, 5e-5) << r;
            if (r < 96000) {
                EXPECT_LT(amplitudeAt(island, 4000, r - f, 96000), 0.5 * 1e-5) << r;
            }
        }
        // Island to host: a tone at the stop edge would alias into the pass band.
        {
            RateConverter rc;
            ASSERT_TRUE(rc.prepare(r, 0));
            const double fPass = rc.passBand - 10, fStop = rc.stopOut + 10;
            for (double f : {fPass, fStop}) {
                const auto x = sine(48000, f, 96000);
                std::vector<double> host(x.size() * 8 + 16);
                const int n = rc.toHost(x.data(), int(x.size()), host.data());
                host.resize(n);
                const double alias = std::abs(r - f);
                const double a = amplitudeAt(host, 2000, f == fPass ? f : alias, r);
                if (f == fPass)
                    EXPECT_NEAR(a, 0.5, 5e-5) << r;
                else
                    EXPECT_LT(a, 0.5 * 1e-5) << r;
            }
        }
    }
}

TEST(RateConverter, ConstantInputSettlesToOneBothWays) {
    for (const auto& c : kRates) {
        RateConverter rc;
        ASSERT_TRUE(rc.prepare(c.rate, 6));
        std::vector<double> ones(4096, 1.0), out(4096 * 8 + 16);
        // The second half holds far more outputs than there are rows, so every row
        // of both directions shows its DC gain there.
        const int n = rc.toIsland(ones.data(), 4096, out.data());
        for (int i = n / 2; i < n; ++i) ASSERT_NEAR(out[i], 1.0, 1e-9) << c.rate << " " << i;
        const int m = rc.toHost(ones.data(), 4096, out.data());
        for (int i = m / 2; i < m; ++i) ASSERT_NEAR(out[i], 1.0, 1e-9) << c.rate << " " << i;
    }
}

TEST(RateConverter, OutputDoesNotDependOnChunking) {
    for (double rate : {44100.0, 48000.0, 88200.0, 192000.0}) {
        const auto x = sine(20000, 1234, rate);
        std::vector<double> reference;
        for (int chunk : {1, 7, 64, 1000}) {
            RateConverter in, out;
            ASSERT_TRUE(in.prepare(rate, 0));
            ASSERT_TRUE(out.prepare(rate, 6));
            const auto y = roundTrip(in, out, x, chunk);
            if (reference.empty())
                reference = y;
            else
                EXPECT_EQ(y, reference) << rate << " chunk " << chunk;
        }
    }
}

TEST(RateConverter, ToHostBlockPadsAndCarriesTheSurplus) {
    RateConverter rc;
    ASSERT_TRUE(rc.prepare(48000, 0));
    std::vector<double> island(64, 1.0), out(64, 9.0);
    // Two island samples make one host sample; the first input yields one at once.
    EXPECT_EQ(rc.toHostBlock(island.data(), 4, out.data(), 8), 2);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(out[i], 0.0);
    // Ten island samples make five host samples; asking for three leaves two in the fifo.
    EXPECT_EQ(rc.toHostBlock(island.data(), 10, out.data(), 3), 3);
    EXPECT_EQ(rc.toHostBlock(island.data(), 0, out.data(), 4), 2);

    RateConverter identity;
    ASSERT_TRUE(identity.prepare(96000, 0));
    double in[3] = {0.1, 0.2, 0.3}, o[3];
    EXPECT_EQ(identity.toIsland(in, 3, o), 3);
    EXPECT_EQ(o[2], 0.3);
}

// Bursts of noise between runs of zeros of every length from one sample to far beyond
// a filter's taps, some of them negative zeros: the stretches where a window is
// exactly at rest begin and end at every offset.
std::vector<double> burstsAndSilences(int n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> burst(1, 300), silence(1, 1500);
    std::uniform_real_distribution<double> value(-0.9, 0.9);
    std::vector<double> x;
    while (int(x.size()) < n) {
        for (int k = burst(rng); k > 0; --k) x.push_back(value(rng));
        const double zero = rng() % 4 == 0 ? -0.0 : 0.0;
        x.insert(x.end(), std::size_t(silence(rng)), zero);
    }
    x.resize(std::size_t(n));
    return x;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Skipping the sums of all-zero windows gives the words summing them gives, both ways.
TEST(RateConverter, SkippingWindowsAtRestChangesNoBit) {
    for (double rate : {44100.0, 48000.0, 88200.0, 192000.0}) {
        const auto x = burstsAndSilences(60000, std::uint32_t(rate));
        std::vector<double> y[2];
        for (bool skip : {false, true}) {
            RateConverter in, out;
            ASSERT_TRUE(in.prepare(rate, 0));
            ASSERT_TRUE(out.prepare(rate, 6));
            in.setSkipAtRest(skip);
            out.setSkipAtRest(skip);
            y[skip] = roundTrip(in, out, x, 37);
        }
        EXPECT_GT(*std::max_element(y[0].begin(), y[0].end()), 0.1) << rate;
        EXPECT_TRUE(sameBits(y[0], y[1])) << rate;
    }
}

} // namespace
} // namespace zarn
