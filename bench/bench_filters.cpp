// One island sample of each filter class, on a busy input.
#include "dsp/filters.h"

#include <benchmark/benchmark.h>

namespace zarn {
namespace {

// A cheap, changing input word so that no branch settles.
struct Input {
    // The fixed start gives every filter the same input sequence, which keeps their timings
    // comparable.
    uint32 state = 1;
    int32 next() {
        // The unsigned product wraps modulo 2^32 by design. The low bits of such a generator
        // repeat quickly, so the next line drops the lowest eight. From state 1 this gives
        // 1015568748, then 3967065 after the shift and 991766 after the division.
        state = state * 1664525u + 1013904223u;
        return dsp24::sext24(static_cast<int32>(state >> 8)) / 4;
    }
};

// The filter is taken by value with the settings its caller made, and run gets it by reference, so
// its state builds up across iterations. run has to return a value for DoNotOptimize to keep.
template <typename F, typename Run> void runFilter(benchmark::State& st, F f, Run run) {
    Input in;
    for (auto _ : st) benchmark::DoNotOptimize(run(f, in.next()));
}

void BM_FilterA(benchmark::State& st) {
    runFilter(st, FilterA{}, [](FilterA& f, int32 x) { return f.processSample(x); });
}
void BM_FilterB(benchmark::State& st) {
    runFilter(st, FilterB{}, [](FilterB& f, int32 x) { return f.processSample(x); });
}
void BM_FilterC(benchmark::State& st) {
    runFilter(st, FilterC{}, [](FilterC& f, int32 x) { return f.processSample(x).low; });
}
void BM_FilterD(benchmark::State& st) {
    runFilter(st, FilterD{},
              [](FilterD& f, int32 x) { return f.processSample(x, 0x40000, x).low; });
}
void BM_FilterE(benchmark::State& st) {
    // All three modulation inputs change on every sample here, unlike in the control-rate variant
    // below.
    runFilter(st, FilterE{},
              [](FilterE& f, int32 x) { return f.processSample(x, 0x40000, x, -x, x >> 1); });
}
// Modulation held for a control period of four samples, as the Chain's sources give it.
void BM_FilterE_ControlRateMod(benchmark::State& st) {
    int n = 0;
    int32 m = 0;
    runFilter(st, FilterE{}, [&](FilterE& f, int32 x) {
        // n and m are captured by reference and so last between calls. The first call already
        // loads m; calls 1 to 3 reuse it and call 4 loads it again.
        if ((n++ & 3) == 0) m = x;
        return f.processSample(x, 0x40000, m, -m, m >> 1);
    });
}
void BM_FilterF(benchmark::State& st) {
    FilterF f;
    f.setParam(FilterF::Param::resonance, 100);
    runFilter(st, f, [](FilterF& f, int32 x) { return f.processSample(x, 0x40000, x, -x); });
}
void BM_EqShelving(benchmark::State& st) {
    EqShelving eq;
    eq.setParam(EqShelving::Param::gain, 100);
    runFilter(st, eq, [](EqShelving& f, int32 x) { return f.processSample(x); });
}
void BM_EqMid(benchmark::State& st) {
    EqMid eq;
    eq.setParam(EqMid::Param::gain, 100);
    runFilter(st, eq, [](EqMid& f, int32 x) { return f.processSample(x); });
}
void BM_VocalFilter(benchmark::State& st) {
    // The minus binds before the shift, and the shift rounds down, so the last two arguments are
    // not exact opposites: x = 5 gives 1 and -2.
    runFilter(st, VocalFilter{},
              [](VocalFilter& f, int32 x) { return f.processSample(x, x >> 2, -x >> 2); });
}

BENCHMARK(BM_FilterA);
BENCHMARK(BM_FilterB);
BENCHMARK(BM_FilterC);
BENCHMARK(BM_FilterD);
BENCHMARK(BM_FilterE);
BENCHMARK(BM_FilterE_ControlRateMod);
BENCHMARK(BM_FilterF);
BENCHMARK(BM_EqShelving);
BENCHMARK(BM_EqMid);
BENCHMARK(BM_VocalFilter);

} // namespace
} // namespace zarn
