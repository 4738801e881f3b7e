// Times vocoder LV2 plug-ins side by side in one run on one machine: this plug-in in
// several set-ups against peer vocoders, each on the same 20 s voice at 48 kHz in
// 256-sample blocks. The peers get a chord on their carrier input; this plug-in plays
// the chord from MIDI. Prints CPU seconds per second of audio, the best of three runs,
// and each ratio to the first peer row. The idle rows of this plug-in (fewer notes, no
// notes, no voice on the input) also print their share of the same set-up playing.
//
// Usage: compare_vocoders <this plug-in's bundle directory> <its plug-in URI>
// Built and run by tools/compare_vocoders.sh.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kSeconds = 20;
constexpr int kRuns = 3;
constexpr int kKeys[] = {48, 52, 55, 59, 60, 64, 67, 71, 72, 76, 79, 83, 84, 88,  91,  95,
                         50, 53, 57, 62, 65, 69, 74, 77, 81, 86, 89, 93, 98, 101, 103, 105};

// A voice-like modulator: a glottal pulse train with vibrato through two moving
// formants, in syllables with short noise bursts between them.
std::vector<float> makeVoice() {
    const auto n = std::size_t(kSeconds * kRate);
    std::vector<float> v(n);
    double phase = 0, f1 = 0, f1v = 0, f2 = 0, f2v = 0;
    std::uint32_t lcg = 1;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double syllable = std::fmod(t * 4.0, 1.0);
        const double pitch = 120.0 * (1.0 + 0.03 * std::sin(2 * std::numbers::pi * 5.5 * t));
        phase += pitch / kRate;
        const double pulse = phase >= 1.0 ? 1.0 : 0.0;
        phase -= std::floor(phase);
        lcg = lcg * 1664525u + 1013904223u;
        const double noise = (double(lcg >> 8) / 8388608.0 - 1.0) * (syllable > 0.85 ? 0.3 : 0.0);
        const double voiced = syllable < 0.8 ? pulse : 0.0;
        // Two resonators whose centres move with the syllable.
        const auto resonate = [](double x, double hz, double& s, double& sv) {
            const double w = 2 * std::numbers::pi * hz / kRate;
            sv += w * (x - s) - 0.02 * sv;
            s += w * sv;
            return s;
        };
        const double a = resonate(voiced + noise, 500 + 300 * std::sin(6.0 * t), f1, f1v);
        const double b = resonate(voiced + noise, 1500 + 700 * std::cos(4.0 * t), f2, f2v);
        v[i] = float(std::clamp(0.2 * (a + 0.6 * b), -1.0, 1.0));
    }
    return v;
}

// The chord the peers get as carrier: sawtooth waves on the first `keys` keys.
std::vector<float> makeCarrier(int keys) {
    const auto n = std::size_t(kSeconds * kRate);
    std::vector<float> c(n);
    std::vector<double> ph(std::size_t(keys), 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        double s = 0;
        for (int k = 0; k < keys; ++k) {
            ph[k] += 440.0 * std::pow(2.0, (kKeys[k] - 69) / 12.0) / kRate;
            ph[k] -= std::floor(ph[k]);
            s += 2 * ph[k] - 1;
        }
        c[i] = keys > 0 ? float(0.5 * s / keys) : 0.0f;
    }
    return c;
}

struct Urids {
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> names{""};
    LV2_URID map(const char* uri) {
        const auto [it, added] = ids.try_emplace(uri, LV2_URID(names.size()));
        if (added) names.emplace_back(uri);
        return it->second;
    }
    static LV2_URID mapFn(LV2_URID_Map_Handle h, const char* uri) {
        return static_cast<Urids*>(h)->map(uri);
    }
    static const char* unmapFn(LV2_URID_Unmap_Handle h, LV2_URID id) {
        const auto& n = static_cast<Urids*>(h)->names;
        return id < n.size() ? n[id].c_str() : nullptr;
    }
};

// What one timed row runs: the plug-in, control values by port symbol, which audio
// input symbols get the voice and which the carrier, and for this plug-in a preset,
// the voice count and the keys it plays, and the label of the row its cost is compared
// with (an idle row with the same set-up playing).
struct Setup {
    std::string label;
    std::string uri;
    std::map<std::string, float> controls;
    std::vector<std::string> voiceInputs, carrierInputs;
    int presetIndex = -1; // this plug-in only
    int voices = 0;
    int keys = 4;
    std::string versus;
};

// Where a preset's control port values go.
struct PortValues {
    LilvWorld* world;
    const LilvPlugin* plugin;
    std::vector<float>* values;
};

class Runner {
  public:
    explicit Runner(LilvWorld* w) : world(w) {
        mapF = {&urids, Urids::mapFn};
        unmapF = {&urids, Urids::unmapFn};
        block = kBlock;
        rate = float(kRate);
        const LV2_URID intType = urids.map(LV2_ATOM__Int), floatType = urids.map(LV2_ATOM__Float);
        options = {
            {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t),
             intType, &one},
            {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
             intType, &block},
            {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t),
             intType, &block},
            {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_PARAMETERS__sampleRate), sizeof(float),
             floatType, &rate},
            {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
        };
        features[0] = {LV2_URID__map, &mapF};
        features[1] = {LV2_URID__unmap, &unmapF};
        features[2] = {LV2_OPTIONS__options, options.data()};
        features[3] = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
        for (int i = 0; i < 4; ++i) featureList[i] = &features[i];
        featureList[4] = nullptr;
    }

    // CPU seconds per second of audio of one run, or a negative value on failure; rms
    // gets the level of the first audio output, to show the plug-in made sound.
    double run(const Setup& s, const std::vector<float>& voice, const std::vector<float>& carrier,
               double& rms) {
        LilvNode* uri = lilv_new_uri(world, s.uri.c_str());
        const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
        if (plugin == nullptr) return -1;
        LilvInstance* inst = lilv_plugin_instantiate(plugin, kRate, featureList);
        if (inst == nullptr) return -2;

        const uint32_t ports = lilv_plugin_get_num_ports(plugin);
        std::vector<float> values(ports, 0.0f);
        std::vector<std::vector<float>> audio(ports);
        std::vector<const float*> source(ports, nullptr);
        std::vector<std::vector<uint64_t>> atoms(ports);
        std::vector<bool> atomInput(ports, false);
        LilvNode* audioClass = lilv_new_uri(world, LV2_CORE__AudioPort);
        LilvNode* controlClass = lilv_new_uri(world, LV2_CORE__ControlPort);
        LilvNode* inputClass = lilv_new_uri(world, LV2_CORE__InputPort);
        LilvNode* atomClass = lilv_new_uri(world, LV2_ATOM__AtomPort);
        for (uint32_t i = 0; i < ports; ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
            const bool input = lilv_port_is_a(plugin, port, inputClass);
            if (lilv_port_is_a(plugin, port, audioClass)) {
                audio[i].assign(kBlock, 0.0f);
                const auto has = [&](const std::vector<std::string>& v) {
                    return std::find(v.begin(), v.end(), symbol) != v.end();
                };
                if (input && has(s.voiceInputs)) source[i] = voice.data();
                if (input && has(s.carrierInputs)) source[i] = carrier.data();
                lilv_instance_connect_port(inst, i, audio[i].data());
            } else if (lilv_port_is_a(plugin, port, controlClass)) {
                LilvNode* def = nullptr;
                lilv_port_get_range(plugin, port, &def, nullptr, nullptr);
                values[i] = def != nullptr ? lilv_node_as_float(def) : 0.0f;
                lilv_node_free(def);
                if (const auto it = s.controls.find(symbol); it != s.controls.end())
                    values[i] = it->second;
                lilv_instance_connect_port(inst, i, &values[i]);
            } else if (lilv_port_is_a(plugin, port, atomClass)) {
                atoms[i].assign(8192, 0);
                atomInput[i] = input;
                lilv_instance_connect_port(inst, i, atoms[i].data());
            } else {
                audio[i].assign(kBlock, 0.0f); // CV and others get silence
                lilv_instance_connect_port(inst, i, audio[i].data());
            }
        }
        lilv_node_free(audioClass);
        lilv_node_free(controlClass);
        lilv_node_free(inputClass);
        lilv_node_free(atomClass);

        lilv_instance_activate(inst);
        if (s.presetIndex >= 0 && !applyPreset(plugin, inst, s.presetIndex, values)) {
            lilv_instance_deactivate(inst);
            lilv_instance_free(inst);
            return -3;
        }

        int firstOut = -1;
        LilvNode* outputClass = lilv_new_uri(world, LV2_CORE__OutputPort);
        LilvNode* audioOut = lilv_new_uri(world, LV2_CORE__AudioPort);
        for (uint32_t i = 0; i < ports && firstOut < 0; ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            if (lilv_port_is_a(plugin, port, outputClass) && lilv_port_is_a(plugin, port, audioOut))
                firstOut = int(i);
        }
        lilv_node_free(outputClass);
        lilv_node_free(audioOut);
        double energy = 0;

        // Only the plug-in's run calls are timed.
        const auto now = [] {
            timespec t{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
            return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
        };
        const std::size_t frames = voice.size();
        double cpu = 0;
        for (std::size_t at = 0; at < frames; at += kBlock) {
            const int n = int(std::min<std::size_t>(kBlock, frames - at));
            for (uint32_t i = 0; i < ports; ++i) {
                if (source[i] != nullptr) std::copy_n(source[i] + at, n, audio[i].data());
                if (atoms[i].empty()) continue;
                if (atomInput[i])
                    fillInput(atoms[i], at == 0 ? &s : nullptr, s.uri);
                else
                    clearOutput(atoms[i]);
            }
            const double start = now();
            lilv_instance_run(inst, uint32_t(n));
            cpu += now() - start;
            if (firstOut >= 0)
                for (int k = 0; k < n; ++k)
                    energy += double(audio[firstOut][k]) * audio[firstOut][k];
        }
        lilv_instance_deactivate(inst);
        lilv_instance_free(inst);
        rms = std::sqrt(energy / double(frames));
        return cpu / (double(frames) / kRate);
    }

  private:
    static void setPort(const char* symbol, void* data, const void* value, uint32_t size,
                        uint32_t) {
        auto* pv = static_cast<PortValues*>(data);
        LilvNode* sym = lilv_new_string(pv->world, symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(pv->plugin, sym);
        lilv_node_free(sym);
        if (port != nullptr && size == sizeof(float))
            (*pv->values)[lilv_port_get_index(pv->plugin, port)] =
                *static_cast<const float*>(value);
    }

    // Applies the preset of program `index`: the presets in the order of the numbers
    // that end their URIs, which is the program order.
    bool applyPreset(const LilvPlugin* plugin, LilvInstance* inst, int index,
                     std::vector<float>& values) {
        LilvNode* presetClass = lilv_new_uri(world, LV2_PRESETS__Preset);
        LilvNodes* presets = lilv_plugin_get_related(plugin, presetClass);
        lilv_node_free(presetClass);
        std::vector<std::pair<long, std::string>> uris;
        LILV_FOREACH(nodes, it, presets) {
            const std::string u = lilv_node_as_string(lilv_nodes_get(presets, it));
            std::size_t d = u.size();
            while (d > 0 && u[d - 1] >= '0' && u[d - 1] <= '9') --d;
            uris.emplace_back(d < u.size() ? std::stol(u.substr(d)) : -1, u);
        }
        lilv_nodes_free(presets);
        std::sort(uris.begin(), uris.end());
        if (index >= int(uris.size())) return false;
        LilvNode* preset = lilv_new_uri(world, uris[std::size_t(index)].second.c_str());
        lilv_world_load_resource(world, preset);
        LilvState* state = lilv_state_new_from_world(world, &mapF, preset);
        lilv_node_free(preset);
        if (state == nullptr) return false;
        PortValues pv{world, plugin, &values};
        lilv_state_restore(state, inst, setPort, &pv, 0, featureList);
        lilv_state_free(state);
        return true;
    }

    // The first block carries the voice count and the chord; later blocks are empty.
    void fillInput(std::vector<uint64_t>& buf, const Setup* first, const std::string& uri) {
        lv2_atom_forge_init(&forge, &mapF);
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(buf.data()),
                                  buf.size() * sizeof(uint64_t));
        LV2_Atom_Forge_Frame seq;
        lv2_atom_forge_sequence_head(&forge, &seq, 0);
        if (first != nullptr) {
            if (first->voices > 0) {
                LV2_Atom_Forge_Frame obj;
                lv2_atom_forge_frame_time(&forge, 0);
                lv2_atom_forge_object(&forge, &obj, 0, urids.map(LV2_PATCH__Set));
                lv2_atom_forge_key(&forge, urids.map(LV2_PATCH__property));
                lv2_atom_forge_urid(&forge, urids.map((uri + ":voices").c_str()));
                lv2_atom_forge_key(&forge, urids.map(LV2_PATCH__value));
                lv2_atom_forge_float(&forge, float(first->voices));
                lv2_atom_forge_pop(&forge, &obj);
            }
            for (int k = 0; k < first->keys; ++k) {
                const uint8_t on[3] = {0x90, uint8_t(kKeys[k]), 100};
                lv2_atom_forge_frame_time(&forge, 0);
                lv2_atom_forge_atom(&forge, 3, urids.map(LV2_MIDI__MidiEvent));
                lv2_atom_forge_write(&forge, on, 3);
            }
        }
        lv2_atom_forge_pop(&forge, &seq);
    }

    void clearOutput(std::vector<uint64_t>& buf) {
        auto* atom = reinterpret_cast<LV2_Atom*>(buf.data());
        atom->size = uint32_t(buf.size() * sizeof(uint64_t) - sizeof(LV2_Atom));
        atom->type = urids.map(LV2_ATOM__Chunk);
    }

    LilvWorld* world;
    Urids urids;
    LV2_URID_Map mapF{};
    LV2_URID_Unmap unmapF{};
    int32_t block = 0, one = 1;
    float rate = 0;
    std::vector<LV2_Options_Option> options;
    LV2_Feature features[4]{};
    const LV2_Feature* featureList[5]{};
    LV2_Atom_Forge forge{};
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <bundle directory> <plug-in URI> [label part]\n", argv[0]);
        return 2;
    }
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    std::string dir = argv[1];
    if (dir.back() != '/') dir += '/';
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, dir.c_str());
    lilv_world_load_bundle(world, bundle);
    lilv_node_free(bundle);

    const std::string self = argv[2];
    const std::string calf = "http://calf.sourceforge.net/plugins/Vocoder";
    // Calf's band choices run 0..4; 2 (its default) is taken as 16 bands, 4 as 32.
    const std::vector<Setup> setups = {
        {"Calf Vocoder, 16 bands",
         calf,
         {{"bands", 2}},
         {"sidechain", "sidechain2"},
         {"in_l", "in_r"}},
        {"Calf Vocoder, 32 bands",
         calf,
         {{"bands", 4}},
         {"sidechain", "sidechain2"},
         {"in_l", "in_r"}},
        {"lv2vocoder", "http://home.gna.org/lv2vocoder/1", {}, {"formant"}, {"carrier"}},
        {"MDA Vocoder", "http://drobilla.net/plugins/mda/Vocoder", {}, {"left_in"}, {"right_in"}},
        {"this, preset 0, 4 voices", self, {}, {"audio_in_1"}, {}, 0, 4, 4},
        {"this, preset 0, 4 voices, no notes",
         self,
         {},
         {"audio_in_1"},
         {},
         0,
         4,
         0,
         "this, preset 0, 4 voices"},
        {"this, per-voice preset, 16 voices", self, {}, {"audio_in_1"}, {}, 2, 16, 16},
        {"this, per-voice preset, 16 v., 4 notes",
         self,
         {},
         {"audio_in_1"},
         {},
         2,
         16,
         4,
         "this, per-voice preset, 16 voices"},
        {"this, per-voice preset, 16 v., no notes",
         self,
         {},
         {"audio_in_1"},
         {},
         2,
         16,
         0,
         "this, per-voice preset, 16 voices"},
        {"this, per-voice preset, 16 v., silent",
         self,
         {},
         {},
         {},
         2,
         16,
         0,
         "this, per-voice preset, 16 voices"},
        {"this, shared preset, 32 voices", self, {}, {"audio_in_1"}, {}, 9, 32, 32},
    };

    const std::vector<float> voice = makeVoice();
    Runner runner(world);
    double reference = 0;
    std::map<std::string, double> cost; // by label, for the rows compared with another
    std::printf("%-40s %10s %8s %10s %8s\n", "plug-in", "CPU s/s", "ratio", "out rms", "vs row");
    // With a label part, only the set-ups whose labels hold it run (for a profiler).
    const std::string only = argc == 4 ? argv[3] : "";
    for (const Setup& s : setups) {
        if (s.label.find(only) == std::string::npos) continue;
        const std::vector<float> carrier = makeCarrier(s.keys);
        double best = 1e9, rms = 0;
        for (int r = 0; r < kRuns; ++r) {
            const double t = runner.run(s, voice, carrier, rms);
            if (t < 0) {
                best = t;
                break;
            }
            best = std::min(best, t);
        }
        if (best < 0) {
            std::printf("%-40s %10s\n", s.label.c_str(), "unavailable");
            continue;
        }
        if (reference == 0) reference = best;
        cost[s.label] = best;
        std::printf("%-40s %10.4f %7.2fx %10.4f", s.label.c_str(), best, best / reference, rms);
        // "vs row": the share of the compared row's cost, when that row ran.
        if (const auto it = cost.find(s.versus); it != cost.end() && it->second > 0)
            std::printf(" %7.2fx", best / it->second);
        std::printf("\n");
    }
    lilv_world_free(world);
    return 0;
}
