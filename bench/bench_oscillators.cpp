// One island sample of each voice oscillator: OscA and OscB per waveform, a
// slave and the sine bank. A voice runs up to two oscillators and four slaves at 96 kHz.
#include "dsp/candidate_modules.h"
#include "dsp/oscillators.h"

#include <benchmark/benchmark.h>

namespace zarn {
namespace {

void BM_OscA(benchmark::State& state) {
    OscA osc;
    osc.setParams(57, 64, 64);
    osc.setParam(OscA::Param::wave, static_cast<int>(state.range(0)));
    osc.setParam(OscA::Param::pwma, 40);
    osc.reset(0x1234);
    int pitch = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(osc.processSample(pitch, 0, 0, 0x100000, 0, 0));
        pitch = (pitch + 1) & 0xFFFF;
    }
}
BENCHMARK(BM_OscA)->ArgName("wave")->DenseRange(0, 3);

// OscB: the pitch on every fourth sample, as the voice runs it.
void BM_OscB(benchmark::State& state) {
    OscB osc;
    osc.setParam(OscB::Param::coarse, 57);
    osc.setParam(OscB::Param::wave, static_cast<int>(state.range(0)));
    osc.setParam(OscB::Param::pwma, 40);
    osc.reset(0x1234);
    int pitch = 0;
    int tick = 0;
    for (auto _ : state) {
        if (controlDue(tick)) osc.controlTick(pitch, 0, 0, 0x100000);
        benchmark::DoNotOptimize(osc.processSample(0));
        pitch = (pitch + 1) & 0xFFFF;
    }
}
BENCHMARK(BM_OscB)->ArgName("wave")->DenseRange(0, 3);

template <class Slave> void BM_Slave(benchmark::State& state) {
    Slave slave;
    int master = 0x30000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(slave.processSample(master, 0));
        master ^= 0x100;
    }
}
BENCHMARK(BM_Slave<OscSlvC>);
BENCHMARK(BM_Slave<OscSlvB>);
BENCHMARK(BM_Slave<OscSlvE>);

void BM_OscSineBank(benchmark::State& state) {
    OscSineBank bank;
    for (int k = 0; k < OscSineBank::kPartials; ++k)
        bank.setParam(OscSineBank::Param::detune, k, 64 + 12 * k / 2);
    int master = 0x30000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bank.processSample(master, 0, 0, nullptr));
        master ^= 0x100;
    }
}
BENCHMARK(BM_OscSineBank);

} // namespace
} // namespace zarn
