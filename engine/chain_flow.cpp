// One island sample of the Chain: the modulator path, the input dynamics, the
// vocoder analysis, the voice carriers and synthesis banks, the output blocks,
// the ring path and, on every fourth sample, the control tick.
//
// Everything here runs per sample or per control tick, so it only reads the
// applied patch and the words that patch application derived; no setter runs.
#include "engine/chain.h"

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

// The carriers run module by module across the voices: no module state is shared
// between voices (the Chain's mixers and crossfade that they use hold settings
// only), so each selector is read once per sample and each stage is a short loop.
void Chain::voiceCarriers(int n, int32* out) {
    const Patch& p = patch;
    const bool tick0 = controlPhase == 0;
    const auto each = [n](auto&& f) {
        for (int k = 0; k < n; ++k) f(k);
    };
    const auto rv = [&](int k, int route) { return flowRoute(k, route); };

    int32 note[kVoices];
    each([&](int k) { note[k] = noteSignal(k); });

    // Source rows, marked in rows as each is computed; a source not computed (yet)
    // reads the zero row.
    int32 src[kSources][kVoices];
    static constexpr int32 kNone[kVoices] = {};
    const int32* rows[kSources];
    std::fill(std::begin(rows), std::end(rows), kNone);
    const auto row = [&](int32 s) { return s >= 0 && s < kSources ? rows[s] : kNone; };
    const auto produce = [&](int s) -> int32* {
        rows[s] = src[s];
        return src[s];
    };

    // Oscillators 1 and 2: each offers its frequency to slaves, slave LFOs and the
    // sine bank, the master oscillator too (it changes only on control ticks).
    for (int i = 0; i < 2; ++i) {
        int32* s = src[i];
        const int pitch1 = kOscPitch1 + i, pitch2 = kOscPitch2 + i, pwm = kOscPwm + i;
        switch (p.osc[i].type) {
        case kOscMaster:
            each([&](int k) {
                Voice& V = voices[k];
                if (tick0) V.masterOsc[i].controlTick(note[k], rv(k, pitch1), rv(k, pitch2));
                V.oscPitch[i] = V.masterOsc[i].frequency;
            });
            break;
        case kOscA:
            rows[i] = s;
            each([&](int k) {
                Voice& V = voices[k];
                s[k] = V.oscA[i].processSample(note[k], rv(k, pitch1), rv(k, pitch2), rv(k, pwm),
                                               rv(k, kOscSync + i), 0);
                V.oscPitch[i] = V.oscA[i].frequency;
            });
            break;
        case kOscB:
            rows[i] = s;
            each([&](int k) {
                Voice& V = voices[k];
                if (tick0) V.oscB[i].controlTick(note[k], rv(k, pitch1), rv(k, pitch2), rv(k, pwm));
                s[k] = V.oscB[i].processSample(0);
                V.oscPitch[i] = V.oscB[i].frequency;
            });
            break;
        case kOscSpectral:
            rows[i] = s;
            each([&](int k) {
                Voice& V = voices[k];
                if (tick0) V.spectralOsc[i].controlTick(note[k], rv(k, pitch1), rv(k, pitch2), 0);
                s[k] = V.spectralOsc[i].processSample(0);
                V.oscPitch[i] = V.spectralOsc[i].frequency;
            });
            break;
        case kOscFormant:
            rows[i] = s;
            each([&](int k) {
                Voice& V = voices[k];
                if (tick0) V.formantOsc[i].controlTick(note[k], rv(k, pitch1), rv(k, pitch2), 0);
                s[k] = V.formantOsc[i].processSample();
                V.oscPitch[i] = V.formantOsc[i].frequency;
            });
            break;
        default:
            each([&](int k) { voices[k].oscPitch[i] = 0; });
            break;
        }
    }

    // Slaves 1..3, then slave 4, which has no sine type.
    for (int i = 0; i < 4; ++i) {
        const SlaveParams& sp = p.slv[i];
        const int n = i < 3 ? 2 + i : kSrcSlave4;
        int32* s = src[n];
        const auto master = [&](int k) { return slaveMaster(sp, voices[k]); };
        switch (sp.type) {
        case kSlaveC:
            rows[n] = s;
            each([&](int k) {
                s[k] = voices[k].slaveC[i].processSample(master(k), rv(k, kSlvFma + i));
            });
            break;
        case kSlaveB:
            rows[n] = s;
            each([&](int k) {
                s[k] = voices[k].slaveB[i].processSample(master(k), rv(k, kSlvPwm + i));
            });
            break;
        case kSlaveE:
            if (i < 3) {
                rows[n] = s;
                each([&](int k) { s[k] = voices[k].slaveE[i].processSample(master(k), 0); });
            }
            break;
        default:
            break;
        }
    }

    if (on(p.noiseOn)) {
        int32* s = produce(kSrcNoise);
        each([&](int k) { s[k] = voices[k].carrierNoise.processSample(); });
        if (on(p.noiseHpOn)) each([&](int k) { s[k] = voices[k].noiseHp.processSample(s[k]); });
        if (on(p.nshelfOn)) each([&](int k) { s[k] = voices[k].nshelf.processSample(s[k]); });
    }

    // spk: a flip-flop on the trigger's rising edge pings a resonant filter. The
    // trigger sees only the sources computed so far.
    if (on(p.spkOn)) {
        const int32* t = row(p.spkTrig);
        int32* s = produce(kSrcSpk);
        const bool shift = spkShift;
        each([&](int k) {
            Voice& V = voices[k];
            if (t[k] > 0 && V.spkPrev <= 0) V.spkState = V.spkNext;
            V.spkPrev = t[k];
            const int32 h = V.spkFilter.processSample(V.spkState, note[k], rv(k, kSpkFm)).high;
            s[k] = shift ? offsetVca(h, V.spkState) : vca(h, V.spkState);
        });
    }

    // Sub divider: stage A toggles on the trigger's rising edge, stage B on A's.
    if (on(p.subOn)) {
        const int32* t = row(p.subTrig);
        const int32 offsetA = subOffset[0].offsetWord, offsetB = subOffset[1].offsetWord;
        int32* a = produce(kSrcSubA);
        int32* b = produce(kSrcSubB);
        each([&](int k) {
            Voice& V = voices[k];
            if (t[k] > 0 && V.subPrev <= 0) V.subA = V.subNextA;
            V.subPrev = t[k];
            if (V.subA > 0 && V.subPrevA <= 0) V.subB = V.subNextB;
            V.subPrevA = V.subA;
            a[k] = satAdd(V.subA, offsetA);
            b[k] = satAdd(V.subB, offsetB);
        });
    }

    if (on(p.drumOn)) {
        int32* s = produce(kSrcDrum);
        each([&](int k) { s[k] = voices[k].drum.processSample(); });
    }

    if (on(p.nkeyOn)) {
        const int32* noise = row(kSrcNoise);
        int32* s = produce(kSrcNoiseKey);
        each([&](int k) {
            Voice& V = voices[k];
            const int32 key = V.nkeyFilter.processSample(modWord, note[k], 0, 0, 0);
            s[k] = V.nkeyGate.processSample(noise[k], 0, key).left;
        });
    }

    if (on(p.vdivOn)) {
        int32* a = produce(kSrcDivA);
        int32* b = produce(kSrcDivB);
        each([&](int k) {
            Voice& V = voices[k];
            a[k] = V.vdivFilter[0].processSample(vdivWord[0], note[k], rv(k, kVdivAFm)).low;
            b[k] = V.vdivFilter[1].processSample(vdivWord[1], note[k], rv(k, kVdivBFm)).low;
        });
    }

    if (on(p.sbOn)) {
        const int32* mix = p.sbMixin < kSineBankMixable ? row(p.sbMixin) : kNone;
        const int master = on(p.sbMaster) ? 1 : 0;
        int32* s = produce(kSrcSineBank);
        each([&](int k) {
            Voice& V = voices[k];
            s[k] = V.sineBank.processSample(V.oscPitch[master], mix[k], rv(k, kSbSync), nullptr);
        });
    }

    int32* x = out;
    if (p.cmixType == kCmix3) {
        const int32 *a = row(p.cmixSrc[0]), *b = row(p.cmixSrc[1]), *c = row(p.cmixSrc[2]);
        each([&](int k) { x[k] = cmixMixer.processSample(a[k], b[k], c[k]); });
    } else if (p.cmixType == kCmix8) {
        const int32* r[8];
        for (int i = 0; i < 8; ++i) r[i] = row(p.cmix8Src[i]);
        each([&](int k) {
            int in[8];
            for (int i = 0; i < 8; ++i) in[i] = r[i][k];
            x[k] = cmix8.processSample(in);
        });
    } else {
        const int32* d = row(p.cmixDirect);
        each([&](int k) { x[k] = d[k]; });
    }

    // Carrier switch: the plain product, its low half carried into the next sample.
    if (on(p.cswOn)) {
        each([&](int k) {
            Voice& V = voices[k];
            const int64 prod = int64{x[k]} * V.csw.levelWord;
            x[k] = store(load(V.cswCarry) + prod);
            V.cswCarry = static_cast<int32>(prod >> 24);
        });
    }

    if (on(p.vuvOn)) {
        const bool direct = p.vuvNoiseDirect != 0;
        const bool swap = on(p.vuvSwap);
        const auto weights = vuvXfade.weights(vuvWord); // one modulation for every voice
        each([&](int k) {
            int32 nz = voices[k].vuvNoise.processSample();
            if (!direct) nz = vuvNoiseMixer.processSample(nz, nz, nz);
            x[k] = XFade::mix(weights, swap ? nz : x[k], swap ? x[k] : nz);
        });
    }

    if (on(p.cchOn)) {
        each([&](int k) {
            const Stereo c = voices[k].cch.processSample(x[k]);
            x[k] = cchMixer.processSample(c.left, c.right, 0);
        });
    }

    const bool vcaOn = on(p.vcaOn);
    const auto voiceVca = [&] { each([&](int k) { x[k] = carrierVca(x[k], voices[k]); }); };
    if (vcaOn && p.vcaPosition == kVcaBeforeFilter) voiceVca();

    switch (p.cfType) {
    case kCfE:
        each([&](int k) {
            x[k] = voices[k].cfE.processSample(x[k], note[k], rv(k, kCfFm1), rv(k, kCfFm2),
                                               rv(k, kCfResMod));
        });
        break;
    case kCfF:
        each([&](int k) {
            x[k] = voices[k].cfF.processSample(x[k], note[k], rv(k, kCfFm1), rv(k, kCfFm2));
        });
        break;
    case kCfC:
        each([&](int k) { x[k] = svfOut(voices[k].cfC.processSample(x[k]), p.cfMode); });
        break;
    case kCfD:
        each([&](int k) {
            x[k] = svfOut(voices[k].cfD.processSample(x[k], note[k], rv(k, kCfFm1)), p.cfMode);
        });
        break;
    case kCfVowel:
        each([&](int k) {
            x[k] = voices[k].cfVowel.processSample(x[k], rv(k, kCfVowelNav), rv(k, kCfVowelFm));
        });
        break;
    case kCfB:
        each([&](int k) { x[k] = voices[k].cfB.processSample(x[k]); });
        break;
    case kCfBank:
        each([&](int k) {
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

    if (p.shelfPosition == kShelfCarrier)
        each([&](int k) { x[k] = voices[k].shelf.processSample(x[k]); });
    if (vcaOn && p.vcaPosition != kVcaBeforeFilter) voiceVca();
}

// The phasers of blocks 0..n-1 on a[0..n-1] when some block is quiet: those at
// rest with a zero input only move their LFOs on; the others run side by side, and
// one that ran on a zero input is marked when it has come to rest. Out of line, so
// that the road of the playing blocks stays as short as it was.
[[gnu::noinline]] void Chain::quietPhasers(int n, int32* a, bool look) {
    Phaser* ph[kBlocks] = {};
    int32 x[kBlocks] = {}, cf[kBlocks] = {}, spread[kBlocks] = {};
    int at[kBlocks] = {};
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
    const auto each = [n](auto&& f) {
        for (int j = 0; j < n; ++j) f(j);
    };
    const auto rv = [&](int j, int route) { return flowRoute(j, route); };
    const bool postOn = on(p.postOn);
    const auto post = [&] { each([&](int j) { a[j] = vca(a[j], env[j]); }); };

    if (on(p.oeqOn)) each([&](int j) { a[j] = blocks[j].oeq.processSample(a[j]); });
    const bool compOn = on(p.compOutOn);
    if (compOn && p.compOutPosition == kCompEarly)
        each([&](int j) { a[j] = blocks[j].compOut.processSample(a[j], 0, 0).left; });
    if (postOn && p.postPosition == kPostBeforeFilter) post();
    if (on(p.ofcOn)) {
        each([&](int j) {
            const SvfOutputs f = blocks[j].ofc.processSample(a[j]);
            a[j] = ofcMixer.processSample(f.high, f.band, f.low);
        });
    }

    if (p.dryMode != 0) {
        int32 d[kBlocks];
        if (p.drySource == kDryMod)
            each([&](int j) { d[j] = mod; });
        else if (p.drySource == kDryFiltered)
            each([&](int j) { d[j] = dryf[j].processSample(main, noteSignal(j), 0, 0, 0); });
        else if (p.drySource == kDryCarrier)
            each([&](int j) { d[j] = carrierOut[j]; });
        else
            each([&](int j) { d[j] = main; });
        const int stages = std::clamp(p.dryHpStages, 0, 2);
        for (int i = 0; i < stages; ++i)
            each([&](int j) { d[j] = blocks[j].dryHp[i].processSample(d[j]).high; });
        dryGain.processEach(d, n);
        if (on(p.dryVowelOn)) {
            each([&](int j) {
                d[j] =
                    blocks[j].dryVowel.processSample(d[j], rv(j, kDryVowelNav), rv(j, kDryVowelFm));
            });
        }
        if (on(p.dryEnvOn)) each([&](int j) { d[j] = vca(d[j], blocks[j].dryEnvWord); });
        const bool wetFirst = on(p.dryWetFirst);
        const bool xfade = p.dryMode == kDryXfade;
        each([&](int j) {
            const int32 first = wetFirst ? a[j] : d[j];
            const int32 second = wetFirst ? d[j] : a[j];
            a[j] = xfade ? dryXfade.processSample(first, second, rv(j, kDryXfadeMod))
                         : dryMixer.processSample(first, second, 0);
        });
    }

    if (on(p.oswOn)) each([&](int j) { a[j] = store(mul(a[j], blocks[j].osw.levelWord)); });
    if (on(p.ogcOn)) {
        const bool shift = ogcShift;
        each([&](int j) {
            const int32 g = rv(j, kOgcCtl);
            a[j] = shift ? offsetVca(a[j], g) : vca(a[j], g);
        });
    }
    if (p.shelfPosition == kShelfBlock)
        each([&](int j) { a[j] = blocks[j].shelf.processSample(a[j]); });
    if (postOn && p.postPosition == kPostAfterShelf) post();
    if (on(p.outvcaOn)) each([&](int j) { a[j] = vca(a[j], blocks[j].outvcaWord); });
    const bool gateOn = on(p.gateOutOn);
    if (gateOn && p.gateOutPosition == kGateMono)
        each([&](int j) { a[j] = blocks[j].gateOut.processSample(a[j], 0, 0).left; });
    if (on(p.odOn)) each([&](int j) { a[j] = blocks[j].od.processSample(a[j], 0); });
    if (compOn && p.compOutPosition == kCompLate)
        each([&](int j) { a[j] = blocks[j].compOut.processSample(a[j], 0, 0).left; });
    // A stage takes the road that may skip while one of its kind rests, or at the
    // end of a control period, when a zero input lets the stages be looked at.
    const bool look = skipAtRest && controlPhase == kLastControlPhase;
    const auto quiet = [&](std::uint32_t rests) { return rests != 0 || (look && anyZero(a, n)); };
    if (on(p.phOn) && quiet(resting.phaser)) {
        quietPhasers(n, a, look);
    } else if (on(p.phOn)) {
        Phaser* ph[kBlocks];
        int32 cf[kBlocks];
        int32 spread[kBlocks];
        each([&](int j) {
            ph[j] = &blocks[j].ph;
            cf[j] = rv(j, kPhCfMod);
            spread[j] = rv(j, kPhSpreadMod);
        });
        Phaser::processEach(ph, n, a, cf, spread);
    }

    if (on(p.chOn) && quiet(resting.chorus)) {
        quietChoruses(n, a, r, look);
    } else if (on(p.chOn)) {
        each([&](int j) {
            const Stereo c = blocks[j].ch.processSample(a[j]);
            a[j] = c.left;
            r[j] = c.right;
        });
    } else {
        each([&](int j) { r[j] = a[j]; });
    }
    if (gateOn && p.gateOutPosition == kGateStereo) {
        each([&](int j) {
            const Stereo g = blocks[j].gateOut.processSample(a[j], r[j], 0);
            a[j] = g.left;
            r[j] = g.right;
        });
    }
    if (on(p.omixOn)) {
        each([&](int j) { a[j] = r[j] = omix.processSample(main, a[j], r[j]); });
        if (postOn && p.postPosition == kPostAfterMix)
            each([&](int j) { a[j] = r[j] = vca(a[j], env[j]); });
    }

    pgGain.processEach(a, n);
    if (on(p.panOn)) {
        // The panner places the left channel alone.
        each([&](int j) {
            const Stereo s = outPan.processSample(a[j], rv(j, kPanMod));
            a[j] = s.left;
            r[j] = s.right;
        });
    } else {
        pgGain.processEach(r, n);
    }
}

uint64_t Chain::processSample(int32 main, int32 second) {
    const Patch& p = patch;
    main = clampWord(main);
    second = clampWord(second);

    rampStep();

    const int32 secondInput = p.ioVoiceInput == kVoiceInputSecond ? second : 0;

    // The modulator.
    int32 m = 0;
    if (p.modMix == kModMixer) {
        const auto uses = [&](int32 n) {
            return p.modMixerSrc[0] == n || p.modMixerSrc[1] == n || p.modMixerSrc[2] == n;
        };
        const int32 noise1 = uses(kModNoise1) ? modNoise[0].processSample() : 0;
        const int32 noise2 = uses(kModNoise2) ? modNoise[1].processSample() : 0;
        const auto source = [&](int32 n) {
            return modSource(n, main, secondInput, noise1, noise2);
        };
        m = modMixer.processSample(source(p.modMixerSrc[0]), source(p.modMixerSrc[1]),
                                   source(p.modMixerSrc[2]));
    } else if (p.modMix == kModXfade) {
        m = modXfade.processSample(main, secondInput, 0);
    } else {
        m = modGainL.process(main);
        if (p.modGainR.on) m = satAdd(m, modGainR.process(secondInput));
    }
    modWord = m;

    const bool vgFirst = p.vgPosition == 0;
    if (vgFirst) m = vgGain.process(m);
    if (p.vefTap == kTapBeforeFilters) vefWord = vef.processSample(m);
    mainWord = main;

    switch (p.vfType) {
    case kVfB:
        m = vfB.processSample(m);
        break;
    case kVfD:
        m = svfOut(vfD.processSample(m, 0, 0), p.vfOutD);
        break;
    case kVfF:
        m = vfF.processSample(m, noteSignal(0), 0, 0);
        break;
    case kVfA:
        m = vfA.processSample(m);
        break;
    default:
        break;
    }

    if (on(p.ptrkOn)) ptrkFollower.processSample(m);
    if (on(p.eqOn)) m = eq.processSample(m);
    if (!vgFirst) m = vgGain.process(m);
    if (on(p.vshOn[0])) m = vsh[0].processSample(m);
    if (on(p.vshOn[1])) m = vsh[1].processSample(m);
    if (on(p.foldOn)) m = fold.processSample(m, m);

    int32 v = vgPostGain.process(m);
    if (p.vefTap == kTapAfterPostGain) vefWord = vef.processSample(v);

    if (on(p.vptOn))
        vptFollower.processSample(svfOut(vptFilter.processSample(main), p.vptFilterOut));
    if (on(p.vuvOn)) {
        vuvLpFollower.processSample(vuvLp.processSample(main));
        vuvHpFollower.processSample(vuvHp.processSample(main));
    }

    // Input dynamics; when linked, the previous synthesis output is their right channel.
    bool linked = false;
    int32 lk = linkWord;
    if (on(p.gateInOn)) {
        const bool link = on(p.gateInLink);
        const Stereo g = gateIn.processSample(v, link ? lk : 0, 0);
        v = g.left;
        if (link) {
            linked = true;
            lk = g.right;
        }
    }
    if (on(p.compInOn)) {
        const bool link = on(p.compInLink);
        const Stereo c = compIn.processSample(v, link ? lk : 0, 0);
        v = c.left;
        if (link) {
            linked = true;
            lk = c.right;
        }
    }

    if (on(p.vdivOn)) vdivTrimWord = vdivTrim.processSample(v).low;
    if (on(p.ringOn)) ringWord = ringFollower.processSample(v);

    const int32 a = on(p.vphOn) ? vph.processSample(v, 0, 0) : v;
    const bool tick = analysis.processAudio(a);
    if (resting.analysis && a != 0) resting.analysis = false;

    // External carrier.
    const bool extOn = p.carrierScR.on || p.carrierMainL.on;
    int32 ext = p.carrierScR.on ? scR.process(second) : 0;
    if (p.carrierMainL.on) ext = satAdd(ext, mainL.process(main));

    const bool postFirst = on(p.postOn) && p.postPosition == kPostAfterSynthesis;
    const bool voicesRun = p.carrierSynthGain.on;
    const bool monitor = p.vocMonitor != 0;
    const bool shared = p.archSynthesis == Chain::kSharedSynthesis;

    int32 out[Chain::kBlocks];
    int32 nextLink = 0;
    int blocksUsed = 1;
    if (shared) {
        // The bank hears the voice sum of the previous sample.
        int32 q = sharedSum;
        if (on(p.voicePlus6)) q = storeShl(load(q), 1);
        int32 sum = 0;
        if (voicesRun) {
            int32 x[kVoices];
            voiceCarriers(activeVoices, x);
            synthGain.processEach(x, activeVoices);
            for (int k = 0; k < activeVoices; ++k)
                sum = store(load(sum) + mul(voiceOutLevel, x[k]));
        }
        sharedSum = sum;
        if (on(p.voicePolyMix)) q = polyMixer.processSample(q, q, 0);
        if (extOn) q = satAdd(q, ext);
        carrierOut[0] = q;
        int32 y = synthesisSample(synthesis, resting.sharedSynthesis, 1, q, tick);
        if (monitor) y = a;
        if (postFirst) y = vca(y, postWord);
        out[0] = y;
        nextLink = y;
        if (tick) {
            analysisTick(a);
            synthesisTick(synthesis, resting.sharedSynthesis, 1, q);
        }
    } else {
        blocksUsed = std::min(activeVoices, Chain::kBlocks);
        int32 x[kBlocks] = {};
        if (voicesRun) {
            voiceCarriers(blocksUsed, x);
            synthGain.processEach(x, blocksUsed);
        }
        int32 sum = 0;
        // A local set stays in a register across the banks' calls.
        std::uint32_t rests = resting.synthesis;
        for (int k = 0; k < blocksUsed; ++k) {
            Voice& V = voices[k];
            int32 q = x[k];
            if (extOn) q = satAdd(q, ext);
            carrierOut[k] = q;
            int32 y = synthesisSample(V.synthesis, rests, 1u << k, q, tick);
            if (monitor) y = a;
            if (postFirst) y = vca(y, V.postWord);
            out[k] = y;
            sum = satAdd(sum, y);
        }
        nextLink = sum;
        if (tick) {
            analysisTick(a);
            for (int k = 0; k < blocksUsed; ++k)
                synthesisTick(voices[k].synthesis, rests, 1u << k, carrierOut[k]);
        }
        resting.synthesis = rests;
    }

    int32 left[Chain::kBlocks] = {};
    int32 right[Chain::kBlocks] = {};
    int32 env[Chain::kBlocks] = {};
    for (int j = 0; j < blocksUsed; ++j) {
        left[j] = linked ? lk : out[j];
        env[j] = shared ? postWord : voices[j].postWord;
    }
    outputBlocks(blocksUsed, env, left, right, v, main);

    const bool ringOn = on(p.ringOn);
    Stereo ring[Chain::kBlocks];
    if (ringOn) {
        for (int j = 0; j < blocksUsed; ++j) {
            const int32 o = blocks[j].ringOsc.processSample(
                noteSignal(j), flowRoute(j, kRingOscPitch), 0, kControlUnity);
            const int32 r = ringMod.processSample(v, o, flowRoute(j, kRingDepthMod));
            ring[j] = ringPan.processSample(r, flowRoute(j, kRingPanMod));
        }
    }

    int32 L = 0;
    int32 R = 0;
    for (int j = 0; j < blocksUsed; ++j) {
        L = store(load(L) + mul(outLevel, left[j]));
        R = store(load(R) + mul(outLevel, right[j]));
        if (ringOn) {
            L = store(load(L) + mul(ringOutLevel, ring[j].left));
            R = store(load(R) + mul(ringOutLevel, ring[j].right));
        }
    }

    linkWord = nextLink;
    if (controlPhase == kLastControlPhase) controlTick();
    ++sampleCounter;
    controlPhase = (controlPhase + 1) & 3;
    return pack(L, R);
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
    if (on(p.vsmOn)) vsmWord = vsmSmooth.tick(vca(vsmAmp, inputLevel));
    tickOutputLfos();
    if (on(p.ptrkOn))
        ptrkWord = ptrkSmooth.tick(ptrkPartial.tick(ptrkGain.process(ptrkFollower.out)));
    if (on(p.vuvOn)) vuvWord = vuvHpFollower.out >= vuvLpFollower.out ? kControlUnity : 0;
    if (on(p.vdivOn)) {
        vdivWord[0] = vdivDiv[0].tick(vdivTrimWord, 0);
        vdivWord[1] = vdivDiv[1].tick(vdivTrimWord, 0);
    }
    if (on(p.vptOn)) vptWord = vptPort.tick(vptFollower.out, kGlideEnable);

    const int32 monoGate = takeGate(monoAllocator.voices[0]);
    const int32 inputGate = inputLevel > 0 ? kControlUnity : 0;
    int32 gate[VoiceAllocator::kMaxVoices];
    for (int k = 0; k < activeVoices; ++k) gate[k] = takeGate(polyAllocator.voices[k]);

    const int blocksUsed = shared ? 1 : std::min(activeVoices, Chain::kBlocks);
    if (on(p.outvcaOn)) {
        const bool fromInput = p.outvcaGate == kGateFromInput;
        for (int k = 0; k < blocksUsed; ++k) {
            const int32 g = fromInput ? inputGate : shared ? monoGate : gate[k];
            blocks[k].outvcaWord = blocks[k].outvcaEnv.tick(g, 0, kControlUnity);
        }
    }
    if (on(p.dryEnvOn))
        for (int k = 0; k < blocksUsed; ++k)
            blocks[k].dryEnvWord =
                blocks[k].dryEnv.tick(shared ? monoGate : gate[k], 0, kControlUnity);
    const bool postOn = on(p.postOn);
    if (shared && postOn) postWord = postEnvShared.tick(monoGate, 0, kControlUnity);

    // The voices' modules, each across the voices, as in the carriers.
    const auto each = [n = activeVoices](auto&& f) {
        for (int k = 0; k < n; ++k) f(k);
    };
    int32 note[kVoices];
    each([&](int k) { note[k] = noteSignal(k); });

    if (p.portMode == kPortA) {
        each([&](int k) { voices[k].portPitch = voices[k].portA.tick(note[k], kGlideEnable); });
    } else if (p.portMode == kPortB) {
        // PortamentoB sees the held gate, without the retrigger gap.
        each([&](int k) {
            const int32 held = polyAllocator.voices[k].gate ? kControlUnity : 0;
            voices[k].portPitch = voices[k].portB.tick(note[k], held);
        });
    }

    for (int i = 0; i < 2; ++i) {
        const LfoParams& lfo = p.lfo[i];
        if (!on(lfo.on)) continue;
        const bool resetOnGate = on(lfo.resetOnGate);
        const bool slave = lfo.mode == kLfoSlaveMode;
        const bool unipolar = on(lfo.unipolar);
        each([&](int k) {
            Voice& V = voices[k];
            const int32 sync = resetOnGate ? gate[k] : 0;
            int32 u =
                slave ? V.lfoSlave[i].tick(lfoMaster(lfo, V), sync) : V.lfoA[i].tick(0, 0, sync);
            if (unipolar && u < 0) u = clampWord(-int64{u});
            V.lfoWord[i] = u;
        });
    }

    if (on(p.menvOn))
        each([&](int k) { voices[k].menvWord = voices[k].menv.tick(gate[k], 0, kControlUnity); });
    if (on(p.vcaOn)) {
        const bool fromInput = p.vcaGate == kGateFromInput;
        const auto G = [&](int k) { return fromInput ? inputGate : gate[k]; };
        if (p.vcaModule == kVcaModEnv)
            each([&](int k) {
                voices[k].vcaWord = voices[k].vcaModEnv.tick(G(k), 0, kControlUnity);
            });
        else if (p.vcaModule == kVcaSmooth)
            each([&](int k) { voices[k].vcaWord = voices[k].vcaSmooth.tick(G(k)); });
        else
            each([&](int k) { voices[k].vcaWord = voices[k].vcaEnv.tick(G(k), 0, kControlUnity); });
    }
    if (on(p.drumOn))
        each([&](int k) { voices[k].drum.controlTick(gate[k], kControlUnity, note[k]); });
    if (on(p.spkOn))
        each([&](int k) { voices[k].spkNext = voices[k].spkState <= 0 ? kControlUnity : 0; });
    if (on(p.subOn)) {
        each([&](int k) {
            Voice& V = voices[k];
            V.subNextA = V.subA <= 0 ? kControlUnity : 0;
            V.subNextB = V.subB <= 0 ? kControlUnity : 0;
        });
    }
    if (!shared && postOn)
        each(
            [&](int k) { voices[k].postWord = voices[k].postEnv.tick(gate[k], 0, kControlUnity); });
}

} // namespace zarn
