// Chain construction, reset, voice count and LFO kinds, and the named routes.
#include "engine/chain.h"

#include "dsp/tables.h"
#include "patch/field_table.h"
#include "patch/preset.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zarn {

// Builds and restarts the Chain, and turns the routes of a Patch into places the per-sample flow
// can read directly. A Route is identified by its address inside its Patch, so tables made from a
// scratch Patch serve every other one. resolveRoutes uses them to store a word offset per voice
// and route, and keeps what it read for routesDiffer to compare with. Construction applies the
// patch and then resets; reset clears state, draws start values and applies the same patch again,
// in that order.
int32 outLevelWord(int32 knob) {
    return synth_tables::kOutLevel[static_cast<std::size_t>(knob::clamp(knob))];
}

namespace {

using RouteOf = const Route& (*)(const Patch&);

// The routes with a ramped constant, in routeConst order.
constexpr RouteOf kNamedRouteOf[Chain::kNamedRoutes] = {
    [](const Patch& p) -> const Route& { return p.osc[0].pitch1; },
    [](const Patch& p) -> const Route& { return p.osc[0].pitch2; },
    [](const Patch& p) -> const Route& { return p.osc[0].pwm; },
    [](const Patch& p) -> const Route& { return p.osc[0].sync; },
    [](const Patch& p) -> const Route& { return p.osc[1].pitch1; },
    [](const Patch& p) -> const Route& { return p.osc[1].pitch2; },
    [](const Patch& p) -> const Route& { return p.osc[1].pwm; },
    [](const Patch& p) -> const Route& { return p.osc[1].sync; },
    [](const Patch& p) -> const Route& { return p.slv[0].pwm; },
    [](const Patch& p) -> const Route& { return p.slv[1].pwm; },
    [](const Patch& p) -> const Route& { return p.slv[2].pwm; },
    [](const Patch& p) -> const Route& { return p.cfFm1; },
    [](const Patch& p) -> const Route& { return p.cfFm2; },
    [](const Patch& p) -> const Route& { return p.cfResMod; },
    [](const Patch& p) -> const Route& { return p.cfVowelNav; },
    [](const Patch& p) -> const Route& { return p.cfVowelFm; },
    [](const Patch& p) -> const Route& { return p.phCfMod; },
    [](const Patch& p) -> const Route& { return p.phSpreadMod; },
    [](const Patch& p) -> const Route& { return p.panMod; },
    [](const Patch& p) -> const Route& { return p.olfo[0].rateMod; },
    [](const Patch& p) -> const Route& { return p.olfo[1].rateMod; },
    [](const Patch& p) -> const Route& { return p.ringDepthMod; },
    [](const Patch& p) -> const Route& { return p.ringOscPitch; },
    [](const Patch& p) -> const Route& { return p.ringPanMod; },
    [](const Patch& p) -> const Route& { return p.sbSync; },
    [](const Patch& p) -> const Route& { return p.vdivAFm; },
    [](const Patch& p) -> const Route& { return p.vdivBFm; },
    [](const Patch& p) -> const Route& { return p.spkFm; },
    [](const Patch& p) -> const Route& { return p.dryVowelNav; },
    [](const Patch& p) -> const Route& { return p.dryVowelFm; },
};

} // namespace

// i is not checked and must lie in 0..kNamedRoutes-1. The result refers into p itself, and the
// tables below rely on that address, so a getter must not return a copy.
const Route& Chain::namedRoute(const Patch& p, int i) {
    return kNamedRouteOf[i](p);
}

const char* Chain::routeName(int i) {
    // The route's fields are "route." name ".src" and its three siblings.
    static constexpr std::string_view kPrefix = "route.", kSuffix = ".src";
    // Built on the first call and kept for the life of the program, so the returned pointers stay
    // valid.
    static const auto names = [] {
        std::array<std::array<char, 24>, kNamedRoutes> t{};
        Patch p{};
        // A field belongs to route r when its int is the very word that holds the route's src; the
        // values in the scratch patch play no part. Stage fields are rejected before intRef is
        // called on them.
        for (int r = 0; r < kNamedRoutes; ++r)
            for (const field_table::PatchField& f : field_table::fields)
                if (!f.stage && &f.intRef(p) == &namedRoute(p, r).src) {
                    // "route.osc1.pitch1.src" loses six characters in front and four behind,
                    // leaving "osc1.pitch1". A matching field name must have at least those ten
                    // characters.
                    std::string_view name = f.name;
                    name.remove_prefix(kPrefix.size());
                    name.remove_suffix(kSuffix.size());
                    // Copies at most 23 characters; the zero-filled array supplies the terminator.
                    std::copy_n(name.data(), std::min(name.size(), t[0].size() - 1),
                                t[static_cast<std::size_t>(r)].data());
                }
        return t;
    }();
    return i >= 0 && i < kNamedRoutes ? names[static_cast<std::size_t>(i)].data() : "";
}

const std::int8_t* Chain::namedRouteIndexTable() {
    static const auto table = [] {
        // One entry per int32 of Patch. Only the first word of a named route gets an index, so a
        // lookup must start from the address of the Route, not of a later field in it.
        std::array<std::int8_t, sizeof(Patch) / sizeof(int32)> t{};
        t.fill(-1);
        const Patch p{};
        const auto base = reinterpret_cast<std::uintptr_t>(&p);
        for (int i = 0; i < kNamedRoutes; ++i) {
            const auto at = reinterpret_cast<std::uintptr_t>(&namedRoute(p, i));
            // rampedConst repeats this division, so the two must agree: a route 40 bytes into the
            // Patch is entry 10. The indices end at 29 and fit an int8.
            t[(at - base) / sizeof(int32)] = static_cast<std::int8_t>(i);
        }
        return t;
    }();
    return table.data();
}

// The index table is set before the body runs because rampedConst reads through it without a null
// test.
Chain::Chain() : routeIndexByWord(namedRouteIndexTable()) {
    monoAllocator.setNumVoices(1);
    polyAllocator.next = &monoAllocator;
    rampsArmed = true;
    // The argument is the member itself, here and in reset, so applyParams has to work when p and
    // patch are the same object.
    applyParams(patch, true);
    reset(CarrierSynth::kDefaultSeed);
}

const Route& Chain::flowRouteOf(int route) const {
    return flowRouteIn(patch, route, ogcRoute);
}

// Paired and fourfold routes are found by their distance from the group's first enumerator:
// kOscPitch2 is 2, so route 3 gives osc[1].pitch2. Reordering FlowRoute is harmless only while
// each group stays contiguous.
const Route& Chain::flowRouteIn(const Patch& p, int route, const Route& ogc) {
    const int i = route;
    if (i >= kOscPitch1 && i < kOscPitch1 + 2) return p.osc[i - kOscPitch1].pitch1;
    if (i >= kOscPitch2 && i < kOscPitch2 + 2) return p.osc[i - kOscPitch2].pitch2;
    if (i >= kOscPwm && i < kOscPwm + 2) return p.osc[i - kOscPwm].pwm;
    if (i >= kOscSync && i < kOscSync + 2) return p.osc[i - kOscSync].sync;
    if (i >= kSlvFma && i < kSlvFma + 4) return p.slv[i - kSlvFma].fma;
    if (i >= kSlvPwm && i < kSlvPwm + 4) return p.slv[i - kSlvPwm].pwm;
    if (i >= kOlfoRateMod && i < kOlfoRateMod + 2) return p.olfo[i - kOlfoRateMod].rateMod;
    switch (i) {
    case kSpkFm:
        return p.spkFm;
    case kVdivAFm:
        return p.vdivAFm;
    case kVdivBFm:
        return p.vdivBFm;
    case kSbSync:
        return p.sbSync;
    case kCfFm1:
        return p.cfFm1;
    case kCfFm2:
        return p.cfFm2;
    case kCfResMod:
        return p.cfResMod;
    case kCfVowelNav:
        return p.cfVowelNav;
    case kCfVowelFm:
        return p.cfVowelFm;
    case kDryVowelNav:
        return p.dryVowelNav;
    case kDryVowelFm:
        return p.dryVowelFm;
    case kDryXfadeMod:
        return p.dryXfadeMod;
    case kPhCfMod:
        return p.phCfMod;
    case kPhSpreadMod:
        return p.phSpreadMod;
    case kPanMod:
        return p.panMod;
    case kRingOscPitch:
        return p.ringOscPitch;
    case kRingDepthMod:
        return p.ringDepthMod;
    case kRingPanMod:
        return p.ringPanMod;
    // Reached by kOgcCtl, and also by a number outside the enum.
    default:
        return ogc;
    }
}

namespace {
// The places in a Patch of the routes behind the flow routes; -1 for the output gain
// control's, which is made from `ogcCtl`.
const auto kFlowRouteOffsets = [] {
    std::array<std::ptrdiff_t, Chain::kFlowRoutes> t{};
    const Patch p{};
    // A marker: flowRouteIn hands back this very object for a route with no place in Patch, which
    // the address comparison below detects.
    const Route none{};
    for (int i = 0; i < Chain::kFlowRoutes; ++i) {
        const Route& r = Chain::flowRouteIn(p, i, none);
        t[static_cast<std::size_t>(i)] =
            &r == &none ? -1
                        : reinterpret_cast<const char*>(&r) - reinterpret_cast<const char*>(&p);
    }
    return t;
}();

// offset must be a non-negative entry of kFlowRouteOffsets; the -1 entry has to be filtered out by
// the caller.
const Route& routeAtOffset(const Patch& p, std::ptrdiff_t offset) {
    return *reinterpret_cast<const Route*>(reinterpret_cast<const char*>(&p) + offset);
}
} // namespace

// Compares with the copies kept by resolveRoutes rather than with patch, and answers true until
// that has run once.
bool Chain::routesDiffer(const Patch& p) const {
    // What resolveRoutes reads: each route's source and constant, the output gain
    // control and the synthesis mode (which block a voice's output sources are in).
    if (!routesResolved || p.ogcCtl != resolvedOgcCtl || p.archSynthesis != resolvedSynthesis)
        return true;
    for (int i = 0; i < kFlowRoutes; ++i) {
        const std::ptrdiff_t offset = kFlowRouteOffsets[static_cast<std::size_t>(i)];
        if (offset < 0) continue;
        const Route& a = routeAtOffset(p, offset);
        const Route& b = resolvedFrom[i];
        // The remaining field of a Route is left out because neither sourceWord nor routeConstant
        // uses it; a change to it alone gives false.
        if (a.src != b.src || a.constLevel != b.constLevel || a.constUnipolar != b.constUnipolar)
            return true;
    }
    return false;
}

// Reads the member patch, so the new values must already be stored there when this runs.
void Chain::resolveRoutes() {
    routesResolved = true;
    resolvedOgcCtl = patch.ogcCtl;
    resolvedSynthesis = patch.archSynthesis;
    for (int i = 0; i < kFlowRoutes; ++i) {
        const std::ptrdiff_t offset = kFlowRouteOffsets[static_cast<std::size_t>(i)];
        if (offset >= 0) resolvedFrom[i] = routeAtOffset(patch, offset);
    }
    // Not one of the named routes, so its constant is the plain level 64: zero.
    ogcRoute = Route{patch.ogcCtl, 0, 64, 0};
    // Every word a route can read must be a member of this Chain, since flowRoute adds the offset
    // back to this. That is why the zero for a missing source is a member too.
    const auto offset = [this](const int32* w) {
        return static_cast<int32>(reinterpret_cast<const char*>(w) -
                                  reinterpret_cast<const char*>(this));
    };
    // ogcRoute must be filled before this loop, because flowRouteOf returns it for kOgcCtl.
    for (int i = 0; i < kFlowRoutes; ++i) {
        const Route& route = flowRouteOf(i);
        // Level 100 gives 100 * 32768 - 0x200000 = 1179648 when bipolar and 100 * 16384 = 1638400
        // when unipolar; 127 gives 0x200000 in both cases.
        routeFixed[i] = routeConstant(route);
        // A named route of the applied patch reads its ramped constant.
        const int32* ramped = rampedConst(route);
        // The address is kept, not the value, so a glide that writes routeConst reaches the flow
        // without resolving again. Seven flow routes fall back to routeFixed: the four slave fma,
        // the fourth slave's pwm, dryXfadeMod and the output gain control.
        const int32* constant = ramped != nullptr ? ramped : &routeFixed[i];
        // Covers inactive voices too, so raising the voice count needs no new resolution. Outside
        // shared synthesis, outOf gives voices 0..15 their own block and later ones block 0.
        for (int k = 0; k < kVoices; ++k) {
            const int32* w =
                route.src == kConstantSource ? constant : sourceWord(route.src, voices[k]);
            routeAt[k][i] = offset(w != nullptr ? w : &noSourceWord);
        }
    }
}

void Chain::setVoiceCount(int32 n, int32 synthesis) {
    // A request for 0 voices becomes 1.
    n = std::clamp(n, 1, maxVoices(synthesis));
    // Voices beyond the new count lose their envelopes and envelope words, so they do not resume
    // an old level when the count rises again. Their oscillators and filters keep their state.
    for (int k = n; k < kVoices; ++k) {
        Voice& v = voices[k];
        v.vcaEnv.reset();
        v.menv.reset();
        v.postEnv.reset();
        v.vcaModEnv.reset();
        v.menvWord = 0;
        v.vcaWord = 0;
        v.postWord = 0;
    }
    polyAllocator.setNumVoices(n);
    activeVoices = n;
}

void Chain::setLfoKinds() {
    const auto kindOf = [](int32 slaveKind) {
        // Kinds outside 1..3 become 0.
        return slaveKind >= 1 && slaveKind <= 3 ? slaveKind : 0;
    };
    for (Voice& v : voices) {
        for (int i = 0; i < 2; ++i) {
            v.lfoSlave[i].kind = kindOf(patch.lfo[i].slaveKind);
            // Uses the start phase stored by drawStarts, so in reset that must come first.
            v.lfoSlave[i].reset(v.lfoStart[i]);
        }
    }
    for (OutBlocks& b : blocks) {
        for (int i = 0; i < 2; ++i) {
            b.olfoSlave[i].kind = kindOf(patch.olfo[i].slaveKind);
            b.olfoSlave[i].reset(b.olfoStart[i]);
        }
    }
}

void Chain::reset(uint32 seed) {
    // 1. Running state.
    resetModules();

    // 2. Allocators: the poly voices rest on the patch's start keys.
    polyAllocator.reset(patch.midiStartKey.data());
    monoAllocator.reset();

    // 3. Start values, in a fixed order so that the seed alone decides them.
    drawStarts(seed);

    // 4.-6. The later groups, the slave LFOs, then every setting again.
    resetArchive();
    resetMore();
    setLfoKinds();
    // Must surround only this application, and be cleared afterwards, or a later patch change
    // would be taken for a reset.
    reapplying = true;
    applyParams(patch, true);
    reapplying = false;

    // 7. Counters and signal words.
    sharedSum = 0;
    // Zeroed after the application, so nothing it may leave in these words survives the reset.
    sampleCounter = 0;
    controlPhase = 0;
    vefWord = inputLevel = vuvWord = postWord = ringWord = ptrkWord = 0;
    mainWord = modWord = vdivTrimWord = 0;
    vdivWord[0] = vdivWord[1] = 0;
    linkWord = 0;
}

// Leaves phases and noise generators to drawStarts, and further modules to resetArchive and
// resetMore. A new module with running state must join one of these, or a reset would carry over
// what was played.
void Chain::resetModules() {
    for (Voice& v : voices) {
        v.cfF.reset();
        v.cfD.reset();
        v.cfVowel.reset();
        v.vcaEnv.reset();
        v.menv.reset();
        v.postEnv.reset();
        v.vcaModEnv.reset();
        v.drum.reset();
        v.nkeyGate.reset();
        for (FilterD& f : v.vdivFilter) f.reset();
        v.spkFilter.reset();
        v.bankD.reset();
        // The banks of the voices and the shared one further down are both cleared, whichever
        // synthesis mode is applied.
        v.synthesis.reset();
        v.cfE.reset();
        v.cfC.reset();
        v.cfB.reset();
        v.shelf.reset();
        v.nkeyFilter.reset();
        v.noiseHp.reset();
        for (FilterC& f : v.bankC) f.reset();
        v.portA.reset();
        v.portB.reset();
        v.spkPrev = v.spkState = v.spkNext = 0;
        v.cswCarry = 0;
        // A MasterOsc's one running word is its frequency; the forced application
        // below writes every setting of it again.
        for (MasterOsc& m : v.masterOsc) m.frequency = 0;
        v.lfoWord[0] = v.lfoWord[1] = 0;
        v.menvWord = v.vcaWord = v.postWord = 0;
        v.portPitch = 0;
        v.oscPitch[0] = v.oscPitch[1] = 0;
    }
    vfB.reset();
    vef.reset();
    vuvLp.reset();
    vuvHp.reset();
    vuvLpFollower.reset();
    vuvHpFollower.reset();
    vfD.reset();
    eq.reset();
    gateIn.reset();
    compIn.reset();
    analysis.reset();
    synthesis.reset();
    postEnvShared.reset();
    for (OutBlocks& b : blocks) {
        b.outvcaEnv.reset();
        b.gateOut.reset();
        b.od.reset();
        b.compOut.reset();
        b.ph.reset();
        b.dryVowel.reset();
        b.dryEnv.reset();
        b.shelf.reset();
        for (FilterC& f : b.dryHp) f.reset();
        b.ofc.reset();
        b.outvcaWord = 0;
        b.olfoWord[0] = b.olfoWord[1] = 0;
        b.olfoRate[0] = b.olfoRate[1] = 0;
        b.dryEnvWord = 0;
    }
    vph.reset();
    ringFollower.reset();
    ptrkFollower.reset();
    ptrkSmooth.reset();
    vdivTrim.reset();
    // Like MasterOsc: rebuilt, its divider restored by the forced application.
    for (ClkDiv& d : vdivDiv) d = ClkDiv{};
}

void Chain::drawStarts(uint32 seed) {
    uint32 s = seed;
    // Steps the generator before returning, so the seed itself is never handed out as a start
    // value.
    const auto draw = [&s] { return s = CarrierSynth::lcgNext(s); };
    const auto phase = [&] { return CarrierSynth::phaseFromLcg(draw()); };
    const auto noiseSeed = [&] { return draw() & 0xFFFFFFu; };
    const auto blockStarts = [&](OutBlocks& b) {
        // Chorus starts take the upper 24 bits of a draw, noise seeds the lower 24.
        b.ch.reset(draw() >> 8);
        for (int i = 0; i < 2; ++i) {
            const int p = phase();
            // A mono LFO starts at 0 in every block, so the blocks begin in step.
            b.olfoStart[i] = patch.olfo[i].mono != 0 ? 0 : p;
            b.olfoA[i].reset(b.olfoStart[i]);
            b.olfoC[i].reset(b.olfoStart[i]);
        }
        b.ringOsc.reset(phase());
        b.ringOsc.frequency = 0; // as OscA above
    };
    // The oscillator index is the outer loop: all voices draw for the first oscillator before any
    // draws for the second. Swapping the loops would change every seed's result.
    for (int n = 0; n < 2; ++n) {
        for (Voice& v : voices) {
            // One draw serves all four oscillator types, so the start phase does not depend on
            // which type is in use.
            const int p = phase();
            v.oscA[n].reset(p);
            v.oscB[n].reset(p);
            v.spectralOsc[n].reset(p);
            v.formantOsc[n].reset(p);
            // OscA keeps the frequency of its last sample through reset; the flow
            // reads it only after a new sample, but a reset Chain should hold no
            // trace of what it played.
            v.oscA[n].frequency = 0;
        }
    }
    for (Voice& v : voices) {
        // Stops at three because slaveE has three entries; the fourth slave draws its phase near
        // the end.
        for (int i = 0; i < 3; ++i) {
            const int p = phase();
            v.slaveC[i].reset(p);
            v.slaveB[i].reset(p);
            v.slaveE[i].phase = dsp24::sext24(p);
        }
    }
    for (Voice& v : voices) {
        v.carrierNoise.reset(noiseSeed());
        v.vuvNoise.reset(noiseSeed());
    }
    for (Voice& v : voices) {
        for (int i = 0; i < 2; ++i) {
            // Drawn even when mono discards it, so later draws do not move.
            const int p = phase();
            v.lfoStart[i] = patch.lfo[i].mono != 0 ? 0 : p;
            v.lfoA[i].reset(v.lfoStart[i]);
        }
    }
    modNoise[0].reset(noiseSeed());
    modNoise[1].reset(noiseSeed());
    // Block 0 draws here and the other fifteen after the sine banks; this split is part of the
    // fixed order.
    blockStarts(blocks[0]);
    for (Voice& v : voices) {
        int q[OscSineBank::kPartials];
        // The other draws total 418, so kStartDraws = 610 leaves 192 here, six for each of the 32
        // voices.
        for (int& p : q) p = phase();
        v.sineBank.reset(q);
    }
    for (int b = 1; b < kBlocks; ++b) blockStarts(blocks[b]);
    for (Voice& v : voices) {
        const int p = phase();
        v.slaveC[3].reset(p);
        v.slaveB[3].reset(p);
    }
    // The last draws. A new one added after them leaves the existing start values alone, but
    // kStartDraws must grow with it.
    for (Voice& v : voices) v.cch.reset(draw() >> 8);
}

void Chain::resetArchive() {
    vfF.reset();
    vptFilter.reset();
    vptFollower.reset();
    vptPort.reset();
    // Cleared with its modules because routes can read this word as a source, as they can vsmWord
    // below.
    vptWord = 0;
    for (FilterE& f : dryf) f.reset();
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

} // namespace zarn
