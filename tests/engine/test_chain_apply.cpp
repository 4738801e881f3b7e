/*
 * Checks that applying a Patch to a Chain leaves the right words in the right modules, whether by
 * force or as an incremental change over the patch applied before. A typical test builds a Chain
 * with its ramps off, edits a Patch by field name, hands it to setPatch, applyParams or reset, and
 * reads the modules back. Two chains are compared through Settings, which flattens a Chain into a
 * list of named numbers. Marker words written straight into modules show what an application
 * leaves alone. Much of this rests on modules having both a stored knob word and a live word,
 * which morph words and markers replace without moving the knob.
 */
#include "dsp/tables.h"
#include "engine/chain.h"
#include "engine/chain_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace zarn {
namespace {

using Voice = Chain::Voice;
using Block = Chain::OutBlocks;

// A word no knob law gives, to mark module words written by hand.
constexpr int32 kMarker = 0x123457;

// A Chain with its ramps disarmed: every application then snaps the ramps, so the words
// that the setters write stand, and these tests see the application alone.
std::unique_ptr<Chain> makeChain() {
    auto c = std::make_unique<Chain>();
    // Cleared once the constructor has returned, so the forced application inside the constructor
    // still runs with the member's initial value. Without this line a changed level could still be
    // on its way to its target when a test reads the live word.
    c->rampsArmed = false;
    return c;
}

// One change of a patch, both halves as text in the form setPatchField takes: a number such as
// "90", or a list of terms such as "amp:90,db:25" for a gain stage. The pointers are borrowed; the
// tables below fill them with string literals, which last as long as the program.
struct Edit {
    const char* field;
    const char* value;
};

// Takes the patch by value, so a base shared between cases stays as it was. Edits are made in list
// order, and a field named twice keeps its last value.
Patch edited(Patch p, std::initializer_list<Edit> edits) {
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. A refused field is
    // therefore reported by name and the remaining edits still go in.
    for (const Edit& e : edits) EXPECT_TRUE(setPatchField(p, e.field, e.value)) << e.field;
    return p;
}

// Builds a slot for Patch::morphWords from a field name. The word is a raw module word and passes
// through no knob law: 1228800 given here is 1228800 in the module. An unknown name is reported,
// and the negative index left behind is the kind the mixer test uses for a slot that matches no
// field.
MorphWord morph(const char* field, int32 word) {
    const int index = patchValueIndex(field);
    EXPECT_GE(index, 0) << field;
    return {index, word};
}

// Compares whole objects, running state included, not their settings alone. Padding bytes have no
// defined value and would make memcmp meaningless, so the static_assert refuses types that have
// any. It refuses floating-point members as well, where equal values such as 0.0 and -0.0 differ
// in their bytes.
template <typename M> bool sameBytes(const M& a, const M& b) {
    static_assert(std::has_unique_object_representations_v<M>);
    return std::memcmp(&a, &b, sizeof(M)) == 0;
}

// Whether the live word of p (the one the module computes with) is w: writing w into a
// copy changes nothing.
template <typename M, typename P> bool holdsWord(const M& m, P p, int32 w) {
    // The bytes give the answer: with 5 in the module, writing 5 leaves the copy equal and yields
    // true, while writing 6 changes it and yields false. Whatever else setWord may update along
    // with the word takes part in the comparison too. The module itself is not written, so a test
    // can ask repeatedly without disturbing it.
    M copy = m;
    copy.setWord(p, w);
    return sameBytes(copy, m);
}

// Whether the live word of p is the word its knob gives.
template <typename M, typename P> bool holdsKnobWord(const M& m, P p) {
    // The stored knob supplies m.word(p), so this turns false when a different morph word or
    // marker stands in the live word, and true again once a setter has rewritten it from the knob.
    return holdsWord(m, p, m.word(p));
}

// ---------------------------------------------------------------------------
// Every setting of a Chain that patch application makes, by name: the knob words of
// every module (word(Param), which follows the stored knob even while a ramp moves the
// live word), the plain settings and, for modules without a word view, their bytes.
// ---------------------------------------------------------------------------

class Settings {
  public:
    // Where a value lives: owner ("voice" 3, "block" 0 or the Chain), module (index
    // -1 when single), and which of its values.
    struct Item {
        // The names are string literals held by pointer, so an item costs no allocation of its
        // own. A full reading makes thousands of items, and their text is built in name() for the
        // few that differ.
        const char* owner;
        int ownerIndex;
        const char* module;
        int moduleIndex;
        const char* what;
        int index;
        // Wide enough for the int32 words and also for the decibel gains, which stage() scales by
        // 1e12 before it stores them.
        int64 value;

        // Builds the label printed for a difference. Word 2 of the second oscA on voice 3 gives
        // "voice3.oscA[1].word2", and the Chain's own output level gives "outLevel.word". Negative
        // indexes are dropped. The owner is judged by its text and not its index, because
        // ownerIndex_ keeps its last number after the owner is cleared.
        std::string name() const {
            std::string n;
            if (*owner) n.append(owner).append(std::to_string(ownerIndex)).append(".");
            n.append(module);
            if (moduleIndex >= 0) n.append("[").append(std::to_string(moduleIndex)).append("]");
            n.append(".").append(what);
            if (index >= 0) n.append(std::to_string(index));
            return n;
        }
    };

    // Every voice and block, or (sampled) the first two, the last and those either side
    // of the per-voice limit of 16: every loop over the receivers still shows.
    explicit Settings(bool sampled = false) : sampled_(sampled) {}
    // A one-off reading in full: sampled_ keeps its default of false here, so the voices and
    // blocks are all listed.
    explicit Settings(const Chain& c) { read(c); }

    // Replaces the items by those of c, keeping the storage.
    const Settings& read(const Chain& c) {
        // Clearing a vector keeps its capacity, so a loop over hundreds of fields does not
        // allocate the list anew each time. The returned reference is to this same object: the
        // next read overwrites what it showed, and two readings that must be compared need two
        // Settings.
        items_.clear();
        chain(c);
        return *this;
    }

    const std::vector<Item>& items() const { return items_; }

  private:
    // Stamps the item with the current owner_ and ownerIndex_. Whoever walks the voices and blocks
    // must therefore set those two before calling voice() or block().
    void add(const char* module, int moduleIndex, const char* what, int index, int64 v) {
        items_.push_back({owner_, ownerIndex_, module, moduleIndex, what, index, v});
    }

    // Parameters are visited by casting 0 to count - 1, which relies on Param being numbered from
    // 0 without gaps. The count must not exceed the module's parameters, or word() is asked for
    // one that does not exist. The overload below takes the count from the module's own params
    // table.
    template <typename M> void words(const char* name, int n, const M& m, int count) {
        for (int i = 0; i < count; ++i)
            add(name, n, "word", i, m.word(static_cast<typename M::Param>(i)));
    }
    template <typename M> void words(const char* name, int n, const M& m) {
        words(name, n, m, static_cast<int>(std::size(M::params)));
    }

    // Lists the object as 32-bit words labelled by byte offset, so the third word appears as
    // "byte8". All of it counts, running state too: two chains agree here only while these modules
    // are in the same state, which holds in the tests below because they compare chains that have
    // processed no audio.
    template <typename M> void bytes(const char* name, int n, const M& m) {
        static_assert(std::has_unique_object_representations_v<M>);
        int32 w[sizeof(M) / 4];
        // Copied and not read through a cast pointer, which would break the aliasing rules of C++.
        std::memcpy(w, &m, sizeof(w));
        for (std::size_t i = 0; i < std::size(w); ++i)
            add(name, n, "byte", static_cast<int>(i) * 4, w[i]);
    }

    // Reads the noise source through its accessors and not its bytes, so that whatever it advances
    // while running cannot show up as a difference in settings.
    void noise(const char* name, int n, const Noise& x) {
        add(name, n, "color", -1, x.color());
        add(name, n, "pole", -1, x.pole());
        add(name, n, "gain", -1, x.inputGain());
        add(name, n, "boost", -1, x.boost());
    }
    void follower(const char* name, const EnvFollower& f) {
        add(name, -1, "attack", -1, f.word(false));
        add(name, -1, "release", -1, f.word(true));
    }
    // The number of items depends on the stage: one of four terms gives 2 + 4 * 4 = 18, an empty
    // one gives 2. Chains whose stages differ in length therefore usually differ in the size of
    // their lists, and differences() answers that before it compares values. Terms beyond the
    // count are not listed.
    void stage(const char* name, const GainStageProc& g) {
        add(name, -1, "on", -1, g.on);
        add(name, -1, "count", -1, g.count);
        for (int i = 0; i < g.count; ++i) {
            add(name, -1, "kind", i, g.terms[i].kind);
            add(name, -1, "knob", i, g.terms[i].knob);
            add(name, -1, "word", i, g.word(i));
            // A fractional gain has to become an integer to fit the common value type. Scaled by
            // 1e12, a gain of 1.5 is stored as 1500000000000, so differences far below anything
            // audible are still seen.
            add(name, -1, "db", i, std::llround(g.terms[i].dbGain * 1e12));
        }
    }
    void synthesis(const VocoderSynthesis& s) {
        add("synthesis", -1, "level", -1, s.levelWord());
        // The copy exists so that the live level can be blanked before the bytes are listed. The
        // level is already listed from its knob just above; with gainWord left in, two chains with
        // the same settings would differ whenever one of them was still ramping.
        VocoderSynthesis copy = s;
        copy.gainWord = 0; // the level ramp's live word
        bytes("synthesis", -1, copy);
    }
    // The LFOs keep their wave and range to themselves: a few ticks from phase 0 show them.
    template <typename Lfo, typename Tick> void lfo(const char* name, int n, Lfo l, Tick tick) {
        // The LFO comes in by value, so resetting and ticking it here leaves the Chain's own one
        // alone. Starting from phase 0 removes the current phase from the result, and what is left
        // depends on the settings. Of the 48 ticks those at 0, 12, 24 and 36 are kept, which makes
        // four items for each LFO.
        l.reset(0);
        for (int i = 0; i < 48; ++i) {
            const int32 y = tick(l);
            if (i % 12 == 0) add(name, n, "tick", i, y);
        }
    }

    // Runs on a copy because processing moves the filters and envelopes. The copy is not reset
    // first, so state already in the analysis counts as well: chains compare equal while both have
    // their analysis at the same point, as they do when neither has been fed audio.
    void analysis(const VocoderAnalysis& a) {
        // The emphasis switch has no view of its own: its response to a burst shows it.
        VocoderAnalysis probe = a;
        // A square wave: bit 3 of i flips the sign every 8 samples, which gives a period of 16
        // samples and 16 periods in the 256. processAudio says when a control tick is due, and the
        // envelopes are read after those ticks have run.
        for (int i = 0; i < 256; ++i)
            if (probe.processAudio((i & 8) ? 0x300000 : -0x300000)) probe.controlTick();
        for (int b = 0; b < 16; ++b) add("analysis", -1, "envelope", b, probe.envelope[b]);
    }

    // The order of these calls is part of the result, since lists are compared position by
    // position. A module added to the voice and set by a patch field needs a line here, otherwise
    // incremental and forced application could disagree on it without any test of the whole chain
    // showing it.
    void voice(const Voice& v) {
        for (int n = 0; n < 2; ++n) {
            words("oscA", n, v.oscA[n], 10);
            words("oscB", n, v.oscB[n], 9);
            words("masterOsc", n, v.masterOsc[n], 5);
            words("spectralOsc", n, v.spectralOsc[n], 10);
            words("formantOsc", n, v.formantOsc[n], 7);
            words("lfoA", n, v.lfoA[n], 8);
            lfo("lfoA", n, v.lfoA[n], [](LfoA& l) { return l.tick(0, 0, 0); });
            words("lfoSlave", n, v.lfoSlave[n], 5);
            // The slave takes the master's signal as its first argument, so it is given a constant
            // that is not zero. The wave and range then have something to act on.
            lfo("lfoSlave", n, v.lfoSlave[n], [](LfoSlave& l) { return l.tick(0x40000, 0); });
            // The kind is listed apart from the words because a different step sets it:
            // setLfoKinds, and not the forced application of the parameters.
            add("lfoSlave", n, "kind", -1, v.lfoSlave[n].kind);
            words("vdivFilter", n, v.vdivFilter[n]);
        }
        for (int n = 0; n < 4; ++n) {
            words("slaveC", n, v.slaveC[n], 4);
            words("slaveB", n, v.slaveB[n], 5);
        }
        // There are four slaves of the other two types but three of slaveE, so the fourth slave
        // block has no slaveE. The same split returns in BlockMarks.
        for (int n = 0; n < 3; ++n) {
            words("slaveE", n, v.slaveE[n], 4);
            words("bankC", n, v.bankC[n]);
        }
        noise("carrierNoise", -1, v.carrierNoise);
        noise("vuvNoise", -1, v.vuvNoise);
        words("cfE", -1, v.cfE);
        words("cfF", -1, v.cfF);
        words("cfC", -1, v.cfC);
        words("cfD", -1, v.cfD);
        words("cfVowel", -1, v.cfVowel);
        words("cfB", -1, v.cfB, 1);
        words("shelf", -1, v.shelf);
        bytes("vcaEnv", -1, v.vcaEnv);
        bytes("menv", -1, v.menv);
        bytes("postEnv", -1, v.postEnv);
        bytes("vcaModEnv", -1, v.vcaModEnv);
        words("drum", -1, v.drum, 16);
        // The bank has a word for each pair of parameter and partial. The partial takes the place
        // of the module index, so partial 6 appears as "sineBank[5]".
        for (int k = 0; k < OscSineBank::kPartials; ++k)
            for (int p = 0; p < 4; ++p)
                add("sineBank", k, "word", p,
                    v.sineBank.word(static_cast<OscSineBank::Param>(p), k));
        words("nkeyFilter", -1, v.nkeyFilter);
        words("nkeyGate", -1, v.nkeyGate);
        words("noiseHp", -1, v.noiseHp, 1);
        words("spkFilter", -1, v.spkFilter);
        add("csw", -1, "word", -1, v.csw.word());
        words("bankD", -1, v.bankD);
        add("portA", -1, "word", -1, v.portA.word());
        add("portB", -1, "word", -1, v.portB.word());
        words("nshelf", -1, v.nshelf);
        add("vcaSmooth", -1, "word", -1, v.vcaSmooth.word());
        words("cch", -1, v.cch);
        synthesis(v.synthesis);
    }

    // The counterpart of voice() for one output block. LFOs are read in both ways, by their words
    // and by a few ticks, since either alone would miss some of their settings.
    void block(const Block& b) {
        words("shelf", -1, b.shelf);
        bytes("outvcaEnv", -1, b.outvcaEnv);
        words("gateOut", -1, b.gateOut);
        words("od", -1, b.od);
        words("compOut", -1, b.compOut);
        words("ph", -1, b.ph);
        words("ch", -1, b.ch);
        for (int n = 0; n < 2; ++n) {
            words("olfoA", n, b.olfoA[n], 8);
            lfo("olfoA", n, b.olfoA[n], [](LfoA& l) { return l.tick(0, 0, 0); });
            words("olfoC", n, b.olfoC[n], 6);
            lfo("olfoC", n, b.olfoC[n], [](LfoC& l) { return l.tick(0); });
            words("olfoSlave", n, b.olfoSlave[n], 5);
            lfo("olfoSlave", n, b.olfoSlave[n], [](LfoSlave& l) { return l.tick(0x40000, 0); });
            add("olfoSlave", n, "kind", -1, b.olfoSlave[n].kind);
            words("dryHp", n, b.dryHp[n]);
        }
        words("ringOsc", -1, b.ringOsc, 6);
        words("dryVowel", -1, b.dryVowel);
        bytes("dryEnv", -1, b.dryEnv);
        words("ofc", -1, b.ofc);
        words("oeq", -1, b.oeq);
        add("osw", -1, "word", -1, b.osw.word());
    }

    // Lists the Chain's own modules first, while owner_ is still empty, then the voices and then
    // the blocks. All readings of one kind must follow the same order for differences() to pair
    // them up.
    void chain(const Chain& c) {
        // The count is kept in two places, in the Chain and in its allocator. Listing both shows
        // an application that updates one and forgets the other.
        add("activeVoices", -1, "count", -1, c.activeVoices);
        add("polyAllocator", -1, "voices", -1, c.polyAllocator.numVoices());
        add("polyAllocator", -1, "bendRange", -1, c.polyAllocator.bendRange());
        add("monoAllocator", -1, "bendRange", -1, c.monoAllocator.bendRange());
        for (int n = 0; n < 2; ++n) noise("modNoise", n, c.modNoise[n]);
        words("modMixer", -1, c.modMixer);
        words("modXfade", -1, c.modXfade);
        stage("modGainL", c.modGainL);
        stage("modGainR", c.modGainR);
        stage("vgGain", c.vgGain);
        words("vfB", -1, c.vfB, 1);
        words("vfD", -1, c.vfD);
        words("eq", -1, c.eq);
        words("gateIn", -1, c.gateIn);
        words("compIn", -1, c.compIn);
        follower("vef", c.vef);
        words("vuvLp", -1, c.vuvLp, 1);
        words("vuvHp", -1, c.vuvHp, 1);
        follower("vuvLpFollower", c.vuvLpFollower);
        follower("vuvHpFollower", c.vuvHpFollower);
        analysis(c.analysis);
        words("cmixMixer", -1, c.cmixMixer);
        words("vuvNoiseMixer", -1, c.vuvNoiseMixer);
        words("cmix8", -1, c.cmix8);
        words("vuvXfade", -1, c.vuvXfade);
        stage("synthGain", c.synthGain);
        stage("scR", c.scR);
        stage("mainL", c.mainL);
        add("voiceOutLevel", -1, "word", -1, c.voiceOutLevel);
        synthesis(c.synthesis);
        bytes("postEnvShared", -1, c.postEnvShared);
        words("dryXfade", -1, c.dryXfade);
        words("dryMixer", -1, c.dryMixer);
        stage("pgGain", c.pgGain);
        add("outLevel", -1, "word", -1, c.outLevel);
        words("vph", -1, c.vph);
        words("outPan", -1, c.outPan);
        words("ringPan", -1, c.ringPan);
        words("ringMod", -1, c.ringMod);
        follower("ringFollower", c.ringFollower);
        follower("ptrkFollower", c.ptrkFollower);
        stage("ptrkGain", c.ptrkGain);
        bytes("ptrkPartial", -1, c.ptrkPartial);
        add("ptrkSmooth", -1, "word", -1, c.ptrkSmooth.word());
        add("ringOutLevel", -1, "word", -1, c.ringOutLevel);
        words("fold", -1, c.fold);
        words("vdivTrim", -1, c.vdivTrim);
        for (int n = 0; n < 2; ++n) bytes("vdivDiv", n, c.vdivDiv[n]);
        words("omix", -1, c.omix);
        add("spkShift", -1, "value", -1, c.spkShift);
        words("polyMixer", -1, c.polyMixer);
        words("bankIn", -1, c.bankIn);
        words("bankOut", -1, c.bankOut);
        words("ofcMixer", -1, c.ofcMixer);
        stage("dryGain", c.dryGain);
        words("vfF", -1, c.vfF);
        stage("vgPostGain", c.vgPostGain);
        for (int n = 0; n < Chain::kBlocks; ++n) words("dryf", n, c.dryf[n]);
        words("vptFilter", -1, c.vptFilter);
        follower("vptFollower", c.vptFollower);
        add("vptPort", -1, "word", -1, c.vptPort.word());
        words("vfA", -1, c.vfA, 1);
        for (int n = 0; n < 2; ++n) add("subOffset", n, "word", -1, c.subOffset[n].word());
        add("vcaShift", -1, "value", -1, c.vcaShift);
        for (int n = 0; n < 2; ++n) words("vsh", n, c.vsh[n]);
        words("cchMixer", -1, c.cchMixer);
        add("ogcShift", -1, "value", -1, c.ogcShift);
        add("vsmSmooth", -1, "word", -1, c.vsmSmooth.word());
        add("vsmAmp", -1, "word", -1, c.vsmAmp);
        // With 32 voices a sampled reading keeps 0, 1, 15, 16 and 31. The 16 blocks end at 15, so
        // there it keeps 0, 1 and 15. A full reading skips nothing, which is why the two kinds
        // have lists of different length and cannot be compared with each other.
        const auto skipped = [this](int k, int last) {
            return sampled_ && k > 1 && k != 15 && k != 16 && k != last;
        };
        for (int k = 0; k < Chain::kVoices; ++k) {
            if (skipped(k, Chain::kVoices - 1)) continue;
            owner_ = "voice";
            ownerIndex_ = k;
            voice(c.voices[k]);
        }
        for (int b = 0; b < Chain::kBlocks; ++b) {
            if (skipped(b, Chain::kBlocks - 1)) continue;
            owner_ = "block";
            ownerIndex_ = b;
            block(c.blocks[b]);
        }
        // Without this the next read() on the same object would label the Chain's own modules as
        // belonging to the last block, for example "block15.eq".
        owner_ = "";
    }

    bool sampled_ = false;
    std::vector<Item> items_;
    const char* owner_ = "";
    int ownerIndex_ = 0;
};

// The settings in which two chains differ, at most a few of them.
std::string differences(const Settings& sa, const Settings& sb) {
    // Items are paired by position, so both lists must come from the same kind of reading. A size
    // mismatch gives a text of its own, which still counts as a difference because callers test
    // for the empty string.
    if (sa.items().size() != sb.items().size()) return "different inventories";
    std::string out;
    int shown = 0;
    // Stops after eight differences. One wrong row can touch all 32 voices, and the first few
    // names are enough to find it.
    for (std::size_t i = 0; i < sa.items().size() && shown < 8; ++i) {
        const Settings::Item& a = sa.items()[i];
        const int64 vb = sb.items()[i].value;
        if (a.value != vb) {
            out.append(a.name()).append(": ").append(std::to_string(a.value));
            out.append(" vs ").append(std::to_string(vb)).append("\n");
            ++shown;
        }
    }
    return out;
}

// Makes two full readings, one for each chain. Tests that compare in a long loop keep their own
// Settings objects and call the other overload.
std::string differences(const Chain& a, const Chain& b) {
    return differences(Settings(a), Settings(b));
}

// The reference: p applied by force, as reset does it (the slave LFO kinds first).
void applyForced(Chain& c, const Patch& p) {
    // The patch has to be stored before the reset, because reset applies whatever c.patch holds.
    // The fixed seed makes the chains start alike in anything that is seeded.
    c.patch = p;
    c.reset(CarrierSynth::kDefaultSeed);
}

// ---------------------------------------------------------------------------

TEST(ChainApply, EveryTableNameIsAPatchField) {
    const auto c = makeChain(); // the constructor's forced application resolves every table
    // The count belongs to the table rows and not to c. The Chain is built first only so that the
    // names have been looked up by the time the count is read.
    EXPECT_EQ(rows::unresolvedFieldNames(), 0);
}

// A patch that differs from the record defaults in every table, and the settings that
// the modules must then report.
struct Reach {
    const char* what;
    std::function<int64(const Chain&)> actual;
    // Takes no Chain: the expected word comes from a knob law or from a fresh module. It cannot
    // simply echo what the Chain under test happens to hold.
    std::function<int64()> expected;
};

// Sets one knob on a fresh module and reads back its word, so clamping and rounding are the
// module's own. The tests that use it check that a field arrives at the right parameter, not that
// the knob law itself is right. M cannot be deduced and has to be named by the caller.
template <typename M, typename P> int32 knobWord(P p, int value) {
    M m;
    m.setParam(p, value);
    return m.word(p);
}

// One incremental application over the constructor's defaults has to carry each edit to its
// module. The receivers are spread over low, middle and high indexes, such as voices 0, 9, 17 and
// 31 and blocks 0, 8 and 15, so a row loop that stops short of its reading point shows up.
TEST(ChainApply, EveryTableReachesItsModules) {
    using FE = FilterE::Param;
    // Several values lie outside their range on purpose: out.level 200 must end as table entry 127
    // and ring.outLevel -5 as entry 0. The mixer selectors work through a second field: source 13
    // stands for sub.levelA, so the 77 given there is what must appear in the mixer's first level.
    const Patch p = edited(Patch{}, {
                                        {"mod.gainL", "amp:90,db:25"},
                                        {"eq.freq", "90"},
                                        {"gate.in.hold", "33"},
                                        {"voc.level", "100"},
                                        {"voc.band3", "0"},
                                        {"osc1.coarse", "70"},
                                        {"route.osc2.pitch2.amount", "50"},
                                        {"slv3.pw", "20"},
                                        {"sb.partial6.level", "33"},
                                        {"noise.color", "77"},
                                        {"cmix.src1", "13"},
                                        {"sub.levelA", "77"},
                                        {"cmix8.src4", "99"},
                                        {"cf.freq", "99"},
                                        {"cf.res", "45"},
                                        {"drum.filtRes", "40"},
                                        {"vca.shape", "9"},
                                        {"vca.attack", "20"},
                                        {"lfo2.wave", "3"},
                                        {"voice.outLevel", "90"},
                                        {"carrier.scR", "levmult:30"},
                                        {"out.level", "200"},
                                        {"olfo2.wave", "2"},
                                        {"ph.depth", "11"},
                                        {"ring.oscKbt", "5"},
                                        {"ring.outLevel", "-5"},
                                        {"vdiv.bRes", "50"},
                                        {"dry.vowelFreq", "30"},
                                        {"omix.levelR", "3"},
                                        {"fbank.gc2", "0"},
                                        {"osc2.timbre", "10"},
                                        {"route.slv2.fma.amount", "60"},
                                        {"slv4.pw", "21"},
                                        {"dryf.res", "70"},
                                        {"vuv.mod", "12"},
                                        {"vsm.amp", "100"},
                                        {"oeq.gain", "99"},
                                        {"nshelf.freq", "15"},
                                        {"osw.level", "44"},
                                        {"vca.shift", "1"},
                                    });
    const auto c = makeChain();
    c->setPatch(p);

    // A case may rest on a field that is not in the edit list: cmix.src2 is left at its record
    // default, 99, which selects no source and so gives level 0.
    const std::vector<Reach> cases = {
        {"mod.gainL amp term", [](const Chain& c) { return c.modGainL.word(0); },
         [] { return Amplifier::gainWord(90); }},
        {"mod.gainL db term", [](const Chain& c) { return c.modGainL.word(1); }, [] { return 25; }},
        {"eq.freq", [](const Chain& c) { return c.eq.word(EqMid::Param::midFreq); },
         [] { return knobWord<EqMid>(EqMid::Param::midFreq, 90); }},
        {"gate.in.hold", [](const Chain& c) { return c.gateIn.word(Expander::Param::gateHold); },
         [] { return knobWord<Expander>(Expander::Param::gateHold, 33); }},
        {"voc.level, shared", [](const Chain& c) { return c.synthesis.levelWord(); },
         [] {
             // The level goes in through setLevel and comes out through levelWord, not through
             // setParam and word, so knobWord cannot build this expectation.
             VocoderSynthesis s;
             s.setLevel(100);
             return s.levelWord();
         }},
        {"voc.level, voice 31", [](const Chain& c) { return c.voices[31].synthesis.levelWord(); },
         [] {
             VocoderSynthesis s;
             s.setLevel(100);
             return s.levelWord();
         }},
        {"osc1.coarse on OscA",
         [](const Chain& c) { return c.voices[31].oscA[0].word(OscA::Param::coarse); },
         [] { return knob::oscFrequency(70, 64); }},
        {"osc1.coarse on FormantOsc",
         [](const Chain& c) { return c.voices[0].formantOsc[0].word(FormantOsc::Param::coarse); },
         [] { return knobWord<FormantOsc>(FormantOsc::Param::coarse, 70); }},
        {"route.osc2.pitch2.amount on SpectralOsc",
         [](const Chain& c) { return c.voices[9].spectralOsc[1].word(SpectralOsc::Param::pma2); },
         [] { return osck::modAmount(50); }},
        {"slv3.pw", [](const Chain& c) { return c.voices[4].slaveB[2].word(OscSlvB::Param::pw); },
         [] { return knobWord<OscSlvB>(OscSlvB::Param::pw, 20); }},
        {"sb.partial6.level",
         [](const Chain& c) { return c.voices[17].sineBank.word(OscSineBank::Param::level, 5); },
         [] {
             // Fields count partials from 1 and the bank counts from 0, so sb.partial6 is partial
             // 5 here. The extra argument is also why knobWord does not fit.
             OscSineBank b;
             b.setParam(OscSineBank::Param::level, 5, 33);
             return b.word(OscSineBank::Param::level, 5);
         }},
        {"noise.color", [](const Chain& c) { return c.voices[30].carrierNoise.pole(); },
         [] {
             Noise n;
             n.setColor(77);
             return n.pole();
         }},
        {"cmix.src1 13 takes sub.levelA",
         [](const Chain& c) { return c.cmixMixer.word(Mixer3::Param::level1); },
         [] { return knobWord<Mixer3>(Mixer3::Param::level1, 77); }},
        {"cmix.src2 99 gives level 0",
         [](const Chain& c) { return c.cmixMixer.word(Mixer3::Param::level2); },
         [] { return knobWord<Mixer3>(Mixer3::Param::level2, 0); }},
        {"cmix8.src4 99 gives level 0",
         [](const Chain& c) { return c.cmix8.word(Mixer8::Param::level4); },
         [] { return knobWord<Mixer8>(Mixer8::Param::level4, 0); }},
        {"cf.freq on FilterB",
         [](const Chain& c) { return c.voices[20].cfB.word(FilterB::Param::frequency); },
         [] { return knobWord<FilterB>(FilterB::Param::frequency, 99); }},
        {"cf.res on FilterF",
         [](const Chain& c) { return c.voices[20].cfF.word(FilterF::Param::resonance); },
         [] { return knobWord<FilterF>(FilterF::Param::resonance, 45); }},
        {"drum.filtRes",
         [](const Chain& c) { return c.voices[3].drum.word(DrumSynth::Param::filtRes); },
         [] { return knobWord<DrumSynth>(DrumSynth::Param::filtRes, 40); }},
        {"lfo2.wave on LfoSlave",
         [](const Chain& c) { return c.voices[3].lfoSlave[1].word(LfoSlave::Param::wave); },
         [] { return knobWord<LfoSlave>(LfoSlave::Param::wave, 3); }},
        {"voice.outLevel", [](const Chain& c) { return c.voiceOutLevel; },
         [] { return synth_tables::kOutLevel[90]; }},
        {"carrier.scR", [](const Chain& c) { return c.scR.word(0); },
         [] { return LevMult::gainWord(30, 1); }},
        {"out.level clamped", [](const Chain& c) { return c.outLevel; },
         [] { return synth_tables::kOutLevel[127]; }},
        {"olfo2.wave on LfoC",
         [](const Chain& c) { return c.blocks[15].olfoC[1].word(LfoC::Param::wave); },
         [] { return knobWord<LfoC>(LfoC::Param::wave, 2); }},
        {"ph.depth", [](const Chain& c) { return c.blocks[8].ph.word(Phaser::Param::depth); },
         [] { return knobWord<Phaser>(Phaser::Param::depth, 11); }},
        {"ring.oscKbt", [](const Chain& c) { return c.blocks[9].ringOsc.word(OscC::Param::kbt); },
         [] { return knobWord<OscC>(OscC::Param::kbt, 5); }},
        {"ring.outLevel clamped", [](const Chain& c) { return c.ringOutLevel; },
         [] { return synth_tables::kOutLevel[0]; }},
        {"vdiv.bRes",
         [](const Chain& c) { return c.voices[3].vdivFilter[1].word(FilterD::Param::resonance); },
         [] { return knobWord<FilterD>(FilterD::Param::resonance, 50); }},
        {"dry.vowelFreq",
         [](const Chain& c) { return c.blocks[0].dryVowel.word(VocalFilter::Param::frequency); },
         [] { return knobWord<VocalFilter>(VocalFilter::Param::frequency, 30); }},
        {"omix.levelR", [](const Chain& c) { return c.omix.word(Mixer3::Param::level3); },
         [] { return knobWord<Mixer3>(Mixer3::Param::level3, 3); }},
        {"fbank.gc2",
         [](const Chain& c) { return c.voices[5].bankC[1].word(FilterC::Param::gainComp); },
         [] { return knobWord<FilterC>(FilterC::Param::gainComp, 0); }},
        {"osc2.timbre",
         [](const Chain& c) { return c.voices[6].formantOsc[1].word(FormantOsc::Param::timbre); },
         [] { return knobWord<FormantOsc>(FormantOsc::Param::timbre, 10); }},
        {"route.slv2.fma.amount",
         [](const Chain& c) { return c.voices[30].slaveC[1].word(OscSlvC::Param::fma); },
         [] { return osck::modAmount(60); }},
        {"slv4.pw", [](const Chain& c) { return c.voices[30].slaveB[3].word(OscSlvB::Param::pw); },
         [] { return knobWord<OscSlvB>(OscSlvB::Param::pw, 21); }},
        {"dryf.res", [](const Chain& c) { return c.dryf[15].word(FE::resonance); },
         [] { return knobWord<FilterE>(FE::resonance, 70); }},
        {"vuv.mod", [](const Chain& c) { return c.vuvXfade.word(XFade::Param::mod); },
         [] { return knobWord<XFade>(XFade::Param::mod, 12); }},
        {"vsm.amp", [](const Chain& c) { return c.vsmAmp; },
         [] { return Amplifier::gainWord(100); }},
        {"oeq.gain", [](const Chain& c) { return c.blocks[15].oeq.word(EqMid::Param::gain); },
         [] { return knobWord<EqMid>(EqMid::Param::gain, 99); }},
        {"nshelf.freq",
         [](const Chain& c) { return c.voices[31].nshelf.word(EqShelving::Param::freq); },
         [] { return knobWord<EqShelving>(EqShelving::Param::freq, 15); }},
        {"osw.level", [](const Chain& c) { return c.blocks[7].osw.word(); },
         [] {
             Switch14 s;
             s.setLevel(44);
             return s.word();
         }},
        {"vca.shift", [](const Chain& c) { return c.vcaShift; }, [] { return 1; }},
    };
    for (const Reach& r : cases) EXPECT_EQ(r.actual(*c), r.expected()) << r.what;

    // The envelopes have no word view: they must equal envelopes given the same
    // settings (shape 9 clamped to 2).
    Adsr vca;
    // The 20 is vca.attack from the edits. The 0, 64, 0 and false are not edited and must match
    // the record defaults; if those change, both of these calls change with them. The mod envelope
    // takes its times from the same fields and has no shape.
    vca.setParams(Adsr::Shape::exponential, 20, 0, 64, 0, false);
    ModEnv vcaMod;
    vcaMod.setParams(20, 0, 64, 0, false);
    // The byte comparison includes the running state of the envelopes. It works because neither
    // these voices nor the two fresh envelopes have been ticked.
    for (const Voice& v : c->voices) {
        EXPECT_TRUE(sameBytes(v.vcaEnv, vca));
        EXPECT_TRUE(sameBytes(v.vcaModEnv, vcaMod));
    }
}

// A digest of a module without a word view.
template <typename M> int64 digest(const M& m) {
    static_assert(std::has_unique_object_representations_v<M>);
    int32 w[sizeof(M) / 4];
    std::memcpy(w, &m, sizeof(w));
    // Unsigned, so the hash wraps instead of overflowing.
    std::uint64_t d = 0;
    // Each word is folded in by position, so swapped words give another digest: 1 then 2 gives 1 *
    // 1000003 + 2 = 1000005, while 2 then 1 gives 2000007.
    for (const int32 x : w) d = d * 1000003u + static_cast<std::uint32_t>(x);
    return static_cast<int64>(d);
}

// Rows with more than one receiver: a change of the field reaches every one of them, on
// the last voice and block too.
TEST(ChainApply, RowsReachEveryReceiver) {
    using Get = std::function<int64(const Chain&)>;
    // One field with all the getters that must see it move. What a getter returns does not matter,
    // a word or a digest, because values are compared only with an earlier reading through the
    // same getter.
    struct Case {
        const char* field;
        const char* value;
        std::vector<Get> receivers;
    };
    using FE = FilterE::Param;
    using FF = FilterF::Param;
    using FC = FilterC::Param;
    using FD = FilterD::Param;
    // The return type is written out because a plain auto would return the Voice by value and copy
    // it for each reading. The getters below hold this lambda by reference, which works as both
    // live until the end of the test.
    const auto v31 = [](const Chain& c) -> const Voice& { return c.voices[31]; };
    // A setting without a word of its own is watched through one that it affects. olfo2.range, for
    // example, is seen in the rate words, and a band source of the vocoder in the digest of the
    // synthesis.
    const std::vector<Case> cases = {
        {"cf.gc",
         "0",
         {[&](const Chain& c) { return v31(c).cfE.word(FE::gainComp); },
          [&](const Chain& c) { return v31(c).cfC.word(FC::gainComp); }}},
        {"cf.freq",
         "100",
         {[&](const Chain& c) { return v31(c).cfE.word(FE::frequency); },
          [&](const Chain& c) { return v31(c).cfF.word(FF::frequency); },
          [&](const Chain& c) { return v31(c).cfC.word(FC::frequency); },
          [&](const Chain& c) { return v31(c).cfD.word(FD::frequency); },
          [&](const Chain& c) { return v31(c).cfB.word(FilterB::Param::frequency); }}},
        {"cf.kbt",
         "0",
         {[&](const Chain& c) { return v31(c).cfE.word(FE::kbt); },
          [&](const Chain& c) { return v31(c).cfF.word(FF::kbt); },
          [&](const Chain& c) { return v31(c).cfD.word(FD::kbt); }}},
        {"cf.res",
         "100",
         {[&](const Chain& c) { return v31(c).cfE.word(FE::resonance); },
          [&](const Chain& c) { return v31(c).cfF.word(FF::resonance); },
          [&](const Chain& c) { return v31(c).cfC.word(FC::resonance); },
          [&](const Chain& c) { return v31(c).cfD.word(FD::resonance); }}},
        {"cf.slope",
         "0",
         {[&](const Chain& c) { return v31(c).cfE.word(FE::slope); },
          [&](const Chain& c) { return v31(c).cfF.word(FF::slope); }}},
        {"route.cf.fm1.amount",
         "100",
         {[&](const Chain& c) { return v31(c).cfE.word(FE::freqMa1); },
          [&](const Chain& c) { return v31(c).cfF.word(FF::freqMa1); },
          [&](const Chain& c) { return v31(c).cfD.word(FD::freqMa); }}},
        {"route.cf.fm2.amount",
         "100",
         {[&](const Chain& c) { return v31(c).cfE.word(FE::freqMa2); },
          [&](const Chain& c) { return v31(c).cfF.word(FF::freqMa2); }}},
        {"vca.attack",
         "50",
         {[&](const Chain& c) { return digest(v31(c).vcaEnv); },
          [&](const Chain& c) { return digest(v31(c).vcaModEnv); }}},
        {"vuv.attack",
         "50",
         {[](const Chain& c) { return c.vuvLpFollower.word(false); },
          [](const Chain& c) { return c.vuvHpFollower.word(false); }}},
        {"voc.band4",
         "0",
         {[](const Chain& c) { return digest(c.synthesis); },
          [&](const Chain& c) { return digest(v31(c).synthesis); }}},
        {"voc.level",
         "120",
         {[](const Chain& c) { return c.synthesis.levelWord(); },
          [&](const Chain& c) { return v31(c).synthesis.levelWord(); }}},
        {"osc2.coarse",
         "10",
         {[&](const Chain& c) { return v31(c).oscA[1].word(OscA::Param::coarse); },
          [&](const Chain& c) { return v31(c).oscB[1].word(OscB::Param::coarse); },
          [&](const Chain& c) { return v31(c).masterOsc[1].word(MasterOsc::Param::coarse); },
          [&](const Chain& c) { return v31(c).spectralOsc[1].word(SpectralOsc::Param::coarse); },
          [&](const Chain& c) { return v31(c).formantOsc[1].word(FormantOsc::Param::coarse); }}},
        {"route.osc1.pitch1.amount",
         "100",
         {[&](const Chain& c) { return v31(c).oscA[0].word(OscA::Param::pma1); },
          [&](const Chain& c) { return v31(c).oscB[0].word(OscB::Param::pma1); },
          [&](const Chain& c) { return v31(c).masterOsc[0].word(MasterOsc::Param::pma1); },
          [&](const Chain& c) { return v31(c).spectralOsc[0].word(SpectralOsc::Param::pma1); },
          [&](const Chain& c) { return v31(c).formantOsc[0].word(FormantOsc::Param::pma1); }}},
        {"slv2.fine",
         "10",
         {[&](const Chain& c) { return v31(c).slaveC[1].word(OscSlvC::Param::fine); },
          [&](const Chain& c) { return v31(c).slaveB[1].word(OscSlvB::Param::fine); },
          [&](const Chain& c) { return v31(c).slaveE[1].word(OscSlvE::Param::fine); }}},
        {"slv4.detune",
         "10",
         {[&](const Chain& c) { return v31(c).slaveC[3].word(OscSlvC::Param::detune); },
          [&](const Chain& c) { return v31(c).slaveB[3].word(OscSlvB::Param::detune); }}},
        {"lfo2.rate",
         "100",
         {[&](const Chain& c) { return v31(c).lfoA[1].word(LfoA::Param::rate); },
          [&](const Chain& c) { return v31(c).lfoSlave[1].word(LfoSlave::Param::rate); }}},
        {"lfo1.phase",
         "10",
         {[&](const Chain& c) { return v31(c).lfoA[0].word(LfoA::Param::phase); },
          [&](const Chain& c) { return v31(c).lfoSlave[0].word(LfoSlave::Param::phase); }}},
        {"port.time",
         "10",
         {[&](const Chain& c) { return v31(c).portA.word(); },
          [&](const Chain& c) { return v31(c).portB.word(); }}},
        {"shelf.freq",
         "10",
         {[&](const Chain& c) { return v31(c).shelf.word(EqShelving::Param::freq); },
          [](const Chain& c) { return c.blocks[15].shelf.word(EqShelving::Param::freq); }}},
        {"olfo1.rate",
         "100",
         {[](const Chain& c) { return c.blocks[15].olfoA[0].word(LfoA::Param::rate); },
          [](const Chain& c) { return c.blocks[15].olfoC[0].word(LfoC::Param::rate); },
          [](const Chain& c) { return c.blocks[15].olfoSlave[0].word(LfoSlave::Param::rate); }}},
        {"olfo2.range",
         "0",
         {[](const Chain& c) { return c.blocks[15].olfoA[1].word(LfoA::Param::rate); },
          [](const Chain& c) { return c.blocks[15].olfoC[1].word(LfoC::Param::rate); }}},
        {"route.olfo2.rateMod.amount",
         "100",
         {[](const Chain& c) { return c.blocks[15].olfoA[1].word(LfoA::Param::rateMod); },
          [](const Chain& c) { return c.blocks[15].olfoC[1].word(LfoC::Param::rateMod); }}},
        {"dryf.freq",
         "100",
         {[](const Chain& c) { return c.dryf[0].word(FE::frequency); },
          [](const Chain& c) { return c.dryf[15].word(FE::frequency); }}},
        {"oeq.gain",
         "100",
         {[](const Chain& c) { return c.blocks[0].oeq.word(EqMid::Param::gain); },
          [](const Chain& c) { return c.blocks[15].oeq.word(EqMid::Param::gain); }}},
        {"nshelf.gain",
         "100",
         {[](const Chain& c) { return c.voices[0].nshelf.word(EqShelving::Param::gain); },
          [&](const Chain& c) { return v31(c).nshelf.word(EqShelving::Param::gain); }}},
    };
    for (const Case& k : cases) {
        // A fresh Chain for each case keeps an earlier field from having moved a receiver already.
        // Its patch is then the constructor's, so the edited copy differs from it in the one field
        // under test.
        const auto c = makeChain();
        std::vector<int64> before;
        for (const Get& g : k.receivers) before.push_back(g(*c));
        Patch p = c->patch;
        ASSERT_TRUE(setPatchField(p, k.field, k.value)) << k.field;
        c->setPatch(p);
        // A case works only if its value differs from the default and also gives a different word.
        // When a default changes, a failure here may mean that the case needs another value.
        for (std::size_t i = 0; i < k.receivers.size(); ++i)
            EXPECT_NE(k.receivers[i](*c), before[i]) << k.field << ", receiver " << i;
    }
}

// Incremental application over an applied patch must leave exactly the settings that
// a forced application gives, for a change in every table and group.
TEST(ChainApply, IncrementalApplicationEqualsForced) {
    // The base sits away from the defaults where a change would otherwise have nothing to act on.
    // With cmix.type 1 and cmix.src2 1 the second mixer input carries osc2.level, which the case
    // of the morph word on a level needs. The four terms of mod.gainL let a case change one term
    // in the middle.
    const Patch base = edited(initPatch(), {
                                               {"mod.gainL", "mixer:100,amp:70,db:5,amp:64"},
                                               {"vg.gain", "amp:70"},
                                               {"cmix.type", "1"},
                                               {"cmix.src2", "1"},
                                               {"osc2.type", "4"},
                                               {"slv1.type", "1"},
                                               {"lfo1.mode", "1"},
                                           });
    // Edits are made by field name, and each morph word goes into the slot given with it. The
    // empty default lets the many cases without morph words leave that member out.
    struct Case {
        const char* what;
        std::vector<Edit> edits;
        std::vector<std::pair<int, MorphWord>> morphs = {};
    };
    // A new table or group needs a case here. The field by field test below changes one field at a
    // time, so combinations such as a voice count together with a new synthesis mode are covered
    // only by this list.
    const std::vector<Case> cases = {
        {"voice count", {{"midi.voices", "12"}}},
        {"synthesis mode alone", {{"arch.synthesis", "0"}}},
        {"voice count beyond the limit", {{"midi.voices", "40"}, {"arch.synthesis", "2"}}},
        {"bend range", {{"midi.bendRange", "12"}}},
        // Modulator and analysis
        {"gain stage term", {{"mod.gainL", "mixer:100,amp:71,db:5,amp:64"}}},
        {"gain stage turned on", {{"mod.gainR", "unity"}}},
        {"gain stage off", {{"vg.gain", "off"}}},
        {"modulator mixer", {{"mod.mixer.level2", "20"}}},
        {"modulator crossfade", {{"mod.xfade", "10"}}},
        {"modulator noise", {{"mod.noise2.color", "50"}}},
        {"voice filters", {{"vf.freqB", "10"}, {"vf.resD", "90"}}},
        {"equaliser", {{"eq.bw", "100"}, {"eq.inLevel", "3"}}},
        {"input gate by an unread field", {{"gate.in.link", "1"}}},
        {"input gate", {{"gate.in.threshold", "60"}}},
        {"input compressor", {{"comp.in.limiter", "3"}, {"comp.in.on", "1"}}},
        {"followers", {{"vef.release", "90"}, {"vuv.attack", "70"}, {"vuv.hp", "3"}}},
        {"emphasis", {{"voc.emphasis", "0"}}},
        // Vocoder synthesis
        {"band source and level", {{"voc.band5", "0"}, {"voc.band16", "2"}, {"voc.level", "120"}}},
        // Oscillator and slave blocks, morph words
        {"osc1 knob", {{"osc1.coarse", "30"}}},
        {"osc1 route source only", {{"route.osc1.sync.src", "5"}}},
        {"osc2 shape and pitch route", {{"osc2.shape", "10"}, {"route.osc2.pitch2.amount", "77"}}},
        {"slaves", {{"slv1.detune", "70"}, {"route.slv3.pwm.amount", "40"}, {"slv2.type", "2"}}},
        {"morph word on osc1 pwma", {}, {{0, morph("route.osc1.pwm.amount", 1228800)}}},
        {"morph words on osc2 kbt and slv2 pw",
         {},
         {{3, morph("osc2.kbt", 0x150000)}, {7, morph("slv2.pw", -0x80000)}}},
        {"morph word on a level", {}, {{1, morph("osc2.level", 0x60000)}}},
        // Sine bank and noise colours
        {"sine bank and colours",
         {{"sb.partial3.mute", "1"}, {"noise.color", "60"}, {"vuv.noiseColor", "5"}}},
        // Carrier mixers
        {"carrier mixers",
         {{"cmix.src1", "13"}, {"sub.levelA", "50"}, {"cmix8.src4", "99"}, {"mix.minus6", "1"}}},
        {"carrier mixer levels", {{"slv1.level", "9"}, {"vuv.noiseLevel2", "0"}}},
        // Carrier filters, envelopes, drum, voice LFOs
        {"carrier filters", {{"cf.mode", "2"}, {"cf.res", "127"}, {"cf.slope", "0"}}},
        {"carrier filter routes",
         {{"route.cf.fm2.amount", "30"},
          {"cf.vowelSel", "100"},
          {"route.cf.vowelNav.amount", "5"}}},
        {"voice shelf", {{"shelf.mode", "1"}}},
        {"vca envelope", {{"vca.release", "50"}}},
        {"drum", {{"drum.click", "90"}, {"drum.mute", "1"}}},
        {"envelope shapes", {{"menv.shape", "2"}, {"post.invert", "1"}}},
        {"voice lfos", {{"lfo2.phase", "10"}, {"lfo1.mono", "1"}, {"lfo1.rate", "3"}}},
        {"portamento", {{"port.time", "5"}}},
        // Carrier stages
        {"carrier stages", {{"carrier.scR", "levmult:30"}, {"voice.outLevel", "20"}}},
        // Output section
        {"output envelope and dry mix",
         {{"outvca.attack", "40"}, {"dry.xfade", "0"}, {"dry.levelWet", "50"}}},
        {"shelf on voices and blocks", {{"shelf.freq", "20"}}},
        {"output dynamics",
         {{"gate.out.position", "1"}, {"od.amount", "60"}, {"comp.out.link", "1"}}},
        {"output effects", {{"ph.peaks", "3"}, {"ch.amount", "10"}, {"pg.gain", "off"}}},
        {"output level and voice phaser", {{"out.level", "60"}, {"vph.spread", "90"}}},
        {"output routes", {{"route.ph.spreadMod.amount", "44"}, {"route.pan.mod.amount", "20"}}},
        {"output lfos",
         {{"olfo1.rate", "90"}, {"olfo2.mono", "1"}, {"route.olfo2.rateMod.amount", "15"}}},
        // Ring, pitch tracker, fold
        {"ring", {{"ring.depth", "10"}, {"ring.efRelease", "5"}, {"ring.oscFine", "80"}}},
        {"ring level and pan", {{"route.ring.panMod.amount", "60"}, {"ring.outLevel", "0"}}},
        {"pitch tracker",
         {{"ptrk.attack", "9"},
          {"ptrk.gain", "outlevel:50"},
          {"ptrk.range", "100"},
          {"ptrk.smooth", "10"}}},
        {"fold", {{"fold.selfMod", "70"}}},
        // Noise key, voice dividers
        {"noise key", {{"nkey.hold", "80"}, {"nkey.filterSlope", "0"}}},
        {"voice dividers", {{"vdiv.aKbt", "10"}, {"route.vdiv.bFm.amount", "20"}}},
        // Dividers, mixers, dry path, output filter
        {"divider trim", {{"vdiv.trimRes", "50"}, {"vdiv.divB", "3"}}},
        {"mixers", {{"omix.levelL", "5"}, {"fbank.level2", "3"}, {"fbank.levelLp", "9"}}},
        {"spk shift", {{"spk.shift", "1"}}},
        {"dry path", {{"dry.hp2Gc", "0"}, {"dry.gain", "xfade1:30"}, {"dry.env.sustain", "100"}}},
        {"dry vowel", {{"route.dry.vowelNav.amount", "30"}, {"dry.vowelL", "4"}}},
        {"output filter", {{"ofc.res", "40"}, {"ofc.levelBp", "1"}, {"voice.polyLevelR", "2"}}},
        // Noise filter, spk, switch, timbre, filter bank
        {"voice group 3",
         {{"noise.hpFreq", "5"}, {"route.spk.fm.amount", "60"}, {"csw.level", "10"}}},
        {"formant timbre and bank",
         {{"osc1.timbre", "100"}, {"fbank.res3", "70"}, {"fbank.dKbt", "0"}}},
        // The archive group
        {"slave fm", {{"route.slv2.fma.amount", "70"}}},
        {"slave 4", {{"slv4.fine", "30"}, {"slv4.pw", "3"}}},
        {"ladder voice filter", {{"vf.kbtF", "90"}, {"vf.resF", "127"}, {"vf.slopeF", "1"}}},
        {"post gain and dry filters", {{"vg.postGain", "db:25"}, {"dryf.slope", "0"}}},
        {"pitch tracker filter",
         {{"vpt.filterGc", "0"}, {"vpt.efAttack", "40"}, {"vpt.portTime", "10"}}},
        {"voiced crossfade", {{"vuv.xfade", "99"}}},
        // The more group
        {"more, shared", {{"vf.freqA", "10"}, {"sub.unipolarB", "1"}, {"vca.shift", "1"}}},
        {"vocal shelves", {{"vsh2.inLevel", "30"}, {"vsh1.freq", "3"}}},
        {"carrier chorus", {{"cch.detune", "3"}, {"cch.levelR", "40"}}},
        {"output switch and gain", {{"osw.level", "50"}, {"ogc.shift", "1"}}},
        {"vsm", {{"vsm.amp", "90"}, {"vsm.time", "4"}, {"route.dry.xfadeMod.amount", "77"}}},
        {"per voice and per block",
         {{"vca.smooth", "9"}, {"nshelf.mode", "1"}, {"oeq.inLevel", "60"}}},
        // Slave LFO kinds
        {"slave lfo kinds", {{"lfo1.slaveKind", "2"}, {"olfo2.slaveKind", "3"}}},
    };

    // One chain moves incrementally through all the cases, one is reset for each case as the
    // reference, and the third keeps the forced base for checking the way back.
    const auto incremental = makeChain();
    const auto forced = makeChain();
    const auto forcedBase = makeChain();
    incremental->setPatch(base);
    applyForced(*forcedBase, base);
    // An ASSERT, since each case starts from this state. If the chains already differed here, all
    // the comparisons below would fail for the same reason and hide it.
    ASSERT_EQ(differences(*incremental, *forcedBase), "");

    for (const Case& k : cases) {
        Patch p = base;
        for (const Edit& e : k.edits) ASSERT_TRUE(setPatchField(p, e.field, e.value)) << e.field;
        for (const auto& [slot, m] : k.morphs) p.morphWords[slot] = m;
        // Guards against a case whose edits happen to equal the base. Such a case would pass
        // without testing anything.
        ASSERT_NE(p, base) << k.what;

        incremental->setPatch(p);
        applyForced(*forced, p);
        // The stored patch matters as much as the words: the next application compares against it
        // to find what changed, and the audio flow reads some fields directly from it.
        EXPECT_EQ(incremental->patch, p) << k.what;
        EXPECT_EQ(differences(*incremental, *forced), "") << k.what;

        // Going back is a test of its own, since a setting that is turned on correctly may fail to
        // turn off. It also puts the chain back to the base, from which the next case starts.
        incremental->setPatch(base);
        EXPECT_EQ(differences(*incremental, *forcedBase), "") << k.what << ", undone";
    }
}

// Fields that reach no setting: no setter reads them, because the flow reads them at
// run time from the applied copy (types, selectors, switches, route sources and
// constants) or nothing does ("hw."); the LFOs' mono switches, whose setters only
// restart a phase; and, with the record defaults, fields that select nothing: carrier
// source levels 8..14, and "arch.synthesis", which only limits the voice count.
bool reachesNoSetting(std::string_view f) {
    // Names are matched whole here, and families of names by prefix and suffix below. The list
    // works in both directions: a new field that no setter reads must be added, and a field that
    // gains a setter must be taken out, or EveryFieldReachesItsSettingsAlone fails on it.
    static constexpr std::string_view names[] = {"io.voiceInput",
                                                 "hw.character",
                                                 "hw.inputDrive",
                                                 "hw.adcNoise",
                                                 "hw.dryDroop",
                                                 "hw.masterVolume",
                                                 "arch.synthesis",
                                                 "midi.octaveShift",
                                                 "mod.mix",
                                                 "mod.mixer.src1",
                                                 "mod.mixer.src2",
                                                 "mod.mixer.src3",
                                                 "vf.type",
                                                 "vf.outD",
                                                 "eq.on",
                                                 "gate.in.on",
                                                 "gate.in.link",
                                                 "gate.in.position",
                                                 "comp.in.on",
                                                 "comp.in.link",
                                                 "voc.monitor",
                                                 "osc1.type",
                                                 "osc2.type",
                                                 "slv1.type",
                                                 "slv2.type",
                                                 "slv3.type",
                                                 "slv4.type",
                                                 "slv1.master",
                                                 "slv2.master",
                                                 "slv3.master",
                                                 "slv4.master",
                                                 "noise.on",
                                                 "cmix.type",
                                                 "cmix.direct",
                                                 "cf.type",
                                                 "shelf.position",
                                                 "vca.on",
                                                 "vca.position",
                                                 "vca.gate",
                                                 "menv.on",
                                                 "lfo1.on",
                                                 "lfo1.mode",
                                                 "lfo1.unipolar",
                                                 "lfo1.resetOnGate",
                                                 "lfo1.master",
                                                 "lfo2.on",
                                                 "lfo2.mode",
                                                 "lfo2.unipolar",
                                                 "lfo2.resetOnGate",
                                                 "lfo2.master",
                                                 "port.mode",
                                                 "vuv.on",
                                                 "voice.plus6",
                                                 "post.on",
                                                 "dry.mode",
                                                 "dry.source",
                                                 "outvca.on",
                                                 "outvca.gate",
                                                 "gate.out.on",
                                                 "gate.out.link",
                                                 "gate.out.position",
                                                 "od.on",
                                                 "comp.out.on",
                                                 "comp.out.link",
                                                 "ph.on",
                                                 "ch.on",
                                                 "post.position",
                                                 "vph.on",
                                                 "pan.on",
                                                 "olfo1.type",
                                                 "olfo1.master",
                                                 "olfo2.type",
                                                 "olfo2.master",
                                                 "ring.on",
                                                 "ptrk.on",
                                                 "sb.on",
                                                 "sb.master",
                                                 "sb.mixin",
                                                 "vca.module",
                                                 "drum.on",
                                                 "fold.on",
                                                 "nkey.on",
                                                 "nkey.level",
                                                 "vdiv.on",
                                                 "vdiv.aLevel",
                                                 "vdiv.bLevel",
                                                 "slv4.level",
                                                 "vef.tap",
                                                 "vpt.on",
                                                 "vpt.filterOut",
                                                 "vuv.swap",
                                                 "vuv.noiseDirect",
                                                 "omix.on",
                                                 "noise.hpOn",
                                                 "spk.on",
                                                 "spk.trig",
                                                 "spk.level",
                                                 "csw.on",
                                                 "voice.polyMix",
                                                 "dry.hpStages",
                                                 "dry.wetFirst",
                                                 "comp.out.position",
                                                 "dry.vowelOn",
                                                 "dry.envOn",
                                                 "vg.position",
                                                 "ofc.on",
                                                 "nshelf.on",
                                                 "oeq.on",
                                                 "sub.on",
                                                 "sub.trig",
                                                 "sub.levelA",
                                                 "sub.levelB",
                                                 "vsh1.on",
                                                 "vsh2.on",
                                                 "cch.on",
                                                 "osw.on",
                                                 "ogc.on",
                                                 "ogc.ctl",
                                                 "vsm.on",
                                                 "route.osc1.sync.amount",
                                                 "route.osc2.sync.amount",
                                                 "route.sb.sync.amount",
                                                 "lfo1.mono",
                                                 "lfo2.mono",
                                                 "olfo1.mono",
                                                 "olfo2.mono"};
    if (std::find(std::begin(names), std::end(names), f) != std::end(names)) return true;
    // A prefix match, so that all fields beginning this way are covered without being listed.
    if (f.starts_with("midi.startKey")) return true;
    // Takes the run-time parts of a route: "route.cf.fm1.src" matches, while "route.cf.fm1.amount"
    // does not, because a module holds the amount as a word. The sync amounts are the exception
    // and stand in the list above. "cmix.src1" does not match either, as it lacks the prefix.
    return f.starts_with("route.") &&
           (f.ends_with(".src") || f.ends_with(".constLevel") || f.ends_with(".constUnipolar"));
}

// Field by field over the whole table: a field that a setter reads changes some
// setting and one read at run time changes none; and going incrementally from the patch
// with the previous field changed to the one with this field changed (which undoes the
// one and makes the other) leaves the settings of a forced application.
TEST(ChainApply, EveryFieldReachesItsSettingsAlone) {
    const Patch base;
    const auto incremental = makeChain();
    const auto forced = makeChain();
    // All three are sampled, because only readings of the same kind have matching lists. They are
    // declared outside the loop so that their storage is reused for each field.
    Settings baseSettings(true), settings(true), other(true);
    // Taken before anything is applied, so it shows what the constructor's forced application of
    // the defaults gives.
    baseSettings.read(*forced);

    for (const std::string_view name : patchFieldNames()) {
        // Starts again from the base for each field. The incremental chain is not put back in
        // between, so each step both undoes the field before and makes the new change.
        Patch p = base;
        const int index = patchValueIndex(name);
        // A negative index marks a field that is not a single number. Those are the gain stages,
        // which take a list of terms.
        std::string_view value = "amp:50"; // a gain stage
        if (index >= 0) {
            const int32 v = *patchValue(p, index);
            // Picks a value that surely differs from the default: a field at 0 goes to 100, and
            // one at 64 goes to 0. The fields where that would fall outside a useful range, or
            // change no setting, are handled by the lines below.
            value = v == 0 ? "100" : "0";
            // Within the limits of both 16 and 32 voices and above the minimum of 1, so the count
            // is not clamped and changes visibly.
            if (name == "midi.voices") value = "8";
            if (name.ends_with(".slaveKind")) value = "2";
            // Source selectors: 99 selects none; source 5 (noise) is at level 0.
            if (name.starts_with("cmix")) value = v == 99 || v == 5 ? "0" : "99";
        }
        ASSERT_TRUE(setPatchField(p, name, value)) << name;

        incremental->setPatch(p);
        // Runs the forced application without the rest of reset. Here the kinds come second:
        // applyParams stores the patch that setLfoKinds then reads, and a forced application
        // leaves the kinds alone, so the resulting settings are those that reset gives.
        forced->applyParams(p, true);
        forced->setLfoKinds(); // as reset does before its forced application
        settings.read(*forced);
        EXPECT_EQ(differences(other.read(*incremental), settings), "") << name;
        // Judged from the forced chain, so it says what the field does by itself. The line before
        // has already tied the incremental chain to it.
        const bool reached = differences(settings, baseSettings) != "";
        EXPECT_EQ(reached, !reachesNoSetting(name)) << name;
    }
    // The loop leaves the last field changed. This step checks that it too can be undone and that
    // nothing has built up over the whole walk.
    incremental->setPatch(base);
    EXPECT_EQ(differences(other.read(*incremental), baseSettings), "");
}

// ---------------------------------------------------------------------------
// What an application leaves alone. Words written by hand stand for any earlier
// state: a setter that runs rewrites them.
// ---------------------------------------------------------------------------

struct Marked {
    // A pair of functions for one word: mark writes the marker, and marked tells whether it still
    // stands. Both must name the same module, index and parameter.
    const char* what;
    std::function<void(Chain&)> mark;
    std::function<bool(const Chain&)> marked;
};

std::vector<Marked> markedWords() {
    using Mix = Mixer3::Param;
    // The words are spread over tables, voices and blocks, so that an application which re-runs
    // too much is caught in several places. The vgGain entry uses term 0, so the patch in use must
    // give that stage at least one term, or a forced application would have no term to rewrite.
    return {
        {"eq", [](Chain& c) { c.eq.setWord(EqMid::Param::inputLvl, kMarker); },
         [](const Chain& c) { return holdsWord(c.eq, EqMid::Param::inputLvl, kMarker); }},
        {"modMixer", [](Chain& c) { c.modMixer.setWord(Mix::level2, kMarker); },
         [](const Chain& c) { return holdsWord(c.modMixer, Mix::level2, kMarker); }},
        {"vgGain", [](Chain& c) { c.vgGain.setWord(0, kMarker); },
         [](const Chain& c) { return c.vgGain.terms[0].termWord == kMarker; }},
        {"voice synthesis", [](Chain& c) { c.voices[5].synthesis.gainWord = kMarker; },
         [](const Chain& c) { return c.voices[5].synthesis.gainWord == kMarker; }},
        {"oscA", [](Chain& c) { c.voices[31].oscA[0].setWord(OscA::Param::coarse, kMarker); },
         [](const Chain& c) {
             return holdsWord(c.voices[31].oscA[0], OscA::Param::coarse, kMarker);
         }},
        {"slaveB", [](Chain& c) { c.voices[0].slaveB[2].setWord(OscSlvB::Param::pw, kMarker); },
         [](const Chain& c) {
             return holdsWord(c.voices[0].slaveB[2], OscSlvB::Param::pw, kMarker);
         }},
        {"sineBank",
         [](Chain& c) { c.voices[7].sineBank.setWord(OscSineBank::Param::level, 2, kMarker); },
         [](const Chain& c) {
             // The sine bank's setWord takes a partial as well, so holdsWord does not fit and its
             // steps are written out here.
             OscSineBank copy = c.voices[7].sineBank;
             copy.setWord(OscSineBank::Param::level, 2, kMarker);
             return sameBytes(copy, c.voices[7].sineBank);
         }},
        {"cfE", [](Chain& c) { c.voices[9].cfE.setWord(FilterE::Param::frequency, kMarker); },
         [](const Chain& c) {
             return holdsWord(c.voices[9].cfE, FilterE::Param::frequency, kMarker);
         }},
        {"voiceOutLevel", [](Chain& c) { c.voiceOutLevel.setWord(kMarker); },
         [](const Chain& c) { return c.voiceOutLevel == kMarker; }},
        {"ph", [](Chain& c) { c.blocks[15].ph.setWord(Phaser::Param::depth, kMarker); },
         [](const Chain& c) { return holdsWord(c.blocks[15].ph, Phaser::Param::depth, kMarker); }},
        {"outLevel", [](Chain& c) { c.outLevel.setWord(kMarker); },
         [](const Chain& c) { return c.outLevel == kMarker; }},
        {"ringMod", [](Chain& c) { c.ringMod.setWord(RingMod::Param::depth, kMarker); },
         [](const Chain& c) { return holdsWord(c.ringMod, RingMod::Param::depth, kMarker); }},
        {"vdivFilter",
         [](Chain& c) { c.voices[2].vdivFilter[1].setWord(FilterD::Param::resonance, kMarker); },
         [](const Chain& c) {
             return holdsWord(c.voices[2].vdivFilter[1], FilterD::Param::resonance, kMarker);
         }},
        {"dryVowel",
         [](Chain& c) { c.blocks[3].dryVowel.setWord(VocalFilter::Param::frequency, kMarker); },
         [](const Chain& c) {
             return holdsWord(c.blocks[3].dryVowel, VocalFilter::Param::frequency, kMarker);
         }},
        {"bankD", [](Chain& c) { c.voices[30].bankD.setWord(FilterD::Param::frequency, kMarker); },
         [](const Chain& c) {
             return holdsWord(c.voices[30].bankD, FilterD::Param::frequency, kMarker);
         }},
        {"slaveC fma",
         [](Chain& c) { c.voices[4].slaveC[3].setWord(OscSlvC::Param::fma, kMarker); },
         [](const Chain& c) {
             return holdsWord(c.voices[4].slaveC[3], OscSlvC::Param::fma, kMarker);
         }},
        {"dryf", [](Chain& c) { c.dryf[8].setWord(FilterE::Param::frequency, kMarker); },
         [](const Chain& c) { return holdsWord(c.dryf[8], FilterE::Param::frequency, kMarker); }},
        {"oeq", [](Chain& c) { c.blocks[9].oeq.setWord(EqMid::Param::inputLvl, kMarker); },
         [](const Chain& c) {
             return holdsWord(c.blocks[9].oeq, EqMid::Param::inputLvl, kMarker);
         }},
        {"cch", [](Chain& c) { c.voices[1].cch.setWord(StereoChorus::Param::amount, kMarker); },
         [](const Chain& c) {
             return holdsWord(c.voices[1].cch, StereoChorus::Param::amount, kMarker);
         }},
        {"vsmAmp", [](Chain& c) { c.vsmAmp.setWord(kMarker); },
         [](const Chain& c) { return c.vsmAmp == kMarker; }},
    };
}

TEST(ChainApply, AnIdenticalPatchRunsOnlyTheCarrierMixerRows) {
    using Mix = Mixer3::Param;
    // vg.gain gets a term because the vgGain marker needs one. The mixer settings put a source on
    // the second input of the three-input mixer, beside the morph word on the first.
    Patch p = edited(initPatch(), {{"vg.gain", "amp:70"}, {"cmix.type", "1"}, {"cmix.src2", "1"}});
    p.morphWords[4] = morph("osc1.level", 0x70000); // cmix.src1 0 is osc1
    const auto c = makeChain();
    c->applyParams(p, true);
    // Checks before marking that the morph word really arrived. Otherwise its return later could
    // not be told from an accident.
    ASSERT_TRUE(holdsWord(c->cmixMixer, Mix::level1, 0x70000));

    const std::vector<Marked> marks = markedWords();
    // The marks go in after the first application, as that one would have wiped them. From here
    // on, a marker that is gone means that a setter ran during the second application.
    for (const Marked& m : marks) m.mark(*c);
    c->cmixMixer.setWord(Mix::level1, kMarker);
    c->cmixMixer.setWord(Mix::level2, kMarker);
    c->cmix8.setWord(Mixer8::Param::level5, kMarker);
    c->vuvNoiseMixer.setWord(Mix::level3, kMarker);

    // The patch is equal to the stored one, so comparison finds nothing to do. The mixer rows run
    // all the same, because their levels depend on selectors and morph words and not on one field
    // each.
    c->setPatch(p);
    for (const Marked& m : marks) EXPECT_TRUE(m.marked(*c)) << m.what;
    EXPECT_TRUE(holdsWord(c->cmixMixer, Mix::level1, 0x70000)) << "the morph row runs";
    // The second input has no morph word, so its marker has to give way to the word of its level
    // knob. The other two mixers are checked in the same way.
    EXPECT_TRUE(holdsKnobWord(c->cmixMixer, Mix::level2));
    EXPECT_TRUE(holdsKnobWord(c->cmix8, Mixer8::Param::level5));
    EXPECT_TRUE(holdsKnobWord(c->vuvNoiseMixer, Mix::level3));

    // A forced application rewrites everything.
    c->applyParams(p, true);
    for (const Marked& m : marks) EXPECT_FALSE(m.marked(*c)) << m.what;
}

// The words of the oscillator and slave blocks (0, 1 osc1, osc2; 2..5 slv1..slv4),
// marked on the first and last voice.
struct BlockMarks {
    // Each module of a block is marked on a different parameter. If all the marks disappear
    // together, the whole block was applied again and not just the setter of the field that
    // changed.
    static void mark(Chain& c, int block) {
        for (Voice* v : {&c.voices[0], &c.voices[31]}) {
            if (block < 2) {
                v->oscA[block].setWord(OscA::Param::coarse, kMarker);
                v->oscB[block].setWord(OscB::Param::pma1, kMarker);
                v->masterOsc[block].setWord(MasterOsc::Param::kbt, kMarker);
                v->spectralOsc[block].setWord(SpectralOsc::Param::shape, kMarker);
                v->formantOsc[block].setWord(FormantOsc::Param::pma2, kMarker);
            } else {
                // Blocks 2 to 5 are the slaves, so block - 2 is the index into the slave arrays:
                // block 5 is slv4, at index 3.
                v->slaveC[block - 2].setWord(OscSlvC::Param::detune, kMarker);
                v->slaveB[block - 2].setWord(OscSlvB::Param::pwma, kMarker);
                if (block < 5) v->slaveE[block - 2].setWord(OscSlvE::Param::fine, kMarker);
            }
        }
    }
    // Marked words still standing.
    static int standing(const Chain& c, int block) {
        int n = 0;
        for (const Voice* v : {&c.voices[0], &c.voices[31]}) {
            if (block < 2) {
                n += holdsWord(v->oscA[block], OscA::Param::coarse, kMarker);
                n += holdsWord(v->oscB[block], OscB::Param::pma1, kMarker);
                n += holdsWord(v->masterOsc[block], MasterOsc::Param::kbt, kMarker);
                n += holdsWord(v->spectralOsc[block], SpectralOsc::Param::shape, kMarker);
                n += holdsWord(v->formantOsc[block], FormantOsc::Param::pma2, kMarker);
            } else {
                n += holdsWord(v->slaveC[block - 2], OscSlvC::Param::detune, kMarker);
                n += holdsWord(v->slaveB[block - 2], OscSlvB::Param::pwma, kMarker);
                if (block < 5) n += holdsWord(v->slaveE[block - 2], OscSlvE::Param::fine, kMarker);
            }
        }
        return n;
    }
    // The number of marks that mark() writes: 5 modules on 2 voices make 10 for an oscillator, 3
    // on 2 make 6 for slv1 to slv3, and slv4 without a slaveE has 4. It has to be kept in step
    // when a module is added to mark().
    static int all(int block) { return block < 2 ? 10 : block < 5 ? 6 : 4; }
};

TEST(ChainApply, BlocksAreComparedWholeAndMorphWordsReapplyTheFirstFive) {
    struct Case {
        const char* what;
        std::function<void(Patch&)> change;
        std::array<bool, 6> reapplied;
    };
    // Several of these changes touch fields that no setter reads, such as a route source or a
    // master. They still re-apply their block, since a block is compared as a whole record. The
    // morph case names cf.freq, which is no oscillator field, and still re-applies five blocks;
    // only slv4 is left out.
    const std::vector<Case> cases = {
        {"osc1 route amount",
         [](Patch& p) { p.osc[0].sync.amount = 5; },
         {true, false, false, false, false, false}},
        {"osc2 route polarity",
         [](Patch& p) { p.osc[1].pitch1.constUnipolar = 1; },
         {false, true, false, false, false, false}},
        {"slv2 master",
         [](Patch& p) { p.slv[1].master = 2; },
         {false, false, false, true, false, false}},
        {"slv3 fm route source",
         [](Patch& p) { p.slv[2].fma.src = 4; },
         {false, false, false, false, true, false}},
        {"slv4 pwm route source",
         [](Patch& p) { p.slv[3].pwm.src = 3; },
         {false, false, false, false, false, true}},
        {"a morph word's value",
         [](Patch& p) { p.morphWords[5] = morph("cf.freq", 7); },
         {true, true, true, true, true, false}},
        {"cf.freq only",
         [](Patch& p) { p.cfFreq = 3; },
         {false, false, false, false, false, false}},
    };
    for (const Case& k : cases) {
        const auto c = makeChain();
        const Patch p = initPatch();
        // Applied before the marks are made, so that the second setPatch sees just the change
        // under test.
        c->setPatch(p);
        for (int b = 0; b < 6; ++b) BlockMarks::mark(*c, b);
        Patch q = p;
        k.change(q);
        c->setPatch(q);
        for (int b = 0; b < 6; ++b)
            EXPECT_EQ(BlockMarks::standing(*c, b), k.reapplied[b] ? 0 : BlockMarks::all(b))
                << k.what << ", block " << b;
    }
}

// A block is set on voice 0 and its settings copied to the voices that held voice 0's
// settings; a voice whose settings differ takes the setters itself and keeps what they
// leave alone (here a mute knob that no row sets).
TEST(ChainApply, AVoiceWhoseBlockDiffersTakesTheSettersItself) {
    const auto c = makeChain();
    const Patch p = initPatch();
    c->setPatch(p);
    // Changes the module behind the patch's back. The patch has no field for this knob, so the
    // difference can survive only if the voice is not overwritten by a copy of voice 0.
    c->voices[5].oscA[0].setParam(OscA::Param::mute, 1);
    c->voices[9].slaveB[1].setParam(OscSlvB::Param::mute, 1);
    // Read before the second application, so that the end of the test can show that these voices
    // took the new knobs as well as keeping their mute.
    const int32 coarseBefore = c->voices[5].oscA[0].word(OscA::Param::coarse);
    const int32 detuneBefore = c->voices[9].slaveB[1].word(OscSlvB::Param::detune);
    Patch q = p;
    q.osc[0].coarse = 70;
    q.slv[1].detune = 70;
    c->setPatch(q);
    // The expectation is voice 0 after the application with the mute added. Built this way it
    // needs no knowledge of the other settings of the block.
    OscA mutedOsc = c->voices[0].oscA[0];
    mutedOsc.setParam(OscA::Param::mute, 1);
    OscSlvB mutedSlave = c->voices[0].slaveB[1];
    mutedSlave.setParam(OscSlvB::Param::mute, 1);
    for (int v = 0; v < Chain::kVoices; ++v) {
        const Voice& x = c->voices[v];
        // sameSettings and not sameBytes, as the matter here is the settings and not any running
        // state. Only voice 5 may differ in oscA and only voice 9 in slaveB.
        EXPECT_TRUE(x.oscA[0].sameSettings(v == 5 ? mutedOsc : c->voices[0].oscA[0])) << v;
        EXPECT_TRUE(x.slaveB[1].sameSettings(v == 9 ? mutedSlave : c->voices[0].slaveB[1])) << v;
        // Voice 5 differs in oscA alone, and its oscB must still match voice 0 like the rest.
        EXPECT_TRUE(x.oscB[0].sameSettings(c->voices[0].oscB[0])) << v;
    }
    // The moved knobs reached the voices.
    EXPECT_NE(c->voices[5].oscA[0].word(OscA::Param::coarse), coarseBefore);
    EXPECT_NE(c->voices[9].slaveB[1].word(OscSlvB::Param::detune), detuneBefore);
}

TEST(ChainApply, GroupsRunEverySetterOfTheirRow) {
    // An unread field of a group re-applies the group; a gain stage term beyond the
    // count re-loads the stage.
    using Exp = Expander::Param;
    // A single term gives the stage a count of 1, which is what puts terms[3] beyond the count
    // further down.
    Patch p = edited(initPatch(), {{"vg.gain", "amp:70"}});
    const auto c = makeChain();
    c->setPatch(p);
    c->gateIn.setWord(Exp::attack, kMarker);
    c->gateIn.setWord(Exp::gateHold, kMarker);
    c->vgGain.setWord(0, kMarker);
    c->voices[12].portA.coef = kMarker;
    // The link switch is read at run time and reaches no word of the gate. It lies in the gate's
    // group, however, and a difference there runs all the setters of the group, which removes both
    // markers.
    p.gateInLink = 1;
    // This term is not in use, so the sound of the stage does not change. The stage is compared
    // with all its terms, and the difference loads it again.
    p.vgGain.terms[3].value = 5;
    c->setPatch(p);
    EXPECT_TRUE(holdsKnobWord(c->gateIn, Exp::attack));
    EXPECT_TRUE(holdsKnobWord(c->gateIn, Exp::gateHold));
    // Compares the live word of the term with the word of its knob, the same question that
    // holdsKnobWord asks of other modules.
    EXPECT_EQ(c->vgGain.terms[0].termWord, c->vgGain.word(0));
    EXPECT_EQ(c->voices[12].portA.coef, kMarker) << "port.time did not change";
}

// ---------------------------------------------------------------------------
// Morph words
// ---------------------------------------------------------------------------

// One morph-able word of a voice: whether it holds w, and its knob word.
struct Watched {
    // The name is what the test looks up in a case's list of receivers, so it must be spelt the
    // same in both places.
    const char* name;
    std::function<bool(const Voice&, int32)> holds;
    std::function<int32(const Voice&)> knob;
};

// Ties an accessor and a parameter into one Watched. Both lambdas keep copies of get and p, since
// the Watched outlives this call. get must return a reference, or each question would copy a whole
// module first.
template <typename Get, typename P> Watched watch(const char* name, Get get, P p) {
    return {name, [get, p](const Voice& v, int32 w) { return holdsWord(get(v), p, w); },
            [get, p](const Voice& v) { return get(v).word(p); }};
}

// Makes 18 entries for each of the two oscillators and 3 for each of the first three slaves, 45 in
// all. Entries that no case lists as a receiver, such as those of the formant oscillator, are
// there on purpose: they show a morph word that goes too far.
std::vector<Watched> watchedWords() {
    std::vector<Watched> w;
    for (int n = 0; n < 2; ++n) {
        // n is captured by value because the lambda is called long after the loop variable is
        // gone.
        const auto oscA = [n](const Voice& v) -> const OscA& { return v.oscA[n]; };
        const auto oscB = [n](const Voice& v) -> const OscB& { return v.oscB[n]; };
        const auto master = [n](const Voice& v) -> const MasterOsc& { return v.masterOsc[n]; };
        const auto spectral = [n](const Voice& v) -> const SpectralOsc& {
            return v.spectralOsc[n];
        };
        const auto formant = [n](const Voice& v) -> const FormantOsc& { return v.formantOsc[n]; };
        const bool o1 = n == 0;
        w.push_back(watch(o1 ? "oscA0.pma1" : "oscA1.pma1", oscA, OscA::Param::pma1));
        w.push_back(watch(o1 ? "oscB0.pma1" : "oscB1.pma1", oscB, OscB::Param::pma1));
        w.push_back(watch(o1 ? "master0.pma1" : "master1.pma1", master, MasterOsc::Param::pma1));
        w.push_back(
            watch(o1 ? "spectral0.pma1" : "spectral1.pma1", spectral, SpectralOsc::Param::pma1));
        w.push_back(
            watch(o1 ? "formant0.pma1" : "formant1.pma1", formant, FormantOsc::Param::pma1));
        w.push_back(watch(o1 ? "oscA0.pma2" : "oscA1.pma2", oscA, OscA::Param::pma2));
        w.push_back(watch(o1 ? "oscB0.pma2" : "oscB1.pma2", oscB, OscB::Param::pma2));
        w.push_back(watch(o1 ? "master0.pma2" : "master1.pma2", master, MasterOsc::Param::pma2));
        w.push_back(
            watch(o1 ? "spectral0.pma2" : "spectral1.pma2", spectral, SpectralOsc::Param::pma2));
        w.push_back(
            watch(o1 ? "formant0.pma2" : "formant1.pma2", formant, FormantOsc::Param::pma2));
        w.push_back(watch(o1 ? "oscA0.pwma" : "oscA1.pwma", oscA, OscA::Param::pwma));
        w.push_back(watch(o1 ? "oscB0.pwma" : "oscB1.pwma", oscB, OscB::Param::pwma));
        w.push_back(watch(o1 ? "oscA0.pw" : "oscA1.pw", oscA, OscA::Param::pw));
        w.push_back(watch(o1 ? "oscA0.kbt" : "oscA1.kbt", oscA, OscA::Param::kbt));
        w.push_back(watch(o1 ? "oscB0.kbt" : "oscB1.kbt", oscB, OscB::Param::kbt));
        w.push_back(watch(o1 ? "master0.kbt" : "master1.kbt", master, MasterOsc::Param::kbt));
        w.push_back(
            watch(o1 ? "spectral0.kbt" : "spectral1.kbt", spectral, SpectralOsc::Param::kbt));
        w.push_back(watch(o1 ? "formant0.kbt" : "formant1.kbt", formant, FormantOsc::Param::kbt));
    }
    for (int n = 0; n < 3; ++n) {
        static const char* pw[] = {"slaveB0.pw", "slaveB1.pw", "slaveB2.pw"};
        static const char* pwma[] = {"slaveB0.pwma", "slaveB1.pwma", "slaveB2.pwma"};
        static const char* fma[] = {"slaveC0.fma", "slaveC1.fma", "slaveC2.fma"};
        const auto slaveB = [n](const Voice& v) -> const OscSlvB& { return v.slaveB[n]; };
        const auto slaveC = [n](const Voice& v) -> const OscSlvC& { return v.slaveC[n]; };
        w.push_back(watch(pw[n], slaveB, OscSlvB::Param::pw));
        w.push_back(watch(pwma[n], slaveB, OscSlvB::Param::pwma));
        w.push_back(watch(fma[n], slaveC, OscSlvC::Param::fma));
    }
    return w;
}

TEST(ChainApply, MorphWordsReachExactlyTheirModules) {
    struct Case {
        const char* field;
        std::vector<std::string> receivers;
    };
    // An empty list is a case too: a morph word on slv1's fma amount or on osc1.coarse must leave
    // all the watched words at their knobs. The kbt fields reach two of the five oscillator types,
    // and the formant oscillator stays out of each list.
    const std::vector<Case> cases = {
        {"route.osc1.pitch1.amount",
         {"oscA0.pma1", "oscB0.pma1", "master0.pma1", "spectral0.pma1"}},
        {"route.osc2.pitch1.amount",
         {"oscA1.pma1", "oscB1.pma1", "master1.pma1", "spectral1.pma1"}},
        {"route.osc1.pitch2.amount",
         {"oscA0.pma2", "oscB0.pma2", "master0.pma2", "spectral0.pma2"}},
        {"route.osc2.pitch2.amount",
         {"oscA1.pma2", "oscB1.pma2", "master1.pma2", "spectral1.pma2"}},
        {"route.osc1.pwm.amount", {"oscA0.pwma", "oscB0.pwma"}},
        {"route.osc2.pwm.amount", {"oscA1.pwma", "oscB1.pwma"}},
        {"osc1.pw", {"oscA0.pw"}},
        {"osc2.pw", {"oscA1.pw"}},
        {"osc1.kbt", {"oscA0.kbt", "oscB0.kbt"}},
        {"osc2.kbt", {"oscA1.kbt", "oscB1.kbt"}},
        {"slv1.pw", {"slaveB0.pw"}},
        {"slv2.pw", {"slaveB1.pw"}},
        {"slv3.pw", {"slaveB2.pw"}},
        {"route.slv1.pwm.amount", {"slaveB0.pwma"}},
        {"route.slv2.pwm.amount", {"slaveB1.pwma"}},
        {"route.slv3.pwm.amount", {"slaveB2.pwma"}},
        {"route.slv1.fma.amount", {}},
        {"osc1.timbre", {}},
        {"osc1.coarse", {}},
    };
    // Has to differ from the knob words of the watched parameters. If it equalled one of them, a
    // morph word in the wrong place could not be told from the right state.
    constexpr int32 kW = 0x12F0F1;
    const std::vector<Watched> watched = watchedWords();
    const auto c = makeChain();
    for (const Case& k : cases) {
        Patch p = initPatch();
        p.morphWords[2] = morph(k.field, kW);
        // Force rewrites the words left by the case before, which is why one chain can serve all
        // the cases.
        c->applyParams(p, true);
        for (int vi : {0, 13, 31}) {
            const Voice& v = c->voices[vi];
            for (const Watched& w : watched) {
                // The list holds std::string and the name is a C string, so the comparison is of
                // the text and not of pointers.
                const bool receives =
                    std::find(k.receivers.begin(), k.receivers.end(), w.name) != k.receivers.end();
                // Each watched word is checked in both directions: a receiver must hold the morph
                // word, and the others must hold the word of their own knob. That is 45 checks on
                // each of three voices for one field.
                EXPECT_TRUE(w.holds(v, receives ? kW : w.knob(v)))
                    << k.field << " -> " << w.name << ", voice " << vi;
            }
        }
    }
}

TEST(ChainApply, TheLastOfTwoMorphWordsOnOneFieldWins) {
    Patch p = initPatch();
    // The slots are applied in order and the one in slot 6 overwrites the one in slot 1. The mixer
    // levels go the other way, where the first matching slot counts, as
    // MorphWordsReplaceTheThreeInputMixerLevels shows.
    p.morphWords[1] = morph("osc2.pw", 0x40000);
    p.morphWords[6] = morph("osc2.pw", 0x50000);
    const auto c = makeChain();
    c->applyParams(p, true);
    for (const Voice& v : c->voices) EXPECT_TRUE(holdsWord(v.oscA[1], OscA::Param::pw, 0x50000));
}

TEST(ChainApply, TheCylonMorphWordReachesOsc1PwmOfEveryVoice) {
    Patch p = initPatch();
    // The index is written as a number because a morph word stores the position and not the name
    // of its field. If a field is inserted ahead of this one, the position moves, and this line
    // reports it before the checks below fail for a reason harder to see.
    ASSERT_EQ(patchValueIndex("route.osc1.pwm.amount"), 476);
    p.morphWords[0] = {476, 1228800};
    const auto c = makeChain();
    c->applyParams(p, true);
    for (const Voice& v : c->voices) {
        EXPECT_TRUE(holdsWord(v.oscA[0], OscA::Param::pwma, 1228800));
        EXPECT_TRUE(holdsWord(v.oscB[0], OscB::Param::pwma, 1228800));
        // The live word is now 1228800 while the stored knob still gives 0, so removing the morph
        // word can bring the knob's word back.
        EXPECT_EQ(v.oscA[0].word(OscA::Param::pwma), 0) << "the knob stays at the patch value";
    }
}

TEST(ChainApply, MorphTablesNameTheirFields) {
    // Spot checks at the edges of the groups: the pitch amounts fill the first four entries, the
    // oscillator fields end at entry 9, and the slaves start at entry 10. An entry inserted or
    // swapped moves one of these.
    const std::array<int32, 16>& osc = morphValueIndexTable();
    EXPECT_EQ(osc[0], patchValueIndex("route.osc1.pitch1.amount"));
    EXPECT_EQ(osc[3], patchValueIndex("route.osc2.pitch2.amount"));
    EXPECT_EQ(osc[4], 476);
    EXPECT_EQ(osc[9], patchValueIndex("osc2.kbt"));
    EXPECT_EQ(osc[10], patchValueIndex("slv1.pw"));
    EXPECT_EQ(osc[15], patchValueIndex("route.slv3.pwm.amount"));
    // Follows the numbering of the carrier sources, so that entry 11 is slv4.level and entry 14 is
    // sub.levelB, as in the list of CarrierSourcesGiveTheirLevels below.
    const std::array<int32, 15>& mixer = mixerMorphIndexTable();
    EXPECT_EQ(mixer[0], patchValueIndex("osc1.level"));
    EXPECT_EQ(mixer[11], patchValueIndex("slv4.level"));
    EXPECT_EQ(mixer[14], patchValueIndex("sub.levelB"));
    // A name that was not found would leave a negative index, so these two loops cover the entries
    // that the spot checks pass over.
    for (int32 i : osc) EXPECT_GE(i, 0);
    for (int32 i : mixer) EXPECT_GE(i, 0);
}

// ---------------------------------------------------------------------------
// The carrier mixers
// ---------------------------------------------------------------------------

TEST(ChainApply, CarrierSourcesGiveTheirLevels) {
    // The position in this list is the source number that the selectors use.
    static const char* const levels[15] = {"osc1.level", "osc2.level",  "slv1.level",  "slv2.level",
                                           "slv3.level", "noise.level", "sb.level",    "drum.level",
                                           "nkey.level", "vdiv.aLevel", "vdiv.bLevel", "slv4.level",
                                           "spk.level",  "sub.levelA",  "sub.levelB"};
    Patch p;
    // Gives each source a level of its own, from 10 for source 0 to 10 + 7 * 14 = 108 for source
    // 14. All stay below 127, so none is clamped and a wrong source shows as a wrong level.
    for (int s = 0; s < 15; ++s)
        ASSERT_TRUE(setPatchField(p, levels[s], std::to_string(10 + 7 * s)));
    const auto c = makeChain();
    // Takes both ends of the range and the numbers just outside it. Source 12 must give 10 + 84 =
    // 94, while -1, 15 and 99 select nothing and must give level 0.
    for (int s : {-1, 0, 1, 5, 12, 13, 14, 15, 99}) {
        p.cmixSrc[0] = s;
        // The first input of one mixer and the last input of the other are driven with the same
        // source, so both ends of the rows are seen.
        p.cmix8Src[7] = s;
        c->setPatch(p);
        const int level = s >= 0 && s < 15 ? 10 + 7 * s : 0;
        EXPECT_EQ(c->cmixMixer.word(Mixer3::Param::level1),
                  knobWord<Mixer3>(Mixer3::Param::level1, level))
            << "source " << s;
        EXPECT_EQ(c->cmix8.word(Mixer8::Param::level8),
                  knobWord<Mixer8>(Mixer8::Param::level8, level))
            << "source " << s;
    }
}

TEST(ChainApply, MorphWordsReplaceTheThreeInputMixerLevels) {
    using Mix = Mixer3::Param;
    Patch p = edited(Patch{}, {{"cmix.type", "1"}, {"cmix.src2", "1"}, {"cmix8.src2", "1"}});
    // A slot with a negative index names no field and must not be taken for a match.
    p.morphWords[0] = {-1, 0x33333};
    p.morphWords[2] = morph("osc2.level", 0x44444);
    p.morphWords[5] = morph("osc2.level", 0x55555); // the first match counts
    int w = 0;
    // Input 1 carries source 1, whose level field is osc2.level. The slots are searched from the
    // front, so slot 2 is found and slot 5 is not reached.
    EXPECT_TRUE(archiveMixerMorphWord(p, 1, w));
    EXPECT_EQ(w, 0x44444);
    EXPECT_FALSE(archiveMixerMorphWord(p, 0, w)) << "osc1.level has no morph word";
    EXPECT_FALSE(archiveMixerMorphWord(p, 2, w)) << "cmix.src3 99 selects no source";
    // The mixer has inputs 0 to 2, and an index past them must be turned down like an input
    // without a source.
    EXPECT_FALSE(archiveMixerMorphWord(p, 3, w));

    const auto c = makeChain();
    c->applyParams(p, true);
    EXPECT_TRUE(holdsWord(c->cmixMixer, Mix::level2, 0x44444));
    // Every application writes it again, whatever the level knob.
    p.osc[1].level = 3;
    c->setPatch(p);
    EXPECT_TRUE(holdsWord(c->cmixMixer, Mix::level2, 0x44444));
    // The knob has moved to 3 and the stored word shows it, although the module goes on computing
    // with the morph word.
    EXPECT_EQ(c->cmixMixer.word(Mix::level2), knobWord<Mixer3>(Mix::level2, 3));

    // With the eight-input mixer the morph word reaches neither mixer.
    p.cmixType = 2;
    c->applyParams(p, true);
    EXPECT_TRUE(holdsKnobWord(c->cmixMixer, Mix::level2));
    EXPECT_TRUE(holdsKnobWord(c->cmix8, Mixer8::Param::level2));
}

// ---------------------------------------------------------------------------
// Voice count, slave LFO kinds, force-only settings, the ladder kick
// ---------------------------------------------------------------------------

TEST(ChainApply, VoiceCountFollowsTheSynthesisMode) {
    struct Case {
        int32 synthesis;
        int32 voices;
        int expected;
    };
    // Synthesis mode 1 allows 32 voices, and modes 0 and 2 allow 16. A count of 40 is cut to the
    // limit, and 0 and -7 are raised to 1. Counts equal to the limit must pass unchanged.
    const Case cases[] = {{0, 0, 1},   {1, -7, 1}, {0, 40, 16}, {1, 40, 32},
                          {2, 40, 16}, {1, 5, 5},  {0, 16, 16}, {1, 32, 32}};
    // The same chain runs through all the cases, so each count is reached from the one before and
    // not from a fresh start.
    const auto c = makeChain();
    for (const Case& k : cases) {
        Patch p;
        p.archSynthesis = k.synthesis;
        p.midiVoices = k.voices;
        c->setPatch(p);
        EXPECT_EQ(c->activeVoices, k.expected) << k.synthesis << " " << k.voices;
        // The allocator keeps its own count. If it stayed higher than the Chain's, notes could be
        // given to voices that are not active.
        EXPECT_EQ(c->polyAllocator.numVoices(), k.expected);
    }
    // Changing only the mode re-runs the count with the new limit.
    Patch p;
    p.archSynthesis = 1;
    p.midiVoices = 40;
    c->setPatch(p);
    EXPECT_EQ(c->activeVoices, 32);
    // midiVoices stays at 40 and only the limit moves. Comparing the count field alone would see
    // no change and would leave 32 voices active.
    p.archSynthesis = 0;
    c->setPatch(p);
    EXPECT_EQ(c->activeVoices, 16);
}

TEST(ChainApply, AChangedSlaveKindRestartsTheSlaveLfosButNotUnderForce) {
    const auto c = makeChain();
    Patch p;
    // One kind in the voice LFOs and one in the output LFOs, each on a single index, so that a
    // mixed-up index shows: the first voice LFO must stay at kind 0.
    p.lfo[1].slaveKind = 2;
    p.olfo[0].slaveKind = 3;
    c->setPatch(p);
    for (const Voice& v : c->voices) {
        EXPECT_EQ(v.lfoSlave[0].kind, 0);
        EXPECT_EQ(v.lfoSlave[1].kind, 2);
    }
    for (const Block& b : c->blocks) EXPECT_EQ(b.olfoSlave[0].kind, 3);

    p.lfo[0].slaveKind = 1;
    // The new kind is stored with the patch but does not reach the LFO. A caller who forces an
    // application and wants new kinds has to call setLfoKinds as well, or use reset, which does
    // both.
    c->applyParams(p, true);
    EXPECT_EQ(c->patch.lfo[0].slaveKind, 1);
    EXPECT_EQ(c->voices[0].lfoSlave[0].kind, 0) << "reset sets the kinds before it forces";
    c->reset(1);
    EXPECT_EQ(c->voices[0].lfoSlave[0].kind, 1);
}

// A setting that only a forced application makes: its knob, set by hand to another
// value, survives an application that changes its row, and a forced one restores it.
struct ForceOnly {
    // rowField names a field whose row holds the setting. Changing it makes an incremental
    // application run that row without touching the setting itself. forced is the knob value that
    // a forced application writes.
    const char* what;
    const char* rowField;
    std::function<int32(const Chain&)> word;
    std::function<void(Chain&, int)> set;
    std::function<int32(int)> law;
    int forced;
};

// M is deduced from the function pointer's return type, which is why the callers put a plus sign
// before their lambdas: it turns a lambda without captures into a plain function pointer. A lambda
// object would not match the parameter.
template <typename M, typename P>
ForceOnly forceOnly(const char* what, const char* rowField, M& (*get)(Chain&), P p, int forced) {
    // One accessor serves both for reading and for setting, so the reading side casts const away.
    // It only calls word() through the result and writes nothing.
    return {what,
            rowField,
            [get, p](const Chain& c) { return get(const_cast<Chain&>(c)).word(p); },
            [get, p](Chain& c, int v) { get(c).setParam(p, v); },
            [p](int v) { return knobWord<M>(p, v); },
            forced};
}

TEST(ChainApply, ForceOnlySettings) {
    using Mix = Mixer3::Param;
    using FD = FilterD::Param;
    using FF = FilterF::Param;
    const std::vector<ForceOnly> cases = {
        forceOnly(
            "modXfade mod", "mod.xfade", +[](Chain& c) -> XFade& { return c.modXfade; },
            XFade::Param::mod, 0),
        forceOnly(
            "vfD kbt", "vf.freqD", +[](Chain& c) -> FilterD& { return c.vfD; }, FD::kbt, 0),
        forceOnly(
            "vfD freqMa", "vf.resD", +[](Chain& c) -> FilterD& { return c.vfD; }, FD::freqMa, 0),
        forceOnly(
            "dryMixer level3", "dry.levelDry", +[](Chain& c) -> Mixer3& { return c.dryMixer; },
            Mix::level3, 0),
        forceOnly(
            "polyMixer level3", "voice.polyLevelL",
            +[](Chain& c) -> Mixer3& { return c.polyMixer; }, Mix::level3, 0),
        forceOnly(
            "cchMixer level3", "cch.levelL", +[](Chain& c) -> Mixer3& { return c.cchMixer; },
            Mix::level3, 0),
        forceOnly(
            "nkeyGate scActive", "nkey.attack",
            +[](Chain& c) -> Expander& { return c.voices[31].nkeyGate; }, Expander::Param::scActive,
            1),
        forceOnly(
            "bankD freqMa", "fbank.dFreq", +[](Chain& c) -> FilterD& { return c.voices[8].bankD; },
            FD::freqMa, 0),
        forceOnly(
            "vfF freqMa1", "vf.slopeF", +[](Chain& c) -> FilterF& { return c.vfF; }, FF::freqMa1,
            0),
        forceOnly(
            "vfF freqMa2", "vf.slopeF", +[](Chain& c) -> FilterF& { return c.vfF; }, FF::freqMa2,
            0),
    };
    for (const ForceOnly& k : cases) {
        const auto c = makeChain();
        // The constructor has already applied its patch by force, so the setting must be in place
        // before anything else happens.
        EXPECT_EQ(k.word(*c), k.law(k.forced)) << k.what;
        // Any value other than the forced one will do, as long as its word differs: forced 0 is
        // tried with 1, and forced 1 with 0.
        const int other = k.forced == 0 ? 1 : 0;
        // Goes through setParam and so moves the stored knob, unlike the markers of the earlier
        // tests, which replace only the live word. word() therefore reports it.
        k.set(*c, other);
        Patch p = c->patch;
        ASSERT_TRUE(setPatchField(p, k.rowField, "1"));
        c->setPatch(p);
        EXPECT_EQ(k.word(*c), k.law(other)) << k.what << ": not touched without force";
        c->applyParams(p, true);
        EXPECT_EQ(k.word(*c), k.law(k.forced)) << k.what << ": set by force";
    }
}

// The ladders' resonance 127 kicks their feedback memory only on a forced application.
TEST(ChainApply, OnlyAForcedApplicationKicksTheLadders) {
    // Takes the filter by value, so listening to it does not use up the state of the Chain's own.
    // All the inputs are zero, which means that any output must come from what is already in the
    // feedback memory.
    const auto ringing = [](FilterF f) {
        int64 energy = 0;
        for (int i = 0; i < 64; ++i) energy += std::abs(f.processSample(0, 0, 0, 0));
        return energy > 0;
    };
    const Patch p = edited(Patch{}, {{"cf.res", "127"}, {"vf.resF", "127"}});
    const auto c = makeChain();
    // The resonance does change to 127 here, so its setter runs. Even so the memory must stay
    // empty: a patch change during play must not put a burst of its own into the sound.
    c->setPatch(p);
    EXPECT_FALSE(ringing(c->voices[0].cfF));
    EXPECT_FALSE(ringing(c->vfF));
    c->applyParams(p, true);
    EXPECT_TRUE(ringing(c->voices[0].cfF));
    EXPECT_TRUE(ringing(c->vfF));
}

// ---------------------------------------------------------------------------
// resetArchive and resetMore
// ---------------------------------------------------------------------------

TEST(ChainApply, ResettingTheLaterGroupsClearsStateAndKeepsSettings) {
    // Each module whose state is cleared below is given settings away from the defaults. A reset
    // that fell back to default settings would then not match the copies.
    const Patch p = edited(initPatch(), {{"vf.freqF", "90"},
                                         {"vpt.filterRes", "50"},
                                         {"dryf.freq", "30"},
                                         {"vf.freqA", "20"},
                                         {"vsh2.gain", "100"},
                                         {"oeq.gain", "10"},
                                         {"nshelf.gain", "120"},
                                         {"vsm.time", "30"},
                                         {"vca.smooth", "20"},
                                         {"vpt.efAttack", "5"},
                                         {"vpt.portTime", "20"}});
    const auto c = makeChain();
    c->setPatch(p);
    // Settled copies: settings applied, running state as after a reset.
    const FilterF vfF = c->vfF;
    const FilterC vptFilter = c->vptFilter;
    const EnvFollower vptFollower = c->vptFollower;
    const FilterE dryf = c->dryf[4];
    const FilterA vfA = c->vfA;
    const EqShelving vsh = c->vsh[1];
    const EqMid oeq = c->blocks[2].oeq;
    const Smooth vsm = c->vsmSmooth;
    const EqShelving nshelf = c->voices[6].nshelf;
    const Smooth vcaSmooth = c->voices[6].vcaSmooth;

    for (int i = 0; i < 32; ++i) {
        // The two levels are unequal on purpose. Their mean is 0x40000 and not zero, so smoothers
        // and followers, which would average out an even square wave, move away from rest as well.
        const int32 x = (i & 1) ? 0x300000 : -0x280000;
        c->vfF.processSample(x, 0, 0, 0);
        c->vptFilter.processSample(x);
        c->vptFollower.processSample(x);
        c->vptPort.tick(x, 1);
        c->dryf[4].processSample(x, 0, 0, 0, 0);
        c->vfA.processSample(x);
        c->vsh[1].processSample(x);
        c->blocks[2].oeq.processSample(x);
        c->vsmSmooth.tick(x);
        c->voices[6].nshelf.processSample(x);
        c->voices[6].vcaSmooth.tick(x);
    }
    // The single words that carry a value from one pass to the next are set by hand, since running
    // the modules one at a time does not fill them.
    c->vptWord = c->vsmWord = 9;
    c->carrierOut[15] = 9;
    Voice& v = c->voices[6];
    v.subPrev = v.subA = v.subPrevA = v.subB = v.subNextA = v.subNextB = 9;
    // Makes sure that the loop really disturbed the state. If the filters were still at rest, the
    // comparisons after the reset would prove nothing.
    ASSERT_FALSE(sameBytes(c->vfF, vfF));
    ASSERT_FALSE(sameBytes(c->blocks[2].oeq, oeq));

    // The results are checked after both calls, so the test does not say which of the two clears
    // which module.
    c->resetArchive();
    c->resetMore();
    EXPECT_TRUE(sameBytes(c->vfF, vfF));
    EXPECT_TRUE(sameBytes(c->vptFilter, vptFilter));
    EXPECT_TRUE(sameBytes(c->vptFollower, vptFollower));
    EXPECT_TRUE(sameBytes(c->dryf[4], dryf));
    EXPECT_TRUE(sameBytes(c->vfA, vfA));
    EXPECT_TRUE(sameBytes(c->vsh[1], vsh));
    EXPECT_TRUE(sameBytes(c->blocks[2].oeq, oeq));
    EXPECT_TRUE(sameBytes(c->vsmSmooth, vsm));
    EXPECT_TRUE(sameBytes(c->voices[6].nshelf, nshelf));
    EXPECT_TRUE(sameBytes(c->voices[6].vcaSmooth, vcaSmooth));
    // This one is tested by what it does and not by its bytes. With a target of 0, a glide that
    // starts from rest gives 0 at once, while one that still remembered the samples above would be
    // on its way down.
    EXPECT_EQ(c->vptPort.tick(0, 1), 0) << "the glide restarts from rest";
    EXPECT_EQ(c->vptWord, 0);
    EXPECT_EQ(c->vsmWord, 0);
    EXPECT_EQ(c->carrierOut[15], 0);
    // The OR of the six words is 0 only if each of them is 0, which puts them all into one check.
    EXPECT_EQ(v.subPrev | v.subA | v.subPrevA | v.subB | v.subNextA | v.subNextB, 0);
    // The resets clear running state and must leave the stored patch alone, as the next setPatch
    // compares against it.
    EXPECT_EQ(c->patch, p);
}

} // namespace
} // namespace zarn
