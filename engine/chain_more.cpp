// The more group of patch fields: the noise shelf, the sub-oscillator offsets, the
// vocal shelves, the carrier chorus, the output switch and equaliser, the VCA
// smoothing and the vsm follower.
#include "dsp/dynamics.h"
#include "engine/chain.h"
#include "engine/chain_rows.h"
#include "engine/chain_slots.h"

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
    static const rows::Table t(std::array{
        onChain({"vf.freqA"},
                [](Chain& c, const Args& a) { c.vfA.setParam(FilterA::Param::frequency, a[0]); }),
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
    static const rows::Table t(std::array{
        onVoices({"cch.detune"},
                 [](Voice& v, const Args& a) { v.cch.setParam(Cho::detune, a[0]); }),
        onVoices({"cch.amount"},
                 [](Voice& v, const Args& a) { v.cch.setParam(Cho::amount, a[0]); }),
    });
    return t;
}

const auto& outputRows() {
    static const rows::Table t(std::array{
        onChain({"cch.levelL"},
                [](Chain& c, const Args& a) { c.cchMixer.setParam(Mix::level1, a[0]); }),
        onChain({"cch.levelR"},
                [](Chain& c, const Args& a) { c.cchMixer.setParam(Mix::level2, a[0]); }),
        rows::forceOnChain([](Chain& c, const Args&) { c.cchMixer.setParam(Mix::level3, 0); }),
        onBlocks({"osw.level"}, [](Block& b, const Args& a) { b.osw.setLevel(a[0]); }),
        onChain({"ogc.shift"}, [](Chain& c, const Args& a) { c.ogcShift = a[0] != 0; }),
        onChain({"vsm.amp"}, [](Chain& c, const Args& a) { c.vsmAmp = Amplifier::gainWord(a[0]); }),
        onChain({"vsm.time"}, [](Chain& c, const Args& a) { c.vsmSmooth.setTime(a[0]); }),
        onChain({"route.dry.xfadeMod.amount"},
                [](Chain& c, const Args& a) { c.dryXfade.setParam(XFade::Param::mod, a[0]); }),
        onVoices({"vca.smooth"}, [](Voice& v, const Args& a) { v.vcaSmooth.setTime(a[0]); }),
    });
    return t;
}

// One loop over the voices.
const auto& noiseShelfRows() {
    static const rows::Table t(std::array{
        onVoices({"nshelf.freq"},
                 [](Voice& v, const Args& a) { v.nshelf.setParam(Shelf::freq, a[0]); }),
        onVoices({"nshelf.gain"},
                 [](Voice& v, const Args& a) { v.nshelf.setParam(Shelf::gain, a[0]); }),
        onVoices({"nshelf.mode"},
                 [](Voice& v, const Args& a) { v.nshelf.setParam(Shelf::shelving, a[0]); }),
        onVoices({"nshelf.inLevel"},
                 [](Voice& v, const Args& a) { v.nshelf.setParam(Shelf::inputLvl, a[0]); }),
    });
    return t;
}

// One loop over the blocks.
const auto& outputEqRows() {
    static const rows::Table t(std::array{
        onBlocks({"oeq.freq"}, [](Block& b, const Args& a) { b.oeq.setParam(Mid::midFreq, a[0]); }),
        onBlocks({"oeq.gain"}, [](Block& b, const Args& a) { b.oeq.setParam(Mid::gain, a[0]); }),
        onBlocks({"oeq.bw"}, [](Block& b, const Args& a) { b.oeq.setParam(Mid::bandwidth, a[0]); }),
        onBlocks({"oeq.inLevel"},
                 [](Block& b, const Args& a) { b.oeq.setParam(Mid::inputLvl, a[0]); }),
    });
    return t;
}

} // namespace

void Chain::applyMoreParams(const Patch& p, bool force) {
    rows::applyRows(*this, p, force, moreRows());
    rows::applyPerVoice(*this, p, force, chorusRows());
    rows::applyRows(*this, p, force, outputRows());
    rows::applyPerVoice(*this, p, force, noiseShelfRows());
    rows::applyPerBlock(*this, p, force, outputEqRows());
}

void Chain::resetMore() {
    for (int32& w : carrierOut) w = 0;
    vfA.reset();
    for (EqShelving& s : vsh) s.reset();
    for (OutBlocks& b : blocks) b.oeq.reset();
    vsmSmooth.reset();
    vsmWord = 0;
    for (Voice& v : voices) {
        v.nshelf.reset();
        v.subPrev = v.subA = v.subPrevA = v.subB = v.subNextA = v.subNextB = 0;
        v.vcaSmooth.reset();
    }
}

// ---- ramp slots of the more group ----

namespace {

constexpr const char* kMoreNames[] = {
    "nshelf.freq", "nshelf.gain",  "nshelf.inLevel", "oeq.inLevel", "vf.freqA",     "sub.offsetA",
    "sub.offsetB", "vca.smooth",   "vsh1.freq",      "vsh1.gain",   "vsh1.inLevel", "vsh2.freq",
    "vsh2.gain",   "vsh2.inLevel", "cch.detune",     "cch.amount",  "cch.levelL",   "cch.levelR",
    "osw.level",   "dry.xfadeMod", "vsm.amp",        "vsm.time"};
constexpr int kMoreSlots = static_cast<int>(std::size(kMoreNames));

constexpr EqShelving::Param kShelfParam[] = {EqShelving::Param::freq, EqShelving::Param::gain,
                                             EqShelving::Param::inputLvl};
// The selector values of the patch fields (patch/selectors.h).
using namespace sel;

template <slots::Op op, typename C> int moreSlot(C& c, int i, int w) {
    using slots::act;
    using slots::eachBlock;
    using slots::eachVoice;
    const Patch& p = c.patch;
    switch (i) {
    case 0:
    case 1:
    case 2: {
        const auto param = kShelfParam[i];
        return act<op>(
            p.noiseOn != 0 && p.nshelfOn != 0 ? 5 : 0,
            [&] { return c.voices[0].nshelf.word(param); },
            [&](auto x) { eachVoice(c, [&](auto& v) { v.nshelf.setWord(param, x); }); }, w);
    }
    case 3:
        return act<op>(
            p.oeqOn != 0 ? 4 : 0, [&] { return c.blocks[0].oeq.word(EqMid::Param::inputLvl); },
            [&](auto x) {
                eachBlock(c, [&](auto& b) { b.oeq.setWord(EqMid::Param::inputLvl, x); });
            },
            w);
    case 4:
        return act<op>(
            p.vfType == kVfA ? 4 : 0, [&] { return c.vfA.word(FilterA::Param::frequency); },
            [&](auto x) { c.vfA.setWord(FilterA::Param::frequency, x); }, w);
    case 5:
    case 6: {
        auto& offset = c.subOffset[i - 5];
        return act<op>(
            p.subOn != 0 ? 4 : 0, [&] { return offset.word(); },
            [&](auto x) { offset.offsetWord = x; }, w);
    }
    case 7:
        return act<op>(
            p.vcaOn != 0 && p.vcaModule == kVcaSmooth ? 5 : 0,
            [&] { return c.voices[0].vcaSmooth.word(); },
            [&](auto x) { eachVoice(c, [&](auto& v) { v.vcaSmooth.coef = x; }); }, w);
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13: {
        const int n = (i - 8) / 3;
        auto& shelf = c.vsh[n];
        const auto param = kShelfParam[(i - 8) % 3];
        return act<op>(
            p.vshOn[static_cast<std::size_t>(n)] != 0 ? 5 : 0, [&] { return shelf.word(param); },
            [&](auto x) { shelf.setWord(param, x); }, w);
    }
    case 14:
    case 15: {
        const auto param = i == 14 ? StereoChorus::Param::detune : StereoChorus::Param::amount;
        return act<op>(
            p.cchOn != 0 ? 4 : 0, [&] { return c.voices[0].cch.word(param); },
            [&](auto x) { eachVoice(c, [&](auto& v) { v.cch.setWord(param, x); }); }, w);
    }
    case 16:
    case 17: {
        const auto param = i == 16 ? Mixer3::Param::level1 : Mixer3::Param::level2;
        return act<op>(
            p.cchOn != 0 ? 5 : 0, [&] { return c.cchMixer.word(param); },
            [&](auto x) { c.cchMixer.setWord(param, x); }, w);
    }
    case 18:
        return act<op>(
            p.oswOn != 0 ? 4 : 0, [&] { return c.blocks[0].osw.word(); },
            [&](auto x) { eachBlock(c, [&](auto& b) { b.osw.levelWord = x; }); }, w);
    case 19:
        return act<op>(
            p.dryMode == kDryXfade ? 6 : 0, [&] { return c.dryXfade.word(XFade::Param::mod); },
            [&](auto x) { c.dryXfade.setWord(XFade::Param::mod, x); }, w);
    case 20:
        return act<op>(
            p.vsmOn != 0 ? 5 : 0, [&] { return Amplifier::gainWord(p.vsmAmp); },
            [&](auto x) { c.vsmAmp = x; }, w);
    case 21:
        return act<op>(
            p.vsmOn != 0 ? 5 : 0, [&] { return c.vsmSmooth.word(); },
            [&](auto x) { c.vsmSmooth.coef = x; }, w);
    default:
        return 0;
    }
}

} // namespace

int Chain::moreRampShift(int i) const {
    return moreSlot<slots::Op::shift>(*this, i, 0);
}

int Chain::moreRampTarget(int i) const {
    return moreSlot<slots::Op::target>(*this, i, 0);
}

void Chain::moreRampWrite(int i, int word) {
    moreSlot<slots::Op::write>(*this, i, word);
}

const char* moreRampSlotName(int i) {
    return i >= 0 && i < kMoreSlots ? kMoreNames[i] : "";
}

} // namespace zarn
