// One island sample of the Chain: the modulator path, the input dynamics, the
// vocoder analysis, the voice carriers and synthesis banks, the output blocks,
// the ring path and, on every fourth sample, the control tick.
//
// Everything here runs per sample or per control tick, so it only reads the
// applied patch and the words that patch application derived; no setter runs.
#include "engine/chain.h"
#include "patch/runs.h"

#include <algorithm>
#include <cstdint>

namespace zarn {

namespace {

using dsp24::clampWord;
using dsp24::load;
using dsp24::mul;
using dsp24::store;
using dsp24::storeShl;
using std::uint64_t;

using dsp24::kControlUnity;
// The selector values of the patch fields (patch/selectors.h).
using namespace sel;

constexpr int32 kGlideEnable = 0x7F0000; // PortamentoA glides while enabled
constexpr int kLastControlPhase = 3;     // the control tick ends this sample

// The master words of a slave and of an LFO that run from a fixed word.
constexpr int32 kSlaveFixedMaster = 115212;
constexpr int32 kLfoFixedMaster = 7200;

// f(k) for k = 0..n-1: a stage across the voices or blocks.
template <class F> [[gnu::always_inline]] inline void forEach(int n, F&& f) {
    for (int k = 0; k < n; ++k) f(k);
}

inline bool on(int32 v) {
    return v != 0;
}

// The saturating sum of two words.
inline int32 satAdd(int32 a, int32 b) {
    return clampWord(int64{a} + b);
}

// x times a control word, unity at kControlUnity.
inline int32 vca(int32 x, int32 w) {
    return storeShl(mul(x, w), 2);
}

// x times a control word read as an offset gain: -kControlUnity gives 0, kControlUnity unity.
inline int32 offsetVca(int32 x, int32 w) {
    return storeShl(mul(x, int64{w} + kControlUnity), 1);
}

inline int32 svfOut(const SvfOutputs& o, int32 choice) {
    return choice == kSvfBand ? o.band : choice == kSvfHigh ? o.high : o.low;
}

inline uint64_t pack(int32 left, int32 right) {
    return (uint64_t{static_cast<uint32>(right)} << 32) | static_cast<uint32>(left);
}

// Reading a poly or mono gate clears the retrigger flag, so a stolen voice's gate
// is low for exactly one tick.
inline int32 takeGate(VoiceAllocator::VoiceSlot& slot) {
    const int32 g = slot.gate && !slot.retrigger ? kControlUnity : 0;
    slot.retrigger = false;
    return g;
}

// Whether any of a[0..n-1] is zero.
inline bool anyZero(const int32* a, int n) {
    bool zero = false;
    for (int j = 0; j < n; ++j) zero |= a[j] == 0;
    return zero;
}

} // namespace

int Chain::slaveMaster(const SlaveParams& slave, const Voice& voice) const {
    if (slave.master == kSlaveFixed) return kSlaveFixedMaster;
    return slave.master == kSlaveFollowsOsc1 ? voice.oscPitch[0] : voice.oscPitch[1];
}

int Chain::carrierVca(int x, const Voice& voice) const {
    if (patch.vcaModule == kVcaSmooth && vcaShift) return offsetVca(x, voice.vcaWord);
    return vca(x, voice.vcaWord);
}

int Chain::lfoMaster(const LfoParams& lfo, const Voice& voice) const {
    if (lfo.master == kLfoFollowsOsc1) return voice.oscPitch[0];
    if (lfo.master == kLfoFollowsOsc2) return voice.oscPitch[1];
    return kLfoFixedMaster;
}

// A synthesis bank at rest (its bit in set) gives 0 for a zero carrier and stays at
// rest, so it is skipped until its carrier is not zero.
[[gnu::always_inline]] inline int32 Chain::synthesisSample(VocoderSynthesis& bank,
                                                           std::uint32_t& set, std::uint32_t bit,
                                                           int32 q, bool tick) {
    if (set & bit) {
        if (q == 0) return 0;
        set &= ~bit;
    }
    return bank.processAudio(q, tick);
}

// The band step of a bank that runs; one whose carrier of this sample was zero is
// looked at afterwards, and skipped from then on if it has come to rest.
[[gnu::always_inline]] inline void Chain::synthesisTick(VocoderSynthesis& bank, std::uint32_t& set,
                                                        std::uint32_t bit, int32 q) {
    if (set & bit) return;
    bank.controlTick(analysis);
    if (q == 0 && skipAtRest && bank.atRest()) set |= bit;
}

// The analysis, likewise, on its input a of this sample: at rest its envelopes stay
// zero, so the synthesis banks read the same zeros.
[[gnu::always_inline]] inline void Chain::analysisTick(int32 a) {
    if (resting.analysis) return;
    analysis.controlTick();
    resting.analysis = a == 0 && skipAtRest && analysis.atRest();
}

// The carrier sources across the voices, one row of words per source, each marked
// as it is computed; a source not computed (yet) reads the zero row.
struct Chain::CarrierRows {
    static constexpr int32 kNone[kVoices] = {};
    int32 src[kSources][kVoices];
    const int32* rows[kSources];

    CarrierRows() { std::fill(std::begin(rows), std::end(rows), kNone); }
    const int32* row(int32 s) const { return s >= 0 && s < kSources ? rows[s] : kNone; }
    int32* produce(int s) {
        rows[s] = src[s];
        return src[s];
    }
};

// Oscillator i: it offers its frequency to slaves, slave LFOs and the sine bank, the
// master oscillator too (it changes only on control ticks).
[[gnu::always_inline]] inline void Chain::carrierOscillator(int i, int n, const int32* note,
                                                            CarrierRows& s) {
    const bool tick0 = controlPhase == 0;
    const int pitch1 = kOscPitch1 + i, pitch2 = kOscPitch2 + i, pwm = kOscPwm + i;
    const auto rv = [&](int k, int route) { return flowRoute(k, route); };
    switch (patch.osc[i].type) {
    case kOscMaster:
        forEach(n, [&](int k) {
            Voice& V = voices[k];
            if (tick0) V.masterOsc[i].controlTick(note[k], rv(k, pitch1), rv(k, pitch2));
            V.oscPitch[i] = V.masterOsc[i].frequency;
        });
        break;
    case kOscA: {
        int32* x = s.produce(i);
        forEach(n, [&](int k) {
            Voice& V = voices[k];
            x[k] = V.oscA[i].processSample(note[k], rv(k, pitch1), rv(k, pitch2), rv(k, pwm),
                                           rv(k, kOscSync + i), 0);
            V.oscPitch[i] = V.oscA[i].frequency;
        });
        break;
    }
    case kOscB: {
        int32* x = s.produce(i);
        forEach(n, [&](int k) {
            Voice& V = voices[k];
            if (tick0) V.oscB[i].controlTick(note[k], rv(k, pitch1), rv(k, pitch2), rv(k, pwm));
            x[k] = V.oscB[i].processSample(0);
            V.oscPitch[i] = V.oscB[i].frequency;
        });
        break;
    }
    case kOscSpectral: {
        int32* x = s.produce(i);
        forEach(n, [&](int k) {
            Voice& V = voices[k];
            if (tick0) V.spectralOsc[i].controlTick(note[k], rv(k, pitch1), rv(k, pitch2), 0);
            x[k] = V.spectralOsc[i].processSample(0);
            V.oscPitch[i] = V.spectralOsc[i].frequency;
        });
        break;
    }
    case kOscFormant: {
        int32* x = s.produce(i);
        forEach(n, [&](int k) {
            Voice& V = voices[k];
            if (tick0) V.formantOsc[i].controlTick(note[k], rv(k, pitch1), rv(k, pitch2), 0);
            x[k] = V.formantOsc[i].processSample();
            V.oscPitch[i] = V.formantOsc[i].frequency;
        });
        break;
    }
    default:
        forEach(n, [&](int k) { voices[k].oscPitch[i] = 0; });
        break;
    }
}

// Slaves 1..3, then slave 4, which has no sine type.
[[gnu::always_inline]] inline void Chain::carrierSlaves(int n, CarrierRows& s) {
    for (int i = 0; i < 4; ++i) {
        const SlaveParams& sp = patch.slv[i];
        const int source = i < 3 ? kSrcSlave1 + i : kSrcSlave4;
        const auto master = [&](int k) { return slaveMaster(sp, voices[k]); };
        switch (sp.type) {
        case kSlaveC: {
            int32* x = s.produce(source);
            forEach(n, [&](int k) {
                x[k] = voices[k].slaveC[i].processSample(master(k), flowRoute(k, kSlvFma + i));
            });
            break;
        }
        case kSlaveB: {
            int32* x = s.produce(source);
            forEach(n, [&](int k) {
                x[k] = voices[k].slaveB[i].processSample(master(k), flowRoute(k, kSlvPwm + i));
            });
            break;
        }
        case kSlaveE:
            if (i < 3) {
                int32* x = s.produce(source);
                forEach(n, [&](int k) { x[k] = voices[k].slaveE[i].processSample(master(k), 0); });
            }
            break;
        default:
            break;
        }
    }
}

[[gnu::always_inline]] inline void Chain::carrierNoiseSource(int n, CarrierRows& s) {
    const Patch& p = patch;
    if (!runs::carrierNoise(p)) return;
    int32* x = s.produce(kSrcNoise);
    forEach(n, [&](int k) { x[k] = voices[k].carrierNoise.processSample(); });
    if (runs::noiseHp(p)) forEach(n, [&](int k) { x[k] = voices[k].noiseHp.processSample(x[k]); });
    if (runs::noiseShelf(p))
        forEach(n, [&](int k) { x[k] = voices[k].nshelf.processSample(x[k]); });
}

// The sources that toggle on a trigger's rising edge; each trigger sees only the
// sources computed before it.
[[gnu::always_inline]] inline void Chain::carrierEdgeSources(int n, const int32* note,
                                                             CarrierRows& s) {
    const Patch& p = patch;
    // spk: a flip-flop on the trigger's rising edge pings a resonant filter.
    if (runs::spike(p)) {
        const int32* t = s.row(p.spkTrig);
        int32* x = s.produce(kSrcSpk);
        const bool shift = spkShift;
        forEach(n, [&](int k) {
            Voice& V = voices[k];
            if (t[k] > 0 && V.spkPrev <= 0) V.spkState = V.spkNext;
            V.spkPrev = t[k];
            const int32 h =
                V.spkFilter.processSample(V.spkState, note[k], flowRoute(k, kSpkFm)).high;
            x[k] = shift ? offsetVca(h, V.spkState) : vca(h, V.spkState);
        });
    }

    // Sub divider: stage A toggles on the trigger's rising edge, stage B on A's.
    if (runs::sub(p)) {
        const int32* t = s.row(p.subTrig);
        const int32 offsetA = subOffset[0].offsetWord, offsetB = subOffset[1].offsetWord;
        int32* a = s.produce(kSrcSubA);
        int32* b = s.produce(kSrcSubB);
        forEach(n, [&](int k) {
            Voice& V = voices[k];
            if (t[k] > 0 && V.subPrev <= 0) V.subA = V.subNextA;
            V.subPrev = t[k];
            if (V.subA > 0 && V.subPrevA <= 0) V.subB = V.subNextB;
            V.subPrevA = V.subA;
            a[k] = satAdd(V.subA, offsetA);
            b[k] = satAdd(V.subB, offsetB);
        });
    }
}

// The sources after the triggered ones, which no trigger sees.
[[gnu::always_inline]] inline void Chain::carrierLateSources(int n, const int32* note,
                                                             CarrierRows& s) {
    const Patch& p = patch;
    if (runs::drum(p)) {
        int32* x = s.produce(kSrcDrum);
        forEach(n, [&](int k) { x[k] = voices[k].drum.processSample(); });
    }

    if (runs::noiseKey(p)) {
        const int32* noise = s.row(kSrcNoise);
        int32* x = s.produce(kSrcNoiseKey);
        forEach(n, [&](int k) {
            Voice& V = voices[k];
            const int32 key = V.nkeyFilter.processSample(modWord, note[k], 0, 0, 0);
            x[k] = V.nkeyGate.processSample(noise[k], 0, key).left;
        });
    }

    if (runs::voiceDivider(p)) {
        int32* a = s.produce(kSrcDivA);
        int32* b = s.produce(kSrcDivB);
        forEach(n, [&](int k) {
            Voice& V = voices[k];
            a[k] = V.vdivFilter[0].processSample(vdivWord[0], note[k], flowRoute(k, kVdivAFm)).low;
            b[k] = V.vdivFilter[1].processSample(vdivWord[1], note[k], flowRoute(k, kVdivBFm)).low;
        });
    }

    if (runs::sineBank(p)) {
        const int32* mix = p.sbMixin < kSineBankMixable ? s.row(p.sbMixin) : CarrierRows::kNone;
        const int master = on(p.sbMaster) ? 1 : 0;
        int32* x = s.produce(kSrcSineBank);
        forEach(n, [&](int k) {
            Voice& V = voices[k];
            x[k] = V.sineBank.processSample(V.oscPitch[master], mix[k], flowRoute(k, kSbSync),
                                            nullptr);
        });
    }
}

// The carrier mixer of the sources into x.
[[gnu::always_inline]] inline void Chain::carrierMix(int n, const CarrierRows& s, int32* x) {
    const Patch& p = patch;
    if (runs::cmix3(p)) {
        const int32 *a = s.row(p.cmixSrc[0]), *b = s.row(p.cmixSrc[1]), *c = s.row(p.cmixSrc[2]);
        forEach(n, [&](int k) { x[k] = cmixMixer.processSample(a[k], b[k], c[k]); });
    } else if (runs::cmix8(p)) {
        const int32* r[8];
        for (int i = 0; i < 8; ++i) r[i] = s.row(p.cmix8Src[i]);
        forEach(n, [&](int k) {
            int in[8];
            for (int i = 0; i < 8; ++i) in[i] = r[i][k];
            x[k] = cmix8.processSample(in);
        });
    } else {
        const int32* d = s.row(p.cmixDirect);
        forEach(n, [&](int k) { x[k] = d[k]; });
    }
}

// The stages between the mixer and the filter: the carrier switch, the
// voiced/unvoiced noise and the carrier chorus.
[[gnu::always_inline]] inline void Chain::carrierInserts(int n, int32* x) {
    const Patch& p = patch;
    // Carrier switch: the plain product, its low half carried into the next sample.
    if (runs::carrierSwitch(p)) {
        forEach(n, [&](int k) {
            Voice& V = voices[k];
            const int64 prod = int64{x[k]} * V.csw.levelWord;
            x[k] = store(load(V.cswCarry) + prod);
            V.cswCarry = static_cast<int32>(prod >> 24);
        });
    }

    if (runs::vuv(p)) {
        const bool direct = p.vuvNoiseDirect != 0;
        const bool swap = on(p.vuvSwap);
        const auto weights = vuvXfade.weights(vuvWord); // one modulation for every voice
        forEach(n, [&](int k) {
            int32 nz = voices[k].vuvNoise.processSample();
            if (!direct) nz = vuvNoiseMixer.processSample(nz, nz, nz);
            x[k] = XFade::mix(weights, swap ? nz : x[k], swap ? x[k] : nz);
        });
    }

    if (runs::carrierChorus(p)) {
        forEach(n, [&](int k) {
            const Stereo c = voices[k].cch.processSample(x[k]);
            x[k] = cchMixer.processSample(c.left, c.right, 0);
        });
    }
}

[[gnu::always_inline]] inline void Chain::carrierFilter(int n, const int32* note, int32* x) {
    const Patch& p = patch;
    const auto rv = [&](int k, int route) { return flowRoute(k, route); };
    switch (p.cfType) {
    case kCfE:
        forEach(n, [&](int k) {
            x[k] = voices[k].cfE.processSample(x[k], note[k], rv(k, kCfFm1), rv(k, kCfFm2),
                                               rv(k, kCfResMod));
        });
        break;
    case kCfF:
        forEach(n, [&](int k) {
            x[k] = voices[k].cfF.processSample(x[k], note[k], rv(k, kCfFm1), rv(k, kCfFm2));
        });
        break;
    case kCfC:
        forEach(n, [&](int k) { x[k] = svfOut(voices[k].cfC.processSample(x[k]), p.cfMode); });
        break;
    case kCfD:
        forEach(n, [&](int k) {
            x[k] = svfOut(voices[k].cfD.processSample(x[k], note[k], rv(k, kCfFm1)), p.cfMode);
        });
        break;
    case kCfVowel:
        forEach(n, [&](int k) {
            x[k] = voices[k].cfVowel.processSample(x[k], rv(k, kCfVowelNav), rv(k, kCfVowelFm));
        });
        break;
    case kCfB:
        forEach(n, [&](int k) { x[k] = voices[k].cfB.processSample(x[k]); });
        break;
    case kCfBank:
        forEach(n, [&](int k) {
            Voice& V = voices[k];
            const int32 b0 = V.bankC[0].processSample(x[k]).band;
            const int32 b1 = V.bankC[1].processSample(x[k]).band;
            const int32 b2 = V.bankC[2].processSample(x[k]).band;
            const SvfOutputs d =
                V.bankD.processSample(bankIn.processSample(b0, b1, b2), note[k], 0);
            x[k] = bankOut.processSample(d.high, d.band, d.low);
        });
        break;
    default:
        break;
    }
}

// The carriers run module by module across the voices: no module state is shared
// between voices (the Chain's mixers and crossfade that they use hold settings
// only), so each selector is read once per sample and each stage is a short loop.
void Chain::voiceCarriers(int n, int32* out) {
    const Patch& p = patch;
    int32 note[kVoices];
    forEach(n, [&](int k) { note[k] = noteSignal(k); });

    CarrierRows s;
    for (int i = 0; i < 2; ++i) carrierOscillator(i, n, note, s);
    carrierSlaves(n, s);
    carrierNoiseSource(n, s);
    carrierEdgeSources(n, note, s);
    carrierLateSources(n, note, s);

    int32* x = out;
    carrierMix(n, s, x);
    carrierInserts(n, x);
    const auto voiceVca = [&] { forEach(n, [&](int k) { x[k] = carrierVca(x[k], voices[k]); }); };
    if (runs::vcaBeforeFilter(p)) voiceVca();
    carrierFilter(n, note, x);
    if (runs::shelfInVoices(p))
        forEach(n, [&](int k) { x[k] = voices[k].shelf.processSample(x[k]); });
    if (runs::vcaAfterFilter(p)) voiceVca();
}

// The phasers of blocks 0..n-1 on a[0..n-1] when some block is quiet: those at
// rest with a zero input only move their LFOs on; the others run side by side, and
// one that ran on a zero input is marked when it has come to rest. Out of line, so
// that the road of the playing blocks stays as short as it was.
[[gnu::noinline]] void Chain::quietPhasers(int n, int32* a, bool look) {
    // Entries 0..m-1 are filled and read: clearing the arrays would cost more than
    // the steps of the resting phasers.
    Phaser* ph[kBlocks];
    int32 x[kBlocks], cf[kBlocks], spread[kBlocks];
    int at[kBlocks];
    int m = 0;
    for (int j = 0; j < n; ++j) {
        Phaser& phaser = blocks[j].ph;
        const std::uint32_t bit = 1u << j;
        if (resting.phaser & bit) {
            if (a[j] == 0) {
                phaser.restSample(flowRoute(j, kPhCfMod), flowRoute(j, kPhSpreadMod));
                continue;
            }
            phaser.wake();
            resting.phaser &= ~bit;
        }
        ph[m] = &phaser;
        cf[m] = flowRoute(j, kPhCfMod);
        spread[m] = flowRoute(j, kPhSpreadMod);
        x[m] = a[j];
        at[m++] = j;
    }
    if (m == 0) return;
    Phaser::processEach(ph, m, x, cf, spread);
    for (int i = 0; i < m; ++i) {
        const int j = at[i];
        if (look && a[j] == 0 && ph[i]->atRest()) resting.phaser |= 1u << j;
        a[j] = x[i];
    }
}

// The choruses of blocks 0..n-1 when some block is quiet, likewise.
[[gnu::noinline]] void Chain::quietChoruses(int n, int32* a, int32* r, bool look) {
    for (int j = 0; j < n; ++j) {
        StereoChorus& ch = blocks[j].ch;
        const std::uint32_t bit = 1u << j;
        if (resting.chorus & bit) {
            if (a[j] == 0) {
                ch.restSample();
                r[j] = 0;
                continue;
            }
            ch.wake();
            resting.chorus &= ~bit;
        }
        const bool silent = a[j] == 0;
        const Stereo c = ch.processSample(a[j]);
        a[j] = c.left;
        r[j] = c.right;
        if (look && silent && ch.atRest()) resting.chorus |= bit;
    }
}

// The output blocks run module by module across the blocks, as the carriers do:
// the Chain's mixers, gains and panner that every block uses hold settings only.
void Chain::outputBlocks(int n, const int32* env, int32* a, int32* r, int mod, int main) {
    const Patch& p = patch;
    const auto rv = [&](int j, int route) { return flowRoute(j, route); };
    const auto post = [&] { forEach(n, [&](int j) { a[j] = vca(a[j], env[j]); }); };

    if (runs::outEq(p)) forEach(n, [&](int j) { a[j] = blocks[j].oeq.processSample(a[j]); });
    if (runs::compOutEarly(p))
        forEach(n, [&](int j) { a[j] = blocks[j].compOut.processSample(a[j], 0, 0).left; });
    if (runs::postBeforeFilter(p)) post();
    if (runs::outFilter(p)) {
        forEach(n, [&](int j) {
            const SvfOutputs f = blocks[j].ofc.processSample(a[j]);
            a[j] = ofcMixer.processSample(f.high, f.band, f.low);
        });
    }

    if (runs::dry(p)) {
        int32 d[kBlocks];
        if (p.drySource == kDryMod)
            forEach(n, [&](int j) { d[j] = mod; });
        else if (runs::dryFilter(p))
            forEach(n, [&](int j) { d[j] = dryf[j].processSample(main, noteSignal(j), 0, 0, 0); });
        else if (p.drySource == kDryCarrier)
            forEach(n, [&](int j) { d[j] = carrierOut[j]; });
        else
            forEach(n, [&](int j) { d[j] = main; });
        const int stages = std::clamp(p.dryHpStages, 0, 2);
        for (int i = 0; i < stages; ++i)
            forEach(n, [&](int j) { d[j] = blocks[j].dryHp[i].processSample(d[j]).high; });
        dryGain.processEach(d, n);
        if (runs::dryVowel(p)) {
            forEach(n, [&](int j) {
                d[j] =
                    blocks[j].dryVowel.processSample(d[j], rv(j, kDryVowelNav), rv(j, kDryVowelFm));
            });
        }
        if (runs::dryEnv(p)) forEach(n, [&](int j) { d[j] = vca(d[j], blocks[j].dryEnvWord); });
        const bool wetFirst = on(p.dryWetFirst);
        const bool xfade = runs::dryXfade(p);
        forEach(n, [&](int j) {
            const int32 first = wetFirst ? a[j] : d[j];
            const int32 second = wetFirst ? d[j] : a[j];
            a[j] = xfade ? dryXfade.processSample(first, second, rv(j, kDryXfadeMod))
                         : dryMixer.processSample(first, second, 0);
        });
    }

    if (runs::outSwitch(p))
        forEach(n, [&](int j) { a[j] = store(mul(a[j], blocks[j].osw.levelWord)); });
    if (runs::outGainControl(p)) {
        const bool shift = ogcShift;
        forEach(n, [&](int j) {
            const int32 g = rv(j, kOgcCtl);
            a[j] = shift ? offsetVca(a[j], g) : vca(a[j], g);
        });
    }
    if (runs::shelfInBlocks(p))
        forEach(n, [&](int j) { a[j] = blocks[j].shelf.processSample(a[j]); });
    if (runs::postAfterShelf(p)) post();
    if (runs::outVca(p)) forEach(n, [&](int j) { a[j] = vca(a[j], blocks[j].outvcaWord); });
    if (runs::gateOutMono(p))
        forEach(n, [&](int j) { a[j] = blocks[j].gateOut.processSample(a[j], 0, 0).left; });
    if (runs::overdrive(p)) forEach(n, [&](int j) { a[j] = blocks[j].od.processSample(a[j], 0); });
    if (runs::compOutLate(p))
        forEach(n, [&](int j) { a[j] = blocks[j].compOut.processSample(a[j], 0, 0).left; });
    // A stage takes the road that may skip while one of its kind rests, or at the
    // end of a control period, when a zero input lets the stages be looked at.
    const bool look = skipAtRest && controlPhase == kLastControlPhase;
    const auto quiet = [&](std::uint32_t rests) { return rests != 0 || (look && anyZero(a, n)); };
    if (runs::phaser(p) && quiet(resting.phaser)) {
        quietPhasers(n, a, look);
    } else if (runs::phaser(p)) {
        Phaser* ph[kBlocks];
        int32 cf[kBlocks];
        int32 spread[kBlocks];
        forEach(n, [&](int j) {
            ph[j] = &blocks[j].ph;
            cf[j] = rv(j, kPhCfMod);
            spread[j] = rv(j, kPhSpreadMod);
        });
        Phaser::processEach(ph, n, a, cf, spread);
    }

    if (runs::chorus(p) && quiet(resting.chorus)) {
        quietChoruses(n, a, r, look);
    } else if (runs::chorus(p)) {
        forEach(n, [&](int j) {
            const Stereo c = blocks[j].ch.processSample(a[j]);
            a[j] = c.left;
            r[j] = c.right;
        });
    } else {
        forEach(n, [&](int j) { r[j] = a[j]; });
    }
    if (runs::gateOutStereo(p)) {
        forEach(n, [&](int j) {
            const Stereo g = blocks[j].gateOut.processSample(a[j], r[j], 0);
            a[j] = g.left;
            r[j] = g.right;
        });
    }
    if (runs::outMixer(p)) {
        forEach(n, [&](int j) { a[j] = r[j] = omix.processSample(main, a[j], r[j]); });
        if (runs::postAfterMix(p)) forEach(n, [&](int j) { a[j] = r[j] = vca(a[j], env[j]); });
    }

    pgGain.processEach(a, n);
    if (runs::pan(p)) {
        // The panner places the left channel alone.
        forEach(n, [&](int j) {
            const Stereo s = outPan.processSample(a[j], rv(j, kPanMod));
            a[j] = s.left;
            r[j] = s.right;
        });
    } else {
        pgGain.processEach(r, n);
    }
}

// The modulator from the inputs, by the modulator mix.
[[gnu::always_inline]] inline int32 Chain::modulatorInput(int32 main, int32 secondInput) {
    const Patch& p = patch;
    if (runs::modMixer(p)) {
        const auto uses = [&](int32 n) {
            return p.modMixerSrc[0] == n || p.modMixerSrc[1] == n || p.modMixerSrc[2] == n;
        };
        const int32 noise1 = uses(kModNoise1) ? modNoise[0].processSample() : 0;
        const int32 noise2 = uses(kModNoise2) ? modNoise[1].processSample() : 0;
        const auto source = [&](int32 n) {
            return modSource(n, main, secondInput, noise1, noise2);
        };
        return modMixer.processSample(source(p.modMixerSrc[0]), source(p.modMixerSrc[1]),
                                      source(p.modMixerSrc[2]));
    }
    if (runs::modXfade(p)) return modXfade.processSample(main, secondInput, 0);
    const int32 m = modGainL.process(main);
    return runs::modGainR(p) ? satAdd(m, modGainR.process(secondInput)) : m;
}

[[gnu::always_inline]] inline int32 Chain::voiceFilter(int32 m) {
    const Patch& p = patch;
    if (runs::vfB(p)) return vfB.processSample(m);
    if (runs::vfD(p)) return svfOut(vfD.processSample(m, 0, 0), p.vfOutD);
    if (runs::vfF(p)) return vfF.processSample(m, noteSignal(0), 0, 0);
    if (runs::vfA(p)) return vfA.processSample(m);
    return m;
}

// The modulator m through the voice gain, filters, shelves, fold and post gain,
// with the input level follower at its tap; the voice signal v.
[[gnu::always_inline]] inline int32 Chain::voiceSignal(int32 m, int32 main) {
    const Patch& p = patch;
    const bool vgFirst = p.vgPosition == 0;
    if (vgFirst) m = vgGain.process(m);
    if (p.vefTap == kTapBeforeFilters) vefWord = vef.processSample(m);
    mainWord = main;
    m = voiceFilter(m);
    if (runs::pitchTrack(p)) ptrkFollower.processSample(m);
    if (runs::eq(p)) m = eq.processSample(m);
    if (!vgFirst) m = vgGain.process(m);
    if (runs::voiceShelf1(p)) m = vsh[0].processSample(m);
    if (runs::voiceShelf2(p)) m = vsh[1].processSample(m);
    if (runs::fold(p)) m = fold.processSample(m, m);

    const int32 v = vgPostGain.process(m);
    if (p.vefTap == kTapAfterPostGain) vefWord = vef.processSample(v);
    return v;
}

// The followers that hear the main input itself.
[[gnu::always_inline]] inline void Chain::mainFollowers(int32 main) {
    const Patch& p = patch;
    if (runs::voicePitchTrack(p))
        vptFollower.processSample(svfOut(vptFilter.processSample(main), p.vptFilterOut));
    if (runs::vuv(p)) {
        vuvLpFollower.processSample(vuvLp.processSample(main));
        vuvHpFollower.processSample(vuvHp.processSample(main));
    }
}

// The input dynamics on v; when linked, lk (the previous synthesis output) is their
// right channel and comes back processed. Whether a linked stage ran.
[[gnu::always_inline]] inline bool Chain::inputDynamics(int32& v, int32& lk) {
    const Patch& p = patch;
    bool linked = false;
    if (runs::gateIn(p)) {
        const bool link = on(p.gateInLink);
        const Stereo g = gateIn.processSample(v, link ? lk : 0, 0);
        v = g.left;
        if (link) {
            linked = true;
            lk = g.right;
        }
    }
    if (runs::compIn(p)) {
        const bool link = on(p.compInLink);
        const Stereo c = compIn.processSample(v, link ? lk : 0, 0);
        v = c.left;
        if (link) {
            linked = true;
            lk = c.right;
        }
    }
    return linked;
}

// The followers of the voice signal v, and the analysis input.
[[gnu::always_inline]] inline int32 Chain::analysisInput(int32 v) {
    const Patch& p = patch;
    if (runs::voiceDivider(p)) vdivTrimWord = vdivTrim.processSample(v).low;
    if (runs::ring(p)) ringWord = ringFollower.processSample(v);
    return runs::voicePhaser(p) ? vph.processSample(v, 0, 0) : v;
}

// What the synthesis of a sample reads: the analysis input a and whether the band
// step falls on this sample, the external carrier, and the post VCA and monitor.
struct Chain::SynthesisInput {
    int32 a = 0;
    bool tick = false;
    bool extOn = false;
    int32 ext = 0;
    bool postFirst = false;
    bool monitor = false;
};

// Shared synthesis into out[0]; the synthesis output that links to the next sample.
[[gnu::always_inline]] inline int32 Chain::sharedSynthesisSample(const SynthesisInput& in,
                                                                 int32* out) {
    const Patch& p = patch;
    // The bank hears the voice sum of the previous sample.
    int32 q = sharedSum;
    if (on(p.voicePlus6)) q = storeShl(load(q), 1);
    int32 sum = 0;
    if (runs::carrierSynthGain(p)) {
        int32 x[kVoices];
        voiceCarriers(activeVoices, x);
        synthGain.processEach(x, activeVoices);
        for (int k = 0; k < activeVoices; ++k) sum = store(load(sum) + mul(voiceOutLevel, x[k]));
    }
    sharedSum = sum;
    if (runs::polyMixer(p)) q = polyMixer.processSample(q, q, 0);
    if (in.extOn) q = satAdd(q, in.ext);
    carrierOut[0] = q;
    int32 y = synthesisSample(synthesis, resting.sharedSynthesis, 1, q, in.tick);
    if (in.monitor) y = in.a;
    if (in.postFirst) y = vca(y, postWord);
    out[0] = y;
    if (in.tick) {
        analysisTick(in.a);
        synthesisTick(synthesis, resting.sharedSynthesis, 1, q);
    }
    return y;
}

// Per-voice synthesis into out[0..n-1]; the saturating sum of the outputs links to
// the next sample.
[[gnu::always_inline]] inline int32 Chain::perVoiceSynthesisSample(const SynthesisInput& in, int n,
                                                                   int32* out) {
    int32 x[kBlocks] = {};
    if (runs::carrierSynthGain(patch)) {
        voiceCarriers(n, x);
        synthGain.processEach(x, n);
    }
    int32 sum = 0;
    // A local set stays in a register across the banks' calls.
    std::uint32_t rests = resting.synthesis;
    for (int k = 0; k < n; ++k) {
        int32 q = x[k];
        if (in.extOn) q = satAdd(q, in.ext);
        carrierOut[k] = q;
        int32 y = synthesisSample(voices[k].synthesis, rests, 1u << k, q, in.tick);
        if (in.monitor) y = in.a;
        if (in.postFirst) y = vca(y, voices[k].postWord);
        out[k] = y;
        sum = satAdd(sum, y);
    }
    if (in.tick) {
        analysisTick(in.a);
        for (int k = 0; k < n; ++k)
            synthesisTick(voices[k].synthesis, rests, 1u << k, carrierOut[k]);
    }
    resting.synthesis = rests;
    return sum;
}

// The output blocks 0..n-1 on the synthesis outputs (or, linked, on lk) and the ring
// path, summed into the stereo pair.
[[gnu::always_inline]] inline uint64_t Chain::outputMix(int n, const int32* out, bool linked,
                                                        int32 lk, int32 v, int32 main) {
    const bool shared = patch.archSynthesis == Chain::kSharedSynthesis;
    int32 left[Chain::kBlocks] = {};
    int32 right[Chain::kBlocks] = {};
    int32 env[Chain::kBlocks] = {};
    for (int j = 0; j < n; ++j) {
        left[j] = linked ? lk : out[j];
        env[j] = shared ? postWord : voices[j].postWord;
    }
    outputBlocks(n, env, left, right, v, main);

    const bool ringOn = runs::ring(patch);
    Stereo ring[Chain::kBlocks];
    if (ringOn) {
        for (int j = 0; j < n; ++j) {
            const int32 o = blocks[j].ringOsc.processSample(
                noteSignal(j), flowRoute(j, kRingOscPitch), 0, kControlUnity);
            const int32 r = ringMod.processSample(v, o, flowRoute(j, kRingDepthMod));
            ring[j] = ringPan.processSample(r, flowRoute(j, kRingPanMod));
        }
    }

    int32 L = 0;
    int32 R = 0;
    for (int j = 0; j < n; ++j) {
        L = store(load(L) + mul(outLevel, left[j]));
        R = store(load(R) + mul(outLevel, right[j]));
        if (ringOn) {
            L = store(load(L) + mul(ringOutLevel, ring[j].left));
            R = store(load(R) + mul(ringOutLevel, ring[j].right));
        }
    }
    return pack(L, R);
}

uint64_t Chain::processSample(int32 main, int32 second) {
    const Patch& p = patch;
    main = clampWord(main);
    second = clampWord(second);
    rampStep();

    // The voice signal and the analysis.
    const int32 secondInput = p.ioVoiceInput == kVoiceInputSecond ? second : 0;
    modWord = modulatorInput(main, secondInput);
    int32 v = voiceSignal(modWord, main);
    mainFollowers(main);
    int32 lk = linkWord;
    const bool linked = inputDynamics(v, lk);
    const int32 a = analysisInput(v);
    const bool tick = analysis.processAudio(a);
    if (resting.analysis && a != 0) resting.analysis = false;

    // What the synthesis reads; the external carrier takes the clamped second input
    // whatever the voice input is.
    SynthesisInput in;
    in.a = a;
    in.tick = tick;
    in.extOn = runs::carrierScR(p) || runs::carrierMainL(p);
    in.ext = runs::carrierScR(p) ? scR.process(second) : 0;
    if (runs::carrierMainL(p)) in.ext = satAdd(in.ext, mainL.process(main));
    in.postFirst = runs::postAfterSynthesis(p);
    in.monitor = p.vocMonitor != 0;

    // Synthesis, then the output blocks.
    int32 out[Chain::kBlocks];
    const bool shared = p.archSynthesis == Chain::kSharedSynthesis;
    const int blocksUsed = shared ? 1 : std::min(activeVoices, Chain::kBlocks);
    const int32 nextLink =
        shared ? sharedSynthesisSample(in, out) : perVoiceSynthesisSample(in, blocksUsed, out);
    const uint64_t stereo = outputMix(blocksUsed, out, linked, lk, v, main);

    // The next sample's link, and the control tick at the end of every fourth sample.
    linkWord = nextLink;
    if (controlPhase == kLastControlPhase) controlTick();
    ++sampleCounter;
    controlPhase = (controlPhase + 1) & 3;
    return stereo;
}

void Chain::tickOutputLfos() {
    const Patch& p = patch;
    const int n =
        p.archSynthesis == Chain::kSharedSynthesis ? 1 : std::min(activeVoices, Chain::kBlocks);
    for (int j = 0; j < n; ++j) {
        OutBlocks& B = blocks[j];
        for (int i = 0; i < 2; ++i) {
            const OutLfoParams& o = p.olfo[i];
            const int32 v = flowRoute(j, kOlfoRateMod + i);
            switch (o.type) {
            case kOlfoA:
                B.olfoWord[i] = B.olfoA[i].tick(v, 0, 0);
                B.olfoRate[i] = B.olfoA[i].rateOut;
                break;
            case kOlfoC:
                B.olfoWord[i] = B.olfoC[i].tick(v);
                B.olfoRate[i] = B.olfoC[i].rateOut;
                break;
            case kOlfoSlave: {
                // olfo2 may follow olfo1's rate of this tick; olfo1 never follows.
                const int32 master =
                    i == 1 && o.master == kOlfoFollowFirst ? B.olfoRate[0] : kLfoFixedMaster;
                B.olfoWord[i] = B.olfoSlave[i].tick(master, 0);
                B.olfoRate[i] = 0;
                break;
            }
            default:
                break;
            }
        }
    }
}

void Chain::controlTick() {
    const Patch& p = patch;
    const bool shared = p.archSynthesis == Chain::kSharedSynthesis;

    inputLevel = vef.out;
    if (runs::voiceSmooth(p)) vsmWord = vsmSmooth.tick(vca(vsmAmp, inputLevel));
    tickOutputLfos();
    if (runs::pitchTrack(p))
        ptrkWord = ptrkSmooth.tick(ptrkPartial.tick(ptrkGain.process(ptrkFollower.out)));
    if (runs::vuv(p)) vuvWord = vuvHpFollower.out >= vuvLpFollower.out ? kControlUnity : 0;
    if (runs::voiceDivider(p)) {
        vdivWord[0] = vdivDiv[0].tick(vdivTrimWord, 0);
        vdivWord[1] = vdivDiv[1].tick(vdivTrimWord, 0);
    }
    if (runs::voicePitchTrack(p)) vptWord = vptPort.tick(vptFollower.out, kGlideEnable);

    const int32 monoGate = takeGate(monoAllocator.voices[0]);
    const int32 inputGate = inputLevel > 0 ? kControlUnity : 0;
    int32 gate[VoiceAllocator::kMaxVoices];
    for (int k = 0; k < activeVoices; ++k) gate[k] = takeGate(polyAllocator.voices[k]);

    const int blocksUsed = shared ? 1 : std::min(activeVoices, Chain::kBlocks);
    if (runs::outVca(p)) {
        const bool fromInput = p.outvcaGate == kGateFromInput;
        for (int k = 0; k < blocksUsed; ++k) {
            const int32 g = fromInput ? inputGate : shared ? monoGate : gate[k];
            blocks[k].outvcaWord = blocks[k].outvcaEnv.tick(g, 0, kControlUnity);
        }
    }
    if (runs::dryEnv(p))
        for (int k = 0; k < blocksUsed; ++k)
            blocks[k].dryEnvWord =
                blocks[k].dryEnv.tick(shared ? monoGate : gate[k], 0, kControlUnity);
    const bool postOn = runs::post(p);
    if (shared && postOn) postWord = postEnvShared.tick(monoGate, 0, kControlUnity);

    // The voices' modules, each across the voices, as in the carriers.
    const int n = activeVoices;
    int32 note[kVoices];
    forEach(n, [&](int k) { note[k] = noteSignal(k); });

    if (p.portMode == kPortA) {
        forEach(n,
                [&](int k) { voices[k].portPitch = voices[k].portA.tick(note[k], kGlideEnable); });
    } else if (p.portMode == kPortB) {
        // PortamentoB sees the held gate, without the retrigger gap.
        forEach(n, [&](int k) {
            const int32 held = polyAllocator.voices[k].gate ? kControlUnity : 0;
            voices[k].portPitch = voices[k].portB.tick(note[k], held);
        });
    }

    for (int i = 0; i < 2; ++i) {
        if (!runs::lfo(p, i)) continue;
        const LfoParams& lfo = p.lfo[i];
        const bool resetOnGate = on(lfo.resetOnGate);
        const bool slave = lfo.mode == kLfoSlaveMode;
        const bool unipolar = on(lfo.unipolar);
        forEach(n, [&](int k) {
            Voice& V = voices[k];
            const int32 sync = resetOnGate ? gate[k] : 0;
            int32 u =
                slave ? V.lfoSlave[i].tick(lfoMaster(lfo, V), sync) : V.lfoA[i].tick(0, 0, sync);
            if (unipolar && u < 0) u = clampWord(-int64{u});
            V.lfoWord[i] = u;
        });
    }

    if (runs::modEnv(p))
        forEach(
            n, [&](int k) { voices[k].menvWord = voices[k].menv.tick(gate[k], 0, kControlUnity); });
    if (runs::vca(p)) {
        const bool fromInput = p.vcaGate == kGateFromInput;
        const auto G = [&](int k) { return fromInput ? inputGate : gate[k]; };
        if (p.vcaModule == kVcaModEnv)
            forEach(n, [&](int k) {
                voices[k].vcaWord = voices[k].vcaModEnv.tick(G(k), 0, kControlUnity);
            });
        else if (runs::smoothVca(p))
            forEach(n, [&](int k) { voices[k].vcaWord = voices[k].vcaSmooth.tick(G(k)); });
        else
            forEach(n, [&](int k) {
                voices[k].vcaWord = voices[k].vcaEnv.tick(G(k), 0, kControlUnity);
            });
    }
    if (runs::drum(p))
        forEach(n, [&](int k) { voices[k].drum.controlTick(gate[k], kControlUnity, note[k]); });
    if (runs::spike(p))
        forEach(n, [&](int k) { voices[k].spkNext = voices[k].spkState <= 0 ? kControlUnity : 0; });
    if (runs::sub(p)) {
        forEach(n, [&](int k) {
            Voice& V = voices[k];
            V.subNextA = V.subA <= 0 ? kControlUnity : 0;
            V.subNextB = V.subB <= 0 ? kControlUnity : 0;
        });
    }
    if (!shared && postOn)
        forEach(n, [&](int k) {
            voices[k].postWord = voices[k].postEnv.tick(gate[k], 0, kControlUnity);
        });
}

} // namespace zarn
