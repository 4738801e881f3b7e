// Setters recompute only the words that can have changed. Whatever the order of
// setParam and setWord calls, a module must end up equal, byte for byte, to a fresh
// module given the same settings: every knob's last value, then the words written
// since the last setParam that recomputes them.
#include "dsp/candidate_modules.h"
#include "dsp/control_modules.h"
#include "dsp/drum_synth.h"
#include "dsp/effects.h"
#include "dsp/filters.h"
#include "dsp/osc_a.h"
#include "dsp/oscillators.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <type_traits>
#include <vector>

namespace zarn {
namespace {

// A module whose setParam takes one Param: all its words are one group.
template <class M, int N> struct Whole {
    static constexpr int kParams = N;
    M m;
    static int group(int) { return 0; }
    void setParam(int p, int v) { m.setParam(static_cast<typename M::Param>(p), v); }
    void setWord(int p, int32 w) { m.setWord(static_cast<typename M::Param>(p), w); }
    int32 word(int p) const { return m.word(static_cast<typename M::Param>(p)); }
};

// A module whose setParam recomputes its own Param's word alone.
template <class M, int N> struct Each : Whole<M, N> {
    static int group(int p) { return p; }
};

// The sine bank: a setter recomputes its own partial's words only.
struct Bank {
    static constexpr int kParams = 4 * OscSineBank::kPartials;
    OscSineBank m;
    static int group(int p) { return p / 4; }
    static OscSineBank::Param param(int p) { return static_cast<OscSineBank::Param>(p % 4); }
    void setParam(int p, int v) { m.setParam(param(p), group(p), v); }
    void setWord(int p, int32 w) { m.setWord(param(p), group(p), w); }
    int32 word(int p) const { return m.word(param(p), group(p)); }
};

template <class M> bool same(const M& a, const M& b) {
    if constexpr (std::has_unique_object_representations_v<M>) {
        return std::memcmp(&a, &b, sizeof(M)) == 0;
    } else { // padded (LfoSlave): the same output from copies of both
        M x = a, y = b;
        for (int i = 0; i < 64; ++i)
            if (x.tick(0x3000 + i * 977, i & 8) != y.tick(0x3000 + i * 977, i & 8)) return false;
        return true;
    }
}

struct Call {
    bool isWord;
    int param;
    int32 value;
};

// A fresh module given the settings that the calls leave in force.
template <class W> W settled(const std::vector<Call>& calls) {
    std::map<int, int> knob;        // param -> last setParam value
    std::map<int, std::size_t> cut; // group -> index of its last setParam
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (!calls[i].isWord) {
            knob[calls[i].param] = calls[i].value;
            cut[W::group(calls[i].param)] = i + 1;
        }
    W w;
    for (const auto& [p, v] : knob) w.setParam(p, v);
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].isWord && i >= cut[W::group(calls[i].param)])
            w.setWord(calls[i].param, calls[i].value);
    return w;
}

// Random calls with many repeats of a knob's value and of its word, the cases that a
// setter may skip, and words beyond 24 bits.
template <class W> void checkSequences(const char* name) {
    std::mt19937 rng(20270103);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution(lo, hi)(rng); };
    for (int sequence = 0; sequence < 150; ++sequence) {
        W w;
        std::vector<Call> calls;
        std::map<int, int> last;
        for (int step = 0; step < 40; ++step) {
            const int p = pick(0, W::kParams - 1);
            Call c{pick(0, 2) == 0, p, 0};
            if (c.isWord) {
                const int kind = pick(0, 3);
                c.value = kind == 0   ? w.word(p)
                          : kind == 1 ? pick(-0x1000000, 0x1000000)
                                      : pick(-0x800000, 0x7FFFFF);
                w.setWord(p, c.value);
            } else {
                c.value = last.count(p) && pick(0, 1) ? last[p] : pick(-3, 130);
                last[p] = c.value;
                w.setParam(p, c.value);
            }
            calls.push_back(c);
            ASSERT_TRUE(same(w.m, settled<W>(calls).m))
                << name << ", sequence " << sequence << ", step " << step;
            // The applications skip a module that says no word differs from its knobs'
            // words: it must then be the module its knobs alone make.
            if constexpr (requires { w.m.overridden(); }) {
                std::vector<Call> knobs;
                for (const Call& k : calls)
                    if (!k.isWord) knobs.push_back(k);
                ASSERT_EQ(w.m.overridden(), !same(w.m, settled<W>(knobs).m))
                    << name << ", sequence " << sequence << ", step " << step;
            }
        }
    }
}

TEST(SetterWords, AnySequenceOfSettersEndsAsAFreshModuleWithTheSameSettings) {
    checkSequences<Whole<OscA, 10>>("OscA");
    checkSequences<Whole<OscB, 9>>("OscB");
    checkSequences<Whole<OscC, 6>>("OscC");
    checkSequences<Whole<MasterOsc, 5>>("MasterOsc");
    checkSequences<Whole<OscSlvB, 5>>("OscSlvB");
    checkSequences<Whole<OscSlvC, 4>>("OscSlvC");
    checkSequences<Whole<OscSlvE, 4>>("OscSlvE");
    checkSequences<Whole<OscSlvFM, 5>>("OscSlvFM");
    checkSequences<Whole<SpectralOsc, 10>>("SpectralOsc");
    checkSequences<Whole<FormantOsc, 7>>("FormantOsc");
    checkSequences<Whole<LfoA, 8>>("LfoA");
    checkSequences<Whole<LfoC, 6>>("LfoC");
    checkSequences<Whole<LfoSlave, 5>>("LfoSlave");
    checkSequences<Whole<FilterE, 10>>("FilterE");
    checkSequences<Whole<VocalFilter, 9>>("VocalFilter");
    checkSequences<Whole<FilterC, 3>>("FilterC");
    checkSequences<Whole<FilterD, 4>>("FilterD");
    checkSequences<Whole<EqShelving, 5>>("EqShelving");
    checkSequences<Whole<Phaser, 11>>("Phaser");
    checkSequences<Each<DrumSynth, 16>>("DrumSynth");
    checkSequences<Bank>("OscSineBank");
}

// Running state from made-up inputs: sample k of a few notes' worth of pitch,
// modulation and master frequency.
int input(int k, int scale) {
    return ((k * 7919 + scale * 104729) % 0x400000) - 0x200000;
}
void play(OscA& m, int k) {
    m.processSample(input(k, 1), input(k, 2), input(k, 3), input(k, 4), k & 8 ? 0x100000 : 0,
                    input(k, 5));
}
void play(OscB& m, int k) {
    m.controlTick(input(k, 1), input(k, 2), input(k, 3), input(k, 4));
    m.processSample(input(k, 5));
}
void play(MasterOsc& m, int k) {
    m.controlTick(input(k, 1), input(k, 2), input(k, 3));
}
void play(SpectralOsc& m, int k) {
    m.controlTick(input(k, 1), input(k, 2), input(k, 3), input(k, 4));
    m.processSample(input(k, 5));
}
void play(FormantOsc& m, int k) {
    m.controlTick(input(k, 1), input(k, 2), input(k, 3), input(k, 4));
    m.processSample();
}
void play(OscSlvB& m, int k) {
    m.processSample(0x80000 + (input(k, 1) >> 4), input(k, 2));
}
void play(OscSlvC& m, int k) {
    m.processSample(0x80000 + (input(k, 1) >> 4), input(k, 2));
}
void play(OscSlvE& m, int k) {
    m.processSample(0x80000 + (input(k, 1) >> 4), input(k, 2));
}

// The applications set the oscillators of voice 0 and copy their settings to every
// voice that held the same settings: the copy must give a playing module exactly what
// the setter calls would have, and sameSettings must tell modules apart whenever their
// settings differ.
template <class W> void checkCopies(const char* name) {
    std::mt19937 rng(20270104);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution(lo, hi)(rng); };
    for (int sequence = 0; sequence < 100; ++sequence) {
        W setOnly;   // takes the calls and never plays
        W playing;   // takes the calls while it plays
        W untouched; // plays, never takes a call
        for (int step = 0, k = 0; step < 30; ++step) {
            for (const int end = k + pick(0, 40); k < end; ++k) {
                play(playing.m, k);
                play(untouched.m, k);
            }
            const auto before = playing.m;
            const int p = pick(0, W::kParams - 1);
            if (pick(0, 2) == 0) {
                const int32 w = pick(0, 1) ? setOnly.word(p) : pick(-0x1000000, 0x1000000);
                setOnly.setWord(p, w);
                playing.setWord(p, w);
            } else {
                const int v = pick(-3, 130);
                setOnly.setParam(p, v);
                playing.setParam(p, v);
            }
            auto copied = before;
            copied.copySettings(setOnly.m);
            ASSERT_TRUE(same(copied, playing.m))
                << name << ", sequence " << sequence << ", step " << step;
            ASSERT_TRUE(playing.m.sameSettings(setOnly.m)) << name << ", sequence " << sequence;
            // Modules without running state are equal exactly when their settings are.
            ASSERT_EQ(W{}.m.sameSettings(setOnly.m), same(W{}.m, setOnly.m))
                << name << ", sequence " << sequence << ", step " << step;
            ASSERT_EQ(untouched.m.sameSettings(playing.m), same(W{}.m, setOnly.m))
                << name << ", sequence " << sequence << ", step " << step;
        }
    }
}

TEST(SetterWords, ACopyOfSettingsGivesAPlayingModuleWhatTheSettersWould) {
    checkCopies<Whole<OscA, 10>>("OscA");
    checkCopies<Whole<OscB, 9>>("OscB");
    checkCopies<Whole<MasterOsc, 5>>("MasterOsc");
    checkCopies<Whole<SpectralOsc, 10>>("SpectralOsc");
    checkCopies<Whole<FormantOsc, 7>>("FormantOsc");
    checkCopies<Whole<OscSlvB, 5>>("OscSlvB");
    checkCopies<Whole<OscSlvC, 4>>("OscSlvC");
    checkCopies<Whole<OscSlvE, 4>>("OscSlvE");
}

} // namespace
} // namespace zarn
