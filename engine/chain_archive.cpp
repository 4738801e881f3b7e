// The archive group of patch fields: the fourth slave and the slaves' FM amounts,
// the ladder voice filter, the post voice gain, the dry-source filters, the voice
// pitch tracker and the voiced/unvoiced crossfade; and the morph words that reach
// the three-input carrier mixer.
#include "engine/chain.h"
#include "engine/chain_rows.h"

namespace zarn {
namespace {

using rows::Args;
using rows::onChain;
using rows::onVoices;
using Voice = Chain::Voice;
using FC = FilterC::Param;
using FE = FilterE::Param;
using FF = FilterF::Param;
using SlvC = OscSlvC::Param;
using SlvB = OscSlvB::Param;

// The selector values of the patch fields (patch/selectors.h).
using namespace sel;

#define FMA_ROW(n)                                                                                 \
    onVoices(                                                                                      \
        {"route.slv" #n ".fma.amount"},                                                            \
        [](Voice& v, const Args& a) { v.slaveC[a.index].setParam(SlvC::fma, a[0]); }, n - 1)

// One loop over the voices: the three FM amounts, then slave 4 (its record compared whole).
const auto& slaveRows() {
    static const rows::Table t(std::array{
        FMA_ROW(1),
        FMA_ROW(2),
        FMA_ROW(3),
        rows::recordOnVoices([](const Patch& n, const Patch& a) { return !(n.slv[3] == a.slv[3]); },
                             [](Voice& v, const Args& a) {
                                 v.slaveC[3].setParam(SlvC::detune, a[0]);
                                 v.slaveC[3].setParam(SlvC::fine, a[1]);
                                 v.slaveC[3].setParam(SlvC::fma, a[2]);
                                 v.slaveB[3].setParam(SlvB::detune, a[0]);
                                 v.slaveB[3].setParam(SlvB::fine, a[1]);
                                 v.slaveB[3].setParam(SlvB::pw, a[3]);
                                 v.slaveB[3].setParam(SlvB::pwma, a[4]);
                             },
                             {"slv4.detune", "slv4.fine", "route.slv4.fma.amount", "slv4.pw",
                              "route.slv4.pwm.amount"}),
    });
    return t;
}

#undef FMA_ROW

#define DRYF_ROW(field, param)                                                                     \
    onChain({"dryf." field}, [](Chain& c, const Args& a) {                                         \
        for (FilterE & f : c.dryf) f.setParam(FE::param, a[0]);                                    \
    })

const auto& archiveRows() {
    static const rows::Table t(std::array{
        rows::chainParam<&Chain::vfF, FF::frequency>("vf.freqF"),
        rows::chainParam<&Chain::vfF, FF::kbt>("vf.kbtF"),
        onChain({"vf.resF"},
                [](Chain& c, const Args& a) {
                    // As the carrier ladder: only a forced application may kick it.
                    if (a.force)
                        c.vfF.setParam(FF::resonance, a[0]);
                    else
                        c.vfF.setValue(FF::resonance, a[0]);
                }),
        rows::chainParam<&Chain::vfF, FF::slope>("vf.slopeF"),
        rows::forceOnChain([](Chain& c, const Args&) {
            c.vfF.setParam(FF::freqMa1, 0);
            c.vfF.setParam(FF::freqMa2, 0);
        }),
        ZARN_STAGE_ROW(vgPostGain, vgPostGain),
        DRYF_ROW("mode", type),
        DRYF_ROW("gc", gainComp),
        DRYF_ROW("freq", frequency),
        DRYF_ROW("kbt", kbt),
        DRYF_ROW("res", resonance),
        DRYF_ROW("slope", slope),
        rows::chainParam<&Chain::vptFilter, FC::frequency>("vpt.filterFreq"),
        rows::chainParam<&Chain::vptFilter, FC::resonance>("vpt.filterRes"),
        rows::chainParam<&Chain::vptFilter, FC::gainComp>("vpt.filterGc"),
        onChain({"vpt.efAttack", "vpt.efRelease"},
                [](Chain& c, const Args& a) { c.vptFollower.setParams(a[0], a[1]); }),
        onChain({"vpt.portTime"}, [](Chain& c, const Args& a) { c.vptPort.setTime(a[0]); }),
        onChain(
            {"vuv.xfade"},
            [](Chain& c, const Args& a) { c.vuvXfade.setParam(XFade::Param::crossfade, a[0]); }),
        rows::chainParam<&Chain::vuvXfade, XFade::Param::mod>("vuv.mod"),
    });
    return t;
}

#undef DRYF_ROW

} // namespace

namespace {
constexpr std::array<int32, 15> kMixerMorphIndex = [] {
    std::array<int32, 15> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = rows::kCarrierSourceLevels[i].valueIndex();
    return t;
}();
} // namespace

const std::array<int32, 15>& mixerMorphIndexTable() {
    return kMixerMorphIndex;
}

bool archiveMixerMorphWord(const Patch& p, int input, int& word) {
    if (input < 0 || input > 2) return false;
    const int32 s = p.cmixSrc[input];
    if (s < 0 || s > 14) return false;
    const int32 index = mixerMorphIndexTable()[s];
    for (const MorphWord& m : p.morphWords) {
        if (m.valueIndex >= 0 && m.valueIndex == index) {
            word = m.word;
            return true;
        }
    }
    return false;
}

void Chain::applyArchiveParams(const Patch& p, bool force) {
    rows::applyPerVoice(*this, p, force, slaveRows());
    rows::applyRows(*this, p, force, archiveRows());

    // After the carrier mixer rows have set the knob levels: a morph word on a source's level field
    // replaces that input's level whenever the three-input mixer is selected.
    if (p.cmixType == kCmix3) {
        for (int input = 0; input < 3; ++input) {
            int w = 0;
            if (archiveMixerMorphWord(p, input, w))
                cmixMixer.setWord(static_cast<Mixer3::Param>(input), w);
        }
    }
}

void Chain::resetArchive() {
    vfF.reset();
    vptFilter.reset();
    vptFollower.reset();
    vptPort.reset();
    vptWord = 0;
    for (FilterE& f : dryf) f.reset();
}

} // namespace zarn
