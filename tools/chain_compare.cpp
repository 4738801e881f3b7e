// Writes every output word of a Chain driven through random patches to a file, so that
// two builds of the Chain can be compared word for word (cmp the two files). The run
// depends only on its seed: factory presets made into patches with random controls,
// then random fields, voice counts 1 to 32, both synthesis modes and morph word slots
// changed, mostly without a reset in between, and small moves of the last patch (a
// morph word or one field, as events make them), with notes, bends and sustain played
// and enough samples between changes for the ramps to move.
//
//   zarn_chain_compare PRESET_DIR OUT_FILE [SEED] [PATCHES]
#include "engine/chain.h"
#include "patch/patch.h"
#include "patch/preset.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zarn::Chain;
using zarn::Patch;

std::vector<zarn::Preset> loadPresets(const std::string& dir) {
    std::vector<zarn::Preset> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() != ".json") continue;
        std::ifstream f(e.path());
        std::stringstream s;
        s << f.rdbuf();
        zarn::Preset p;
        std::string err;
        if (zarn::parsePreset(s.str(), p, err)) out.push_back(std::move(p));
    }
    return out;
}

// The field names, gain stages apart.
std::vector<int> intFields() {
    std::vector<int> out;
    const auto names = zarn::patchFieldNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int vi = zarn::patchValueIndex(names[i]);
        if (vi >= 0) out.push_back(vi);
    }
    return out;
}

struct Run {
    std::mt19937 rng;
    std::vector<zarn::Preset> presets;
    std::vector<int> fields = intFields();
    std::FILE* out;
    std::uint64_t words = 0;
    Patch last{};

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    Patch randomPatch() {
        const zarn::Preset& pr = presets[uniform(0, static_cast<int>(presets.size()) - 1)];
        zarn::Controls c = zarn::presetControls(pr);
        for (auto& k : c.knobs) k = uniform(0, 127);
        c.morph = uniform(0, 127);
        c.voices = uniform(1, 32);
        Patch p = zarn::makePatch(pr, c);
        const int changes = uniform(0, 40);
        for (int i = 0; i < changes; ++i) {
            int32_t* v =
                zarn::patchValue(p, fields[uniform(0, static_cast<int>(fields.size()) - 1)]);
            const int r = uniform(0, 99);
            *v = r < 80 ? uniform(0, 127) : r < 95 ? uniform(0, 9) : uniform(-20, 200);
        }
        *zarn::patchValue(p, zarn::patchValueIndex("arch.synthesis")) = uniform(0, 1);
        *zarn::patchValue(p, zarn::patchValueIndex("midi.voices")) = uniform(1, 32);
        if (uniform(0, 3) == 0) {
            // A random morph word slot, on a field that takes one or on any field.
            auto& slot = p.morphWords[uniform(0, 7)];
            slot.valueIndex = uniform(0, 1)
                                  ? fields[uniform(0, static_cast<int>(fields.size()) - 1)]
                                  : uniform(-1, 2767);
            slot.word = uniform(-0x800000, 0x7FFFFF);
        }
        return last = p;
    }

    // The last patch with one small move, as a morph message or a knob makes it: a
    // morph word slot moved (put on a field of an oscillator or slave block when free)
    // or one field changed.
    Patch movedPatch() {
        static const char* const blockFields[] = {"route.osc1.pitch1.amount",
                                                  "route.osc2.pitch2.amount",
                                                  "route.osc1.pwm.amount",
                                                  "osc2.pw",
                                                  "osc1.kbt",
                                                  "slv1.pw",
                                                  "route.slv3.pwm.amount"};
        Patch p = last;
        if (uniform(0, 1) == 0) {
            auto& slot = p.morphWords[uniform(0, 7)];
            if (slot.valueIndex < 0 || uniform(0, 4) == 0)
                slot.valueIndex = zarn::patchValueIndex(blockFields[uniform(0, 6)]);
            slot.word = uniform(-0x800000, 0x7FFFFF);
        } else {
            *zarn::patchValue(p, fields[uniform(0, static_cast<int>(fields.size()) - 1)]) =
                uniform(0, 127);
        }
        return last = p;
    }

    void play(Chain& chain, int samples) {
        std::vector<std::uint64_t> buf(samples);
        for (int i = 0; i < samples; ++i) {
            if (uniform(0, 2999) == 0) {
                const int what = uniform(0, 9);
                auto& a = chain.polyAllocator;
                if (what < 5)
                    a.noteOn(uniform(30, 100));
                else if (what < 8)
                    a.noteOff(uniform(30, 100));
                else if (what == 8)
                    a.pitchBend(uniform(0, 16383));
                else
                    a.sustain(uniform(0, 1));
            }
            const int32_t l = uniform(-0x800000, 0x7FFFFF) >> uniform(0, 8);
            const int32_t r = uniform(-0x800000, 0x7FFFFF) >> uniform(0, 8);
            buf[i] = chain.processSample(l, r);
        }
        std::fwrite(buf.data(), sizeof buf[0], buf.size(), out);
        words += 2 * static_cast<std::uint64_t>(samples);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PRESET_DIR OUT_FILE [SEED] [PATCHES]\n", argv[0]);
        return 2;
    }
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::stoul(argv[3])) : 1;
    const int patches = argc > 4 ? std::stoi(argv[4]) : 200;
    Run run{std::mt19937(seed), loadPresets(argv[1]), intFields(), std::fopen(argv[2], "wb")};
    if (run.presets.empty() || !run.out) {
        std::fprintf(stderr, "no presets or no output file\n");
        return 1;
    }
    auto chain = std::make_unique<Chain>();
    chain->reset(seed);
    for (int i = 0; i < patches; ++i) {
        // A new patch, or now and then a run of small moves on the last one.
        chain->setPatch(i > 0 && run.uniform(0, 2) == 0 ? run.movedPatch() : run.randomPatch());
        if (run.uniform(0, 9) == 0) chain->reset(static_cast<std::uint32_t>(run.rng()));
        if (run.uniform(0, 1)) chain->polyAllocator.noteOn(run.uniform(40, 90));
        // From a few samples (a change in mid-ramp) to a quarter second.
        run.play(*chain, run.uniform(0, 3) == 0 ? run.uniform(1, 200) : run.uniform(2000, 24000));
    }
    std::fclose(run.out);
    std::printf("%d patches, %llu words\n", patches, static_cast<unsigned long long>(run.words));
    return 0;
}
