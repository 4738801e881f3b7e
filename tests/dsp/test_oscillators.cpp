/*
 * Runs the oscillators sample by sample in integer arithmetic and compares them with each other,
 * with the sine kernel or with exact word values. A typical test sets knobs through setParam,
 * starts the phase with reset and then draws samples. Oscillators with a controlTick take their
 * frequency from it, so the loops tick before the first sample and again on every fourth one.
 * Where two instances are compared they start from the same phase, so an exact match also shows
 * that their phases stay in step. Slaves have no pitch of their own and take a master frequency
 * word with each sample. The last test gives up musical input and only asks that results stay
 * within 24 bits.
 */
#include "dsp/oscillators.h"

#include "dsp/candidate_modules.h"
#include "dsp/tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace zarn {
namespace {

// The sine tests below step the phase by half this word per sample: 153790 / 2 = 76895, so a cycle
// of 2^24 takes about 218 samples.
constexpr int kNote69Word = 153790; // the frequency word of 440 Hz

// --- OscB ----------------------------------------------------------------------

TEST(OscB, PitchMovesOnlyOnTheControlTick) {
    // The tick is the only place where OscB picks up pitch, so a knob or pitch change is not heard
    // until the next controlTick.
    OscB osc;
    osc.setParam(OscB::Param::coarse, 69);
    osc.setParam(OscB::Param::wave, 0);
    osc.reset(0x1000);
    // Before the first tick the frequency is 0 and the phase stands still.
    const int still = osc.processSample(0);
    // A frequency of 0 reads the same phase again and again, so an unchanged output stands for an
    // unmoved phase.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(osc.processSample(0), still);
    EXPECT_EQ(osc.frequency, 0);

    osc.controlTick(0, 0, 0, 0);
    EXPECT_EQ(osc.frequency, kNote69Word);
    osc.processSample(0x7FFFFF); // FM (fma 0) and samples leave the frequency alone
    EXPECT_EQ(osc.frequency, kNote69Word);
    // Pitch inputs count 0x8000 to the semitone, so 12 * 0x8000 is an octave and doubles the word;
    // the tolerance of 1 leaves room for rounding in the exponential.
    osc.controlTick(12 * 0x8000, 0, 0, 0);
    EXPECT_NEAR(osc.frequency, 2 * kNote69Word, 1);
}

// At pitch 0 OscB computes the very increments of OscA, so each waveform matches.
TEST(OscB, WaveformsMatchOscA) {
    // Exact equality over 1000 samples is a strict check: an increment off by a single unit would
    // add up in the phase and soon show in the output.
    for (int wave = 0; wave < 4; ++wave) {
        OscA a;
        OscB b;
        a.setParams(69, 64, 64);
        a.setParam(OscA::Param::wave, wave);
        b.setParam(OscB::Param::coarse, 69);
        b.setParam(OscB::Param::wave, wave);
        a.reset(0x2345);
        b.reset(0x2345);
        for (int i = 0; i < 1000; ++i) {
            // The tick at i = 0 has to come before the first processSample, or OscB would spend
            // its first samples at frequency 0 and trail OscA for the whole run.
            if (i % 4 == 0) b.controlTick(0, 0, 0, 0);
            ASSERT_EQ(b.processSample(0), a.processSample(0, 0, 0, 0, 0, 0)) << wave << " " << i;
        }
    }
}

TEST(OscB, PulseWidthComesFromTheModulationAlone) {
    OscB plain;
    OscB modulated;
    for (OscB* o : {&plain, &modulated}) o->setParam(OscB::Param::wave, 3);
    for (int i = 0; i < 800; ++i) {
        if (i % 4 == 0) {
            plain.controlTick(0, 0, 0, 0);
            modulated.controlTick(0, 0, 0, 0x7FFFFF); // pwma 0: no effect
        }
        ASSERT_EQ(plain.processSample(0), modulated.processSample(0));
    }
    modulated.setParam(OscB::Param::pwma, 127);
    // Both oscillators arrive here in identical state, as the first loop has just shown, so
    // differences from now on come from the pwma amount. A moved pulse edge changes only the
    // samples between its old and new place, which is why the bound is well under 800.
    int differ = 0;
    for (int i = 0; i < 800; ++i) {
        if (i % 4 == 0) {
            plain.controlTick(0, 0, 0, 0);
            modulated.controlTick(0, 0, 0, 0x100000);
        }
        differ += plain.processSample(0) != modulated.processSample(0);
    }
    EXPECT_GT(differ, 100);
}

// The wave is a selector: setParam limits 9 to the last choice, 3, and setWord leaves it alone.
// Code that wants another waveform has to go through setParam.
TEST(OscB, WaveClampsAndIsNotAWord) {
    OscB osc;
    osc.setParam(OscB::Param::wave, 9);
    EXPECT_EQ(osc.word(OscB::Param::wave), 3);
    osc.setWord(OscB::Param::wave, 0);
    EXPECT_EQ(osc.word(OscB::Param::wave), 3);
    osc.setParam(OscB::Param::pwma, 127);
    // The top knob position gives full scale instead of 127 * 65536 = 0x7F0000. The untouched kbt
    // knob below reads at 65536 a step, 64 * 65536 = 0x400000.
    EXPECT_EQ(osc.word(OscB::Param::pwma), 0x7FFFFF);
    EXPECT_EQ(osc.word(OscB::Param::kbt), 64 * 65536);
}

// --- OscC ----------------------------------------------------------------------

TEST(OscC, AmplitudeScalesAFullScaleSine) {
    // The two differ only in the amplitude input, so the silent one shows that amplitude 0 mutes
    // the output without halting the phase.
    OscC full;
    OscC silent;
    full.setParam(OscC::Param::coarse, 69);
    silent.setParam(OscC::Param::coarse, 69);
    const int start = 0x100000;
    full.reset(start);
    silent.reset(start);
    for (int n = 0; n < 400; ++n) {
        // The expected phase is computed afresh for each n and wrapped to 24 bits. The wrap first
        // matters at n = 96, where 0x100000 + 96 * 76895 = 8430496 passes 0x7FFFFF. At n = 0 the
        // start phase itself is expected, so a sample reads the phase before stepping it.
        const int expected =
            dsp24::rnd(osck::sineFull(dsp24::sext24(start + n * (kNote69Word / 2))));
        // Amplitude 0x7FFFFF is one unit short of 1.0, so the product may fall one below the plain
        // sine.
        ASSERT_NEAR(full.processSample(0, 0, 0, 0x7FFFFF), expected, 1) << n;
        ASSERT_EQ(silent.processSample(0, 0, 0, 0), 0);
    }
    EXPECT_EQ(full.frequency, kNote69Word);
    // The silent one kept running.
    for (int n = 0; n < 50; ++n)
        ASSERT_EQ(silent.processSample(0, 0, 0, 0x7FFFFF), full.processSample(0, 0, 0, 0x7FFFFF));
}

// OscC has no control tick here: each processSample sets the frequency from its own inputs, which
// is why a sample is drawn after each knob change and before frequency is read.
TEST(OscC, KeyTrackingSwitch) {
    OscC osc;
    constexpr int octave = 12 * 0x8000;
    osc.processSample(octave, 0, 0, 0);
    const int tracked = osc.frequency;
    osc.setParam(OscC::Param::kbt, 0);
    EXPECT_EQ(osc.word(OscC::Param::kbt), 0);
    osc.processSample(octave, 0, 0, 0);
    // With tracking off the octave at the input is ignored and the coarse word comes through
    // unchanged. The earlier tracked value must then be twice that.
    EXPECT_EQ(osc.frequency, osc.word(OscC::Param::coarse));
    EXPECT_NEAR(tracked, 2 * osc.frequency, 1);
    osc.setParam(OscC::Param::pma1, 127);
    osc.processSample(octave, 0x400000, 0, 0);
    // The pitch input is still switched off, so the rise can only come from the first modulation
    // input through pma1.
    EXPECT_GT(osc.frequency, osc.word(OscC::Param::coarse));
}

// --- MasterOsc -----------------------------------------------------------------

TEST(MasterOsc, FrequencyWord) {
    MasterOsc osc;
    osc.setParam(MasterOsc::Param::coarse, 69);
    EXPECT_EQ(osc.frequency, 0); // nothing until the first tick
    // controlTick returns the new frequency word as well as storing it; the oscillator is driven
    // by ticks alone and draws no samples.
    EXPECT_EQ(osc.controlTick(0, 0, 0), kNote69Word);
    EXPECT_NEAR(osc.controlTick(12 * 0x8000, 0, 0), 2 * kNote69Word, 1);
    EXPECT_EQ(osc.word(MasterOsc::Param::kbt), 0x400000);

    osc.setParam(MasterOsc::Param::kbt, 0);
    EXPECT_EQ(osc.word(MasterOsc::Param::kbt), 0);
    // 0x1F8000 is 63 * 0x8000, or 63 semitones, and has to vanish completely once kbt is 0.
    EXPECT_EQ(osc.controlTick(0x1F8000, 0, 0), osc.word(MasterOsc::Param::coarse));
    EXPECT_EQ(osc.frequency, kNote69Word);
}

// --- Slaves --------------------------------------------------------------------

// One interface over the slave types for table-driven tests.
struct Slave {
    // Lets one loop drive slaves whose processSample signatures differ; the name appears in
    // failure messages.
    const char* name;
    std::function<void(int detune)> setDetune;
    std::function<int(int master)> sample;
};

// Owns one slave of each type. The functions returned by all() capture this, so they act on these
// very members and are valid only while this object lives and stays where it is.
struct Slaves {
    OscSlvB b;
    OscSlvC c;
    OscSlvE e;
    OscSlvFM fm;

    // The order is part of the contract, as the unison test picks slaves by index. Modulation and
    // sync inputs are fixed at 0, so a Slave reacts only to its detune and the master word.
    std::vector<Slave> all() {
        return {
            {"OscSlvB", [this](int d) { b.setParam(OscSlvB::Param::detune, d); },
             [this](int m) { return b.processSample(m, 0); }},
            {"OscSlvC", [this](int d) { c.setParam(OscSlvC::Param::detune, d); },
             [this](int m) { return c.processSample(m, 0); }},
            {"OscSlvE", [this](int d) { e.setParam(OscSlvE::Param::detune, d); },
             [this](int m) { return e.processSample(m, 0); }},
            {"OscSlvFM", [this](int d) { fm.setParam(OscSlvFM::Param::detune, d); },
             [this](int m) { return fm.processSample(m, 0, 0); }},
        };
    }
    void reset(int phase) {
        b.reset(phase);
        c.reset(phase);
        // The phase of OscSlvE is written directly, while the others start through reset.
        e.phase = phase;
        fm.reset(phase);
    }
};

TEST(Slaves, UnisonFollowsTheMastersWave) {
    // Each slave at detune 64, fine 64 against OscA's matching waveform on the
    // same frequency word: the pulse and saw agree to rounding, the sines (which
    // read the phase before stepping) one sample later.
    constexpr int master = 0x40000;
    struct Case {
        int wave;
        int slave; // index into Slaves::all()
        int lag;
        int tolerance;
    };
    const Case cases[] = {{3, 0, 0, 2}, {2, 1, 0, 2}, {0, 2, 1, 0}, {0, 3, 1, 1}};
    for (const auto& c : cases) {
        Slaves s;
        s.reset(0x1234);
        Slave slave = s.all()[c.slave];
        OscA osc;
        osc.setParam(OscA::Param::wave, c.wave);
        // Writing the coarse word directly gives a round master of 0x40000, with no knob position
        // to match it.
        osc.setWord(OscA::Param::coarse, master);
        osc.reset(0x1234);
        std::vector<int> reference;
        // The reference is drawn in full first. Its inputs are constant, so osc.frequency stays
        // put and can feed the slave in the next loop.
        for (int i = 0; i < 600; ++i) reference.push_back(osc.processSample(0, 0, 0, 0, 0, 0));
        for (int i = 0; i < 600; ++i) {
            const int v = slave.sample(osc.frequency);
            // The skip also keeps the index below in range: the first comparison uses reference[2]
            // whether the lag is 0 or 1.
            if (i < 2 + c.lag) continue; // the history fills
            ASSERT_NEAR(v, reference[i - c.lag], c.tolerance) << slave.name << " " << i;
        }
    }
}

TEST(Slaves, SineIncrementEqualsOscA) {
    OscA osc;
    osc.setParams(69, 64, 64);
    osc.setParam(OscA::Param::wave, 0);
    OscSlvE slave;
    slave.phase = 0;
    osc.processSample(0, 0, 0, 0, 0, 0);
    slave.processSample(osc.frequency, 0);
    // Starting from phase 0, one sample leaves the increment itself in the phase: 153790 / 2 =
    // 76895.
    EXPECT_EQ(slave.phase, kNote69Word / 2);
}

TEST(Slaves, DetuneStepsAreSemitones) {
    // A detune of +-12 is the same as feeding twice or half the master word.
    struct Case {
        int detune;
        int master;
        int unisonMaster;
    };
    // The knob is centred on 64: 76 is +12 and doubles 0x30000 to 0x60000, 52 is -12 and halves it
    // to 0x18000, and 88 is +24, so 0x10000 becomes 0x40000. Whole octaves are used because their
    // ratios are powers of two, which allows an exact match.
    const Case cases[] = {{76, 0x30000, 0x60000}, {52, 0x30000, 0x18000}, {88, 0x10000, 0x40000}};
    for (const auto& c : cases) {
        Slaves detuned;
        Slaves unison;
        detuned.reset(0x777);
        unison.reset(0x777);
        auto d = detuned.all();
        auto u = unison.all();
        for (std::size_t k = 0; k < d.size(); ++k) {
            d[k].setDetune(c.detune);
            for (int i = 0; i < 300; ++i)
                ASSERT_EQ(d[k].sample(c.master), u[k].sample(c.unisonMaster))
                    << d[k].name << " " << c.detune;
        }
    }
}

TEST(Slaves, MasterZeroStopsThePhase) {
    Slaves s;
    s.reset(0x123456);
    for (Slave& slave : s.all()) {
        // Two samples are dropped, as in the unison test, so that the output history holds nothing
        // but the standing phase before the value is taken.
        slave.sample(0);
        slave.sample(0);
        const int held = slave.sample(0);
        for (int i = 0; i < 50; ++i) ASSERT_EQ(slave.sample(0), held) << slave.name;
    }
    EXPECT_EQ(s.e.phase, 0x123456);
}

TEST(Slaves, PulseWidthKnob) {
    // Width -+0.98 leaves 1% on one level; the rounded edges add about two samples
    // a cycle.
    struct Case {
        int pw;
        double highShare; // fraction of samples above 0
        double tolerance;
    };
    // Turning the knob up shrinks the share above 0: about 99% at 0, half at 64 and 1% at 127. Of
    // 8192 samples, the tolerance of 0.012 is about 98.
    const Case cases[] = {{64, 0.5, 0.005}, {0, 0.99, 0.012}, {127, 0.01, 0.012}};
    for (const auto& c : cases) {
        OscSlvB osc;
        osc.setParam(OscSlvB::Param::pw, c.pw);
        int high = 0;
        const int n = 8192;
        for (int i = 0; i < n; ++i) high += osc.processSample(0x20000, 0) > 0; // 64 cycles
        EXPECT_NEAR(static_cast<double>(high) / n, c.highShare, c.tolerance) << c.pw;
    }
}

// The fma amount starts at 0, so even full-scale modulation must leave the output bit for bit the
// same. Both instances of a pair therefore share their state when the knob is turned up below.
TEST(Slaves, FmNeedsAnAmount) {
    OscSlvC plain;
    OscSlvC driven;
    OscSlvE sine;
    OscSlvE drivenSine;
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(plain.processSample(0x30000, 0), driven.processSample(0x30000, 0x7FFFFF));
        ASSERT_EQ(sine.processSample(0x30000, 0), drivenSine.processSample(0x30000, -0x800000));
    }
    driven.setParam(OscSlvC::Param::fma, 100);
    int differ = 0;
    for (int i = 0; i < 300; ++i)
        differ += plain.processSample(0x30000, 0) != driven.processSample(0x30000, 0x200000);
    EXPECT_GT(differ, 200);
}

TEST(Slaves, WordsAndMute) {
    OscSlvB b;
    // 0x10000 is a ratio of 1.0, the unison at detune 64.
    EXPECT_EQ(b.word(OscSlvB::Param::detune), 0x10000);
    b.setParam(OscSlvB::Param::pw, 127);
    EXPECT_EQ(b.word(OscSlvB::Param::pw), 0x100000);
    b.setParam(OscSlvB::Param::mute, 3);
    // Mute is a switch, so any nonzero setting such as 3 reads back as 1.
    EXPECT_EQ(b.word(OscSlvB::Param::mute), 1);
    // A value outside the enum reads as 0.
    EXPECT_EQ(b.word(static_cast<OscSlvB::Param>(9)), 0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(b.processSample(0x40000, 0), 0);

    OscSlvFM fm;
    fm.setParam(OscSlvFM::Param::lowRange, 1);
    OscSlvFM low;
    low.setParam(OscSlvFM::Param::detune, 64 - 36);
    EXPECT_EQ(fm.word(OscSlvFM::Param::detune), low.word(OscSlvFM::Param::detune)); // three octaves
    // OscSlvFM keeps its ratios negated and at four times the scale of OscSlvB: 36 semitones down
    // is 1/8, and -0x40000 / 8 = -0x8000.
    EXPECT_EQ(low.word(OscSlvFM::Param::detune), -0x8000);
    OscSlvFM top;
    // 63 semitones up is a ratio of about 38.05; times 0x40000 that is some 9.98 million, more
    // than 0x800000 = 8388608, so the limit takes hold.
    top.setParam(OscSlvFM::Param::detune, 127);
    EXPECT_EQ(top.word(OscSlvFM::Param::fine), -0x800000); // limited to 0x800000
}

// OscSlvC and OscSlvE share their knob handling: a written ratio word holds
// until a setParam recomputes the words, and the mute switch is no word.
template <class Slave> void checkFmSlaveWords() {
    using P = typename Slave::Param;
    // Inside this template Slave is the type under test and hides the struct of the same name
    // above.
    Slave octave;
    octave.setParam(P::detune, 76);
    Slave written;
    // The fine word is the ratio the slave really runs on. Putting the octave's ratio there makes
    // it sound like detune 76 while its own detune word still shows unison.
    written.setWord(P::fine, octave.word(P::detune));
    written.setWord(P::mute, 1);
    EXPECT_EQ(written.word(P::detune), 0x10000); // the knob's word, not the written one
    EXPECT_EQ(written.word(P::mute), 0);
    EXPECT_EQ(written.word(static_cast<P>(9)), 0);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(written.processSample(0x30000, 0), octave.processSample(0x30000, 0)) << i;

    // The amount was 0 already, so this call matters only for its side effect: the words are
    // worked out again from the knobs and the written ratio is lost.
    written.setParam(P::fma, 0); // back to unison
    // The phases of the two were equal up to here, so once both are at unison they must go on
    // matching without a reset.
    octave.setParam(P::detune, 64);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(written.processSample(0x30000, 0), octave.processSample(0x30000, 0)) << i;

    written.setParam(P::mute, 5);
    EXPECT_EQ(written.word(P::mute), 1);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(written.processSample(0x30000, 0), 0);
}

TEST(Slaves, FmSlaveWords) {
    checkFmSlaveWords<OscSlvC>();
    checkFmSlaveWords<OscSlvE>();
}

TEST(Slaves, PhaseModulationSyncRestartsAtTheZeroCrossing) {
    OscSlvFM osc;
    osc.reset(0x333333);
    // A sample with sync at 0 comes first, giving the 7 that follows a low level to rise from.
    osc.processSample(0x40000, 0, 0);
    osc.processSample(0x40000, 0, 7); // edge: the next sample reads phase 0x400000
    // Sync staying at 7 is not a new edge. The sine is -cos, which is 0 at 0x400000, a quarter of
    // a cycle.
    EXPECT_EQ(osc.processSample(0x40000, 0, 7), 0);
}

// --- SpectralOsc ---------------------------------------------------------------

struct Spectral {
    // Pairs the oscillator with its tick schedule. Calls to sample must count up from 0: the call
    // with i = 0 does the tick that sets the frequency and the shape amount.
    SpectralOsc osc;
    explicit Spectral(int shape, int coarse = 69, int partials = 1) {
        osc.setParam(SpectralOsc::Param::shape, shape);
        osc.setParam(SpectralOsc::Param::coarse, coarse);
        osc.setParam(SpectralOsc::Param::partials, partials);
    }
    int sample(int i) {
        if (i % 4 == 0) osc.controlTick(0, 0, 0, 0);
        return osc.processSample(0);
    }
};

TEST(SpectralOsc, ShapeZeroIsACosine) {
    Spectral s(0);
    s.osc.reset(0x10000);
    for (int n = 0; n < 500; ++n) {
        // The output steps in units of 4096 and reads the phase before the step.
        const double p = 0x10000 + n * double(kNote69Word / 2);
        // p is left to grow past 24 bits, over two cycles in 500 samples, because cos is periodic.
        // The tolerance is one output step of 4096 plus a little for rounding.
        ASSERT_NEAR(s.sample(n), -std::cos(M_PI * p / 8388608.0) * 0x200000, 4096 + 256) << n;
    }
}

TEST(SpectralOsc, HighNotesLoseTheirHarmonics) {
    // coarse 127 puts the frequency word above 2^21: the amount is 0 at any shape.
    Spectral flat(0, 127);
    // 127 lies 58 semitones above 69, so the word is about 28.5 * 153790, or 4.38 million, against
    // 2^21 = 2097152.
    Spectral shaped(127, 127);
    for (int i = 0; i < 400; ++i) ASSERT_EQ(shaped.sample(i), flat.sample(i));
    Spectral low(127, 69);
    Spectral lowFlat(0, 69);
    int differ = 0;
    for (int i = 0; i < 400; ++i) differ += low.sample(i) != lowFlat.sample(i);
    EXPECT_GT(differ, 300);
}

TEST(SpectralOsc, FullAmountSaturatesTheQuotient) {
    // At coarse 0 the word is only about 2858 and a cycle takes some 11700 samples, so the 100000
    // drawn cover eight whole cycles and are sure to pass the peak. That peak is the largest
    // quotient, 2047, times the output step of 4096.
    Spectral s(127, 0);
    int peak = 0;
    for (int i = 0; i < 100000; ++i) peak = std::max(peak, std::abs(s.sample(i)));
    EXPECT_EQ(peak, 2047 * 4096);
}

TEST(SpectralOsc, PartialsOffKeepsOnlyOddHarmonics) {
    // Odd harmonics only: half a period later the wave is negated (to one step).
    for (int partials : {0, 1}) {
        int worst = 0;
        // p covers the lower half of the cycle, so p + 0x800000 stays within 0 to 0x7FFFFF. Fresh
        // oscillators for each p keep earlier samples from influencing the result.
        for (int p = -0x800000; p < 0; p += 4099) {
            Spectral a(100, 40, partials);
            Spectral b(100, 40, partials);
            a.osc.reset(p);
            b.osc.reset(p + 0x800000);
            // The first samples carry the control tick; the second ones, taken with the frequency
            // and shape in place, are compared.
            a.sample(0), b.sample(0);
            worst = std::max(worst, std::abs(a.sample(1) + b.sample(1)));
        }
        // With only odd harmonics the two halves cancel to within one step at every phase tried.
        // With all partials on it is enough that one phase misses by a wide margin.
        if (partials)
            EXPECT_GT(worst, 0x100000);
        else
            EXPECT_LE(worst, 4096);
    }
}

TEST(SpectralOsc, Words) {
    SpectralOsc osc;
    EXPECT_EQ(osc.word(SpectralOsc::Param::shape), 64 * 16384);
    osc.setParam(SpectralOsc::Param::shape, 127);
    // The top position gives a round 0x200000, where 127 * 16384 would be 0x1FC000.
    EXPECT_EQ(osc.word(SpectralOsc::Param::shape), 0x200000);
    EXPECT_EQ(osc.word(SpectralOsc::Param::kbt), -0x800000);
    EXPECT_EQ(osc.word(SpectralOsc::Param::partials), 0x400000);
    osc.setParam(SpectralOsc::Param::partials, 0);
    EXPECT_EQ(osc.word(SpectralOsc::Param::partials), 0);
    osc.setParam(SpectralOsc::Param::mute, 1);
    osc.controlTick(0, 0, 0, 0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(osc.processSample(0), 0);
    // Mute silences the output only; the tick still works out the frequency.
    EXPECT_EQ(osc.frequency, osc.word(SpectralOsc::Param::coarse));
}

// --- OscSineBank ---------------------------------------------------------------

constexpr int kPhases[6] = {0, 0x100000, -0x300000, 0x555555, -0x7FFFFF, 0x7FFFFF};

TEST(OscSineBank, AllMutedPassesTheBase) {
    OscSineBank bank;
    // Knobs of the bank are addressed by parameter, then partial, then value.
    for (int k = 0; k < 6; ++k) bank.setParam(OscSineBank::Param::mute, k, 1);
    for (int base : {0, 1, -1, 0x123456, 0x7FFFFF, -0x800000})
        EXPECT_EQ(bank.processSample(0x40000, base, 0, nullptr), base);
}

TEST(OscSineBank, SyncTakesEffectAfterTheSample) {
    // The free bank never sees a sync. The first five samples feed -1 to the other one, which must
    // count as low just as 0 does, so the step to 1 is the first edge.
    OscSineBank synced;
    OscSineBank free;
    synced.reset(kPhases);
    free.reset(kPhases);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(synced.processSample(0x40000, 0, -1, nullptr),
                  free.processSample(0x40000, 0, 0, nullptr));
    // The edge's own sample still reads the old phases...
    EXPECT_EQ(synced.processSample(0x40000, 0, 1, nullptr),
              free.processSample(0x40000, 0, 0, nullptr));
    // ...the next one reads every partial at its zero crossing.
    EXPECT_EQ(synced.processSample(0x40000, 77, 1, nullptr), 77);
}

TEST(OscSineBank, PartialRatiosAndLevels) {
    // Partial 2 alone at detune 76 runs as partial 0 alone would at twice the master.
    OscSineBank octave;
    OscSineBank unison;
    for (int k = 0; k < 6; ++k) {
        octave.setParam(OscSineBank::Param::mute, k, k != 2);
        unison.setParam(OscSineBank::Param::mute, k, k != 0);
    }
    octave.setParam(OscSineBank::Param::detune, 2, 76);
    // Partials 2 and 0, the audible ones, start at the same phase; the muted ones do not matter.
    const int start[6] = {0x10000, 0, 0x10000, 0, 0, 0};
    octave.reset(start);
    unison.reset(start);
    int peak = 0;
    for (int i = 0; i < 3000; ++i) {
        const int v = octave.processSample(0x20000, 0, 0, nullptr);
        ASSERT_EQ(v, unison.processSample(0x40000, 0, 0, nullptr));
        peak = std::max(peak, std::abs(v));
    }
    // One partial at level 100 (kModAmount[100]) of a quarter of a half-scale sine.
    const double level = carrier_tables::kModAmount[100] / 8388608.0;
    EXPECT_NEAR(peak, 0x200000 * level, 0x200000 * level * 0.01);
}

TEST(OscSineBank, OnePartialAtFullLevel) {
    // A partial at level 127 peaks near 0x200000: the half-scale sine, a quarter
    // of it, doubled twice at full level. At phase 2504 the halved coefficient
    // set gives -4194285 (half the full set would give -4194284, and -2097142).
    OscSineBank bank;
    for (int k = 1; k < 6; ++k) bank.setParam(OscSineBank::Param::mute, k, 1);
    bank.setParam(OscSineBank::Param::level, 0, 127);
    struct Case {
        int phase;
        int out;
    };
    const Case cases[] = {{2504, -2097144}, {0x400000, 0}, {-0x800000, 2097143}};
    for (const auto& c : cases) {
        // A master of 0 keeps the phase where reset put it, so each output belongs to exactly the
        // phase listed.
        bank.reset({c.phase, 0, 0, 0, 0, 0});
        EXPECT_EQ(bank.processSample(0, 0, 0, nullptr), c.out) << c.phase;
    }
}

TEST(OscSineBank, QuarterGainsMatchTheUngainedPath) {
    OscSineBank plain;
    OscSineBank gained;
    plain.reset(kPhases);
    gained.reset(kPhases);
    // 0x200000 is a quarter of 2^23, the share each partial gets when no gains are passed. The two
    // paths round differently, and the tolerance of 6 allows one unit for each partial.
    const int gains[6] = {0x200000, 0x200000, 0x200000, 0x200000, 0x200000, 0x200000};
    for (int i = 0; i < 500; ++i)
        ASSERT_NEAR(gained.processSample(0x31000, 0, 0, gains),
                    plain.processSample(0x31000, 0, 0, nullptr), 6);
}

TEST(OscSineBank, PartialIndexOutsideTheBankIsIgnored) {
    OscSineBank bank;
    // Valid partials are 0 to 5. Writes just past either end must be dropped, and the unchanged
    // level of partial 5 checked below shows that the neighbour was not hit.
    bank.setParam(OscSineBank::Param::level, 6, 0);
    bank.setParam(OscSineBank::Param::level, -1, 0);
    bank.setWord(OscSineBank::Param::level, 6, 0);
    EXPECT_EQ(bank.word(OscSineBank::Param::level, 6), 0);
    EXPECT_EQ(bank.word(OscSineBank::Param::level, 5), carrier_tables::kModAmount[100]);
    EXPECT_EQ(bank.word(OscSineBank::Param::detune, 0), 0x10000);
    EXPECT_EQ(bank.word(OscSineBank::Param::mute, 0), 0);
}

// --- Every oscillator, driven hard ---------------------------------------------

// Arbitrary words through setWord and arbitrary ints as inputs: every result
// stays a word, and the sanitizer run sees no overflow.
TEST(Oscillators, ExtremeWordsAndInputsStayDefined) {
    // The fixed seed makes runs repeatable with a given compiler, but calls to any() within one
    // argument list may be evaluated in any order, so the values can differ between compilers.
    std::mt19937 rng(1234);
    // Mixes four kinds of value with equal chance: any 32-bit pattern, the two int limits and
    // ordinary words from -0x800000 to 0x7FFFFF.
    auto any = [&] {
        switch (rng() % 4) {
        case 0:
            return static_cast<int>(rng());
        case 1:
            return INT32_MIN;
        case 2:
            return INT32_MAX;
        default:
            return static_cast<int>(rng() % 0x1000000) - 0x800000;
        }
    };
    auto isWord = [](int v) { return v >= -0x800000 && v <= 0x7FFFFF; };

    OscA a;
    OscB b;
    OscC c;
    MasterOsc m;
    OscSlvB sb;
    OscSlvC sc;
    OscSlvE se;
    OscSlvFM sf;
    SpectralOsc sp;
    OscSineBank bank;
    FormantOsc fo;
    for (int round = 0; round < 400; ++round) {
        // p runs from 0 to 11, enough for each modulus below to reach all its parameters. One word
        // per oscillator changes in a round and nothing is reset, so extreme words pile up over
        // the 400 rounds.
        const int p = round % 12;
        // The wave is chosen through setParam because setWord does not change it, as the OscB test
        // above shows.
        a.setParam(OscA::Param::wave, round % 4);
        b.setParam(OscB::Param::wave, round % 4);
        a.setWord(static_cast<OscA::Param>(p % 10), any());
        b.setWord(static_cast<OscB::Param>(p % 9), any());
        c.setWord(static_cast<OscC::Param>(p % 6), any());
        m.setWord(static_cast<MasterOsc::Param>(p % 5), any());
        sb.setWord(static_cast<OscSlvB::Param>(p % 5), any());
        sc.setWord(static_cast<OscSlvC::Param>(p % 4), any());
        se.setWord(static_cast<OscSlvE::Param>(p % 4), any());
        sf.setWord(static_cast<OscSlvFM::Param>(p % 5), any());
        sp.setWord(static_cast<SpectralOsc::Param>(p % 10), any());
        bank.setWord(static_cast<OscSineBank::Param>(p % 4), p % 6, any());
        fo.setWord(static_cast<FormantOsc::Param>(p % 7), any());
        // The phase may start outside 24 bits here, which reset is not asked to prevent.
        se.phase = any();
        const int gains[6] = {any(), any(), any(), any(), any(), any()};
        for (int i = 0; i < 16; ++i) {
            ASSERT_TRUE(isWord(a.processSample(any(), any(), any(), any(), any(), any())));
            b.controlTick(any(), any(), any(), any());
            ASSERT_TRUE(isWord(b.processSample(any())));
            ASSERT_TRUE(isWord(c.processSample(any(), any(), any(), any())));
            ASSERT_TRUE(isWord(m.controlTick(any(), any(), any())));
            ASSERT_TRUE(isWord(sb.processSample(any(), any())));
            ASSERT_TRUE(isWord(sc.processSample(any(), any())));
            ASSERT_TRUE(isWord(se.processSample(any(), any())));
            ASSERT_TRUE(isWord(sf.processSample(any(), any(), any())));
            sp.controlTick(any(), any(), any(), any());
            ASSERT_TRUE(isWord(sp.processSample(any())));
            // Alternates between the path with gains and the one without.
            ASSERT_TRUE(isWord(bank.processSample(any(), any(), any(), i % 2 ? gains : nullptr)));
            fo.controlTick(any(), any(), any(), any());
            ASSERT_TRUE(isWord(fo.processSample()));
            // A frequency is passed on as a master word for the slaves, so it has to stay in range
            // just like the audio.
            for (int f :
                 {a.frequency, b.frequency, c.frequency, m.frequency, sp.frequency, fo.frequency})
                ASSERT_TRUE(isWord(f));
        }
    }
}

} // namespace
} // namespace zarn
