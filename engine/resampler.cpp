#include "engine/resampler.h"

#include "dsp/isa.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <type_traits>

namespace zarn {
namespace {

constexpr double kStopBandDb = PolyphaseResampler::kStopBandDb;

// Modified Bessel function of order 0 by its power series.
double besselI0(double x) {
    const double quarterX2 = 0.25 * x * x;
    double sum = 1.0;
    double term = 1.0;
    for (int j = 1; j <= 199; ++j) {
        term *= quarterX2 / (double(j) * j);
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

// Four partial sums keep the multipliers busy; the summation order is ours to choose,
// but fixed: lane m of the vector sum holds the products of the taps k = m mod 4, as four
// scalar sums would, so every vector width gives the same words. One sum is bound by
// the latency of its additions, so up to four outputs are summed side by side.
using Quad = double __attribute__((vector_size(32)));
constexpr int kSideBySide = 4;

template <int N>
[[gnu::always_inline]] inline void dotN(const double* const* c, const double* const* x, int n,
                                        double* out) {
    Quad acc[N] = {};
    int k = 0;
    for (; k + 4 <= n; k += 4)
        for (int j = 0; j < N; ++j) {
            Quad ck, xk;
            std::memcpy(&ck, c[j] + k, sizeof ck);
            std::memcpy(&xk, x[j] + k, sizeof xk);
            acc[j] += ck * xk;
        }
    for (int j = 0; j < N; ++j) {
        double a0 = acc[j][0];
        for (int t = k; t < n; ++t) a0 += c[j][t] * x[j][t];
        out[j] = (a0 + acc[j][1]) + (acc[j][2] + acc[j][3]);
    }
}

// Output j is the dot product of row c[j] with the inputs x[j], each n long.
[[gnu::always_inline]] inline void dotsOf(const double* const* c, const double* const* x, int count,
                                          int n, double* out) {
    int j = 0;
    for (; j + kSideBySide <= count; j += kSideBySide) dotN<kSideBySide>(c + j, x + j, n, out + j);
    for (; j + 2 <= count; j += 2) dotN<2>(c + j, x + j, n, out + j);
    for (; j < count; ++j) dotN<1>(c + j, x + j, n, out + j);
}

using Dots = void (*)(const double* const*, const double* const*, int, int, double*);

// Baseline x86-64 runs the quads as SSE2 pairs; with AVX they are whole vectors. The
// choice is a pointer set when the library loads, not an indirect function resolved by
// the loader, which would run before the sanitizers' runtimes are ready.
void dotsBaseline(const double* const* c, const double* const* x, int count, int n, double* out) {
    dotsOf(c, x, count, n, out);
}

#ifdef ZARN_ISA_X86
ZARN_TARGET_BEGIN("avx")
void dotsAvx(const double* const* c, const double* const* x, int count, int n, double* out) {
    dotsOf(c, x, count, n, out);
}
ZARN_TARGET_END

Dots chooseDots() {
    return isa::usable(isa::Set::avx) ? dotsAvx : dotsBaseline;
}
#else
Dots chooseDots() {
    return dotsBaseline;
}
#endif

const Dots dots = chooseDots();

bool isZero(double v) {
    return v == 0.0;
}

} // namespace

bool roundHostRate(double rate, std::int32_t& rounded) {
    if (!(rate > 0.0) || !std::isfinite(rate)) return false;
    const double r = std::round(rate);
    if (r < 8000.0 || r > 768000.0) return false;
    rounded = static_cast<std::int32_t>(r);
    return true;
}

double hostPassBand(std::int32_t rate) {
    const double pass = 0.45 * rate;
    return rate >= 44100 ? std::max(pass, 20000.0) : pass;
}

bool reducedRatio(std::int32_t from, std::int32_t to, std::int32_t& up, std::int32_t& down) {
    const std::int32_t g = std::gcd(from, to);
    up = to / g;
    down = from / g;
    return up <= 2048 && down <= 2048;
}

double PolyphaseResampler::kaiserBeta(double a) {
    if (a > 50.0) return 0.1102 * (a - 8.7);
    if (a >= 21.0) return 0.5842 * std::pow(a - 21.0, 0.4) + 0.07886 * (a - 21.0);
    return 0.0;
}

double PolyphaseResampler::kaiserLength(double a, double transition) {
    return (a - 7.95) / (14.357078426905355 * transition) + 1.0;
}

ResamplerDesign::ResamplerDesign(const Key& key) {
    const int phases = key.phases;
    const int n = key.length;
    const double centre = n / 2.0;
    taps = n / phases + 1;

    // The prototype, read row by row: tap j of row p is h[p + j * phases].
    const double i0Beta = besselI0(key.beta);
    const double w = 2.0 * M_PI * key.cutoff;
    auto prototype = [&](int k) {
        if (k > n) return 0.0;
        const double t = k - centre;
        const double sinc = t == 0.0 ? 1.0 : std::sin(w * t) / (w * t);
        double v = 1.0;
        if (centre > 0.0) {
            const double u = 1.0 - (t / centre) * (t / centre);
            v = u > 0.0 ? std::sqrt(u) : 0.0;
        }
        return besselI0(key.beta * v) / i0Beta * sinc;
    };

    coefficients.assign(std::size_t(phases) * taps, 0.0);
    for (int p = 0; p < phases; ++p) {
        double* r = coefficients.data() + std::size_t(p) * taps;
        double sum = 0.0;
        for (int j = 0; j < taps; ++j) {
            // Reversed, so that each output is a dot product over oldest-first inputs.
            r[taps - 1 - j] = prototype(p + j * phases);
            sum += r[taps - 1 - j];
        }
        if (sum != 0.0)
            for (int j = 0; j < taps; ++j) r[j] /= sum;
    }
}

void PolyphaseResampler::prepareHalf(int phaseCount, int stepSize, int length, double cutoff,
                                     double beta) {
    phases = std::max(phaseCount, 1);
    step = std::max(stepSize, 1);
    stepWhole = step / phases;
    stepRest = step % phases;
    design = ResamplerDesign::shared({phases, std::max(length, 0), cutoff, beta});
    taps = design->taps;
    // Room for a run of inputs behind the kept ones, so that they move only now and then.
    history.assign(std::size_t(taps) - 1 + std::max(taps, kChunk), 0.0);
    reset();
}

void PolyphaseResampler::reset() {
    if (!designed()) return;
    std::fill(history.begin(), history.end(), 0.0);
    phase = 0;
    need = 1;
    fill = taps - 1;
    zeros = taps;
}

int PolyphaseResampler::process(const double* in, int count, double* out) {
    if (!designed()) return 0;
    // Inputs go behind the last taps - 1 of the history, a chunk at a time; the outputs
    // they complete are gathered and summed side by side, in their order.
    const double* rowOf[kMaxPending];
    const double* windowOf[kMaxPending];
    int pending = 0;
    int written = 0;
    const auto flush = [&] {
        dots(rowOf, windowOf, pending, taps, out + written);
        written += pending;
        pending = 0;
    };
    double* h = history.data();
    const int keep = taps - 1;
    for (int at = 0; at < count; at += kChunk) {
        const int m = std::min(count - at, kChunk);
        const double* x = in + at;
        // The chunk's first and last inputs that are not zero: the windows of the inputs
        // before the first, or taps inputs past the last, hold only zeros. Zero runs
        // inside a chunk are not looked for; for a sounding signal both are found at once.
        const int first = static_cast<int>(std::find_if_not(x, x + m, isZero) - x);
        if (skipAtRest && zeros == taps && first == m) {
            // The kept inputs are zeros and stay so: the history need not move.
            written += zerosAtRest(m, out + written);
            continue;
        }
        int last = m - 1;
        if (first == m)
            last = -1 - zeros; // as if a nonzero input ended the zeros before the chunk
        else
            while (x[last] == 0.0) --last;
        const int restingFrom = taps - 1 - zeros, restingAfterLast = last + taps;

        if (fill + m > static_cast<int>(history.size())) {
            std::copy(h + fill - keep, h + fill, h); // the last inputs move to the front
            fill = keep;
        }
        std::copy(x, x + m, h + fill);
        // A sounding chunk takes the loop without the test.
        const bool mayRest = skipAtRest && (std::max(restingFrom, 0) < first ||
                                            std::max(restingAfterLast, first) < m);
        const auto run = [&](auto test) {
            for (int i = 0; i < m; ++i) {
                if (--need != 0) continue;
                const bool atRest = test && (i < first ? i >= restingFrom : i >= restingAfterLast);
                while (need == 0) {
                    if (atRest) {
                        // In order behind the outputs still to be summed.
                        if (pending > 0) flush();
                        out[written++] = 0.0;
                    } else {
                        if (pending == kMaxPending) flush();
                        rowOf[pending] = row(phase);
                        windowOf[pending++] =
                            h + fill + i - keep; // the newest taps inputs, oldest first
                    }
                    nextPhase();
                }
            }
        };
        if (mayRest)
            run(std::true_type{});
        else
            run(std::false_type{});
        zeros = std::min(first == m ? zeros + m : m - 1 - last, taps);
        flush();
        fill += m;
    }
    return written;
}

int PolyphaseResampler::zerosAtRest(int count, double* out) {
    int written = 0;
    std::int64_t left = count;
    // need is 0 after a step when one input completes several outputs.
    while (left >= need) {
        left -= need;
        out[written++] = 0.0;
        nextPhase();
    }
    need -= left;
    return written;
}

bool RateConverter::prepare(double rate, int extra) {
    *this = RateConverter{}; // a refused rate leaves the converter unprepared
    std::int32_t r = 0;
    if (!roundHostRate(rate, r)) return false;
    std::int32_t L = 1, M = 1;
    if (!reducedRatio(r, kIslandRate, L, M)) return false;

    hostRate = r;
    islandTerm = L;
    hostTerm = M;
    identity = r == kIslandRate;
    extra = std::max(extra, 0);
    if (identity) {
        outDelay = extra;
        return true;
    }

    if (r > kIslandRate) {
        // The island is the lower rate: its band edges govern both directions.
        passBand = 43200;
        stopIn = 48000;
        stopOut = 52800;
    } else {
        passBand = hostPassBand(r);
        stopIn = 0.5 * r;
        stopOut = r - passBand;
    }

    const double U = double(r) * L; // common rate, 96000 * M
    const double beta = PolyphaseResampler::kaiserBeta(kStopBandDb);
    const double nIn = PolyphaseResampler::kaiserLength(kStopBandDb, (stopIn - passBand) / U);
    inDelay = static_cast<std::int32_t>(std::ceil((nIn - 1) / (2.0 * L)));
    const double nOut = PolyphaseResampler::kaiserLength(kStopBandDb, (stopOut - passBand) / U);
    outDelay = static_cast<std::int32_t>(std::ceil((nOut - 1 + 2.0 * extra * M) / (2.0 * L)));

    up.prepareHalf(L, M, 2 * L * inDelay, (passBand + stopIn) / 2 / U, beta);
    down.prepareHalf(M, L, 2 * (L * outDelay - extra * M), (passBand + stopOut) / 2 / U, beta);
    return true;
}

void RateConverter::reset() {
    up.reset();
    down.reset();
    fifoCount = 0;
}

int RateConverter::toIsland(const double* in, int count, double* out) {
    if (identity) {
        std::copy(in, in + count, out);
        return count;
    }
    return up.process(in, count, out);
}

int RateConverter::toHost(const double* in, int count, double* out) {
    if (identity) {
        std::copy(in, in + count, out);
        return count;
    }
    return down.process(in, count, out);
}

int RateConverter::toHostBlock(const double* in, int count, double* out, int want) {
    want = std::max(want, 0);
    int j = std::min(fifoCount, want);
    std::copy(fifo, fifo + j, out);
    if (j > 0) std::copy(fifo + j, fifo + fifoCount, fifo); // never onto itself
    fifoCount -= j;

    // One island input makes at most ceil(M / L) = ceil(hostRate / 96000) <= 8 host samples.
    constexpr int kInputs = 32;
    double made[8 * kInputs];
    for (int i = 0; i < count; i += kInputs) {
        const int n = toHost(in + i, std::min(count - i, kInputs), made);
        for (int k = 0; k < n; ++k) {
            if (j < want)
                out[j++] = made[k];
            else if (fifoCount < kFifoSize)
                fifo[fifoCount++] = made[k];
        }
    }
    const int produced = j;
    std::fill(out + j, out + want, 0.0);
    return produced;
}

} // namespace zarn
