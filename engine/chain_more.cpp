// The more group of patch fields: the noise shelf, the sub-oscillator offsets, the
// vocal shelves, the carrier chorus, the output switch and equaliser, the VCA
// smoothing and the vsm follower.
#include "dsp/dynamics.h"
#include "engine/chain.h"
#include "engine/chain_rows.h"

namespace zarn {
namespace {

using rows::Args;
using rows::onBlocks;
using rows::onChain;
using rows::onVoices;
using Voice = Chain::Voice;
using Block = Chain::OutBlocks;
using Shelf = EqShelving::Param;
using Mid = EqMid::Param;
using Mix = Mixer3::Param;

// Expands to four comma-separated rows with no trailing comma, so it can stand as elements of the
// array below. The argument must be a bare digit, since it is both pasted into the field names and
// used in arithmetic: VSH_ROWS(2) reads vsh2.freq and writes vsh[1]. The index travels in Args
// because the setters are plain function pointers, so their lambdas cannot capture it.
#define VSH_ROWS(n)                                                                                \
    onChain(                                                                                       \
        {"vsh" #n ".freq"},                                                                        \
        [](Chain& c, const Args& a) { c.vsh[a.index].setParam(Shelf::freq, a[0]); }, n - 1),       \
        onChain(                                                                                   \
            {"vsh" #n ".gain"},                                                                    \
            [](Chain& c, const Args& a) { c.vsh[a.index].setParam(Shelf::gain, a[0]); }, n - 1),   \
        onChain(                                                                                   \
            {"vsh" #n ".mode"},                                                                    \
            [](Chain& c, const Args& a) { c.vsh[a.index].setParam(Shelf::shelving, a[0]); },       \
            n - 1),                                                                                \
        onChain(                                                                                   \
            {"vsh" #n ".inLevel"},                                                                 \
            [](Chain& c, const Args& a) { c.vsh[a.index].setParam(Shelf::inputLvl, a[0]); },       \
            n - 1)

const auto& moreRows() {
    // Built on the first call, when the field names are resolved to offsets; later calls return
    // the same table. Each sub-oscillator pair shares one row because setParams takes both values,
    // so a change to either field sends both again.
    static const rows::Table t(std::array{
        rows::chainParam<&Chain::vfA, FilterA::Param::frequency>("vf.freqA"),
        onChain({"sub.offsetA", "sub.unipolarA"},
                [](Chain& c, const Args& a) { c.subOffset[0].setParams(a[0], a[1]); }),
        onChain({"sub.offsetB", "sub.unipolarB"},
                [](Chain& c, const Args& a) { c.subOffset[1].setParams(a[0], a[1]); }),
        onChain({"vca.shift"}, [](Chain& c, const Args& a) { c.vcaShift = a[0] != 0; }),
        VSH_ROWS(1),
        VSH_ROWS(2),
    });
    return t;
}

#undef VSH_ROWS

// One loop over the voices.
const auto& chorusRows() {
    using Cho = StereoChorus::Param;
    // Only voice rows may stand here: applyPerVoice calls row.voice without testing it, so a chain
    // or block row would call a null pointer.
    static const rows::Table t(std::array{
        rows::voiceParam<&Voice::cch, Cho::detune>("cch.detune"),
        rows::voiceParam<&Voice::cch, Cho::amount>("cch.amount"),
    });
    return t;
}

const auto& outputRows() {
    // Chain, block and voice rows can mix here because applyRows tests which setter a row holds.
    // The level3 row names no field, so it never counts as changed and runs only on a forced
    // application.
    static const rows::Table t(std::array{
        rows::chainParam<&Chain::cchMixer, Mix::level1>("cch.levelL"),
        rows::chainParam<&Chain::cchMixer, Mix::level2>("cch.levelR"),
        rows::forceOnChain([](Chain& c, const Args&) { c.cchMixer.setParam(Mix::level3, 0); }),
        onBlocks({"osw.level"}, [](Block& b, const Args& a) { b.osw.setLevel(a[0]); }),
        onChain({"ogc.shift"}, [](Chain& c, const Args& a) { c.ogcShift = a[0] != 0; }),
        onChain({"vsm.amp"}, [](Chain& c, const Args& a) { c.vsmAmp = Amplifier::gainWord(a[0]); }),
        onChain({"vsm.time"}, [](Chain& c, const Args& a) { c.vsmSmooth.setTime(a[0]); }),
        rows::chainParam<&Chain::dryXfade, XFade::Param::mod>("route.dry.xfadeMod.amount"),
        onVoices({"vca.smooth"}, [](Voice& v, const Args& a) { v.vcaSmooth.setTime(a[0]); }),
    });
    return t;
}

// One loop over the voices.
const auto& noiseShelfRows() {
    static const rows::Table t(std::array{
        rows::voiceParam<&Voice::nshelf, Shelf::freq>("nshelf.freq"),
        rows::voiceParam<&Voice::nshelf, Shelf::gain>("nshelf.gain"),
        rows::voiceParam<&Voice::nshelf, Shelf::shelving>("nshelf.mode"),
        rows::voiceParam<&Voice::nshelf, Shelf::inputLvl>("nshelf.inLevel"),
    });
    return t;
}

// One loop over the blocks.
const auto& outputEqRows() {
    // Block rows only, as applyPerBlock calls row.block untested.
    static const rows::Table t(std::array{
        rows::blockParam<&Block::oeq, Mid::midFreq>("oeq.freq"),
        rows::blockParam<&Block::oeq, Mid::gain>("oeq.gain"),
        rows::blockParam<&Block::oeq, Mid::bandwidth>("oeq.bw"),
        rows::blockParam<&Block::oeq, Mid::inputLvl>("oeq.inLevel"),
    });
    return t;
}

} // namespace

// Without force, each table compares p with the chain's own patch member, so that copy must still
// hold the previously applied values here; were it updated first, no row would look changed.
void Chain::applyMoreParams(const Patch& p, bool force) {
    rows::applyRows(*this, p, force, moreRows());
    rows::applyPerVoice(*this, p, force, chorusRows());
    rows::applyRows(*this, p, force, outputRows());
    rows::applyPerVoice(*this, p, force, noiseShelfRows());
    rows::applyPerBlock(*this, p, force, outputEqRows());
}

// Clears running state in the chain, blocks and voices. The values that the rows store directly,
// vcaShift, ogcShift and vsmAmp, are left alone: an incremental application compares patch fields,
// not these members, so it would not restore them while their fields stayed the same.
void Chain::resetMore() {
    for (int32& w : carrierOut) w = 0;
    vfA.reset();
    for (EqShelving& s : vsh) s.reset();
    for (OutBlocks& b : blocks) b.oeq.reset();
    vsmSmooth.reset();
    // Zeroed along with its smoother, so the two restart together.
    vsmWord = 0;
    for (Voice& v : voices) {
        v.nshelf.reset();
        v.subPrev = v.subA = v.subPrevA = v.subB = v.subNextA = v.subNextB = 0;
        v.vcaSmooth.reset();
    }
}

} // namespace zarn
