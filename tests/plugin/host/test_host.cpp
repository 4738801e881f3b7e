// The built bundle loaded the way an LV2 host loads it, at the common host rates.
#include "lv2_host.h"
#include "state_text.h"

#include "patch/preset_bank.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

namespace zarn::host {
namespace {

const std::string kBundle = ZARN_TEST_BUNDLE;
const std::string kUri = ZARN_TEST_URI;
const std::string kResources = ZARN_TEST_RESOURCES;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const PresetBank& factoryBank() {
    static const PresetBank bank =
        loadPresetBank(readFile(kResources + "/presets/shipped.txt"), [](const std::string& name) {
            return readFile(kResources + "/presets/" + name);
        });
    return bank;
}

std::string param(const char* id) {
    return kUri + ":" + id;
}

std::vector<std::uint8_t> note(int key, bool on) {
    return {std::uint8_t(on ? 0x90 : 0x80), std::uint8_t(key), std::uint8_t(on ? 100 : 0)};
}

// A stereo voice stand-in: a buzz with a moving formant-like brightness.
void voice(std::vector<float>& x, double rate, std::int64_t start) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = double(start + std::int64_t(i)) / rate;
        double v = 0;
        for (int h = 1; h < 20; ++h)
            v +=
                std::sin(2 * M_PI * 140 * h * t) / h * (0.5 + 0.5 * std::sin(2 * M_PI * 3 * t + h));
        x[i] = float(0.15 * v);
    }
}

class Host : public ::testing::TestWithParam<double> {
  protected:
    static World& world() {
        static World w(kBundle);
        return w;
    }
    const LilvPlugin* plugin() { return world().find(kUri); }

    std::unique_ptr<Instance> make(double rate, int maxBlock = 4096) {
        auto i = std::make_unique<Instance>(world(), plugin(), rate, maxBlock);
        EXPECT_TRUE(i->ok());
        return i;
    }

    // Plays blocks of voice and returns the output's peak; false in finite on a NaN or Inf.
    struct Played {
        float peak = 0.0f;
        bool finite = true;
        int midiOut = 0;
        std::vector<ParamSet> params;
    };
    Played play(Instance& in, int blocks, int n, std::vector<MidiEvent> first = {},
                std::vector<ParamSet> sets = {}) {
        Played p;
        const auto size = std::size_t(n);
        std::vector<float> v(size), l(size), r(size);
        for (int b = 0; b < blocks; ++b) {
            voice(v, GetParam(), std::int64_t(clock));
            clock += std::uint64_t(n);
            const Output out = in.run(n, v.data(), v.data(), l.data(), r.data(),
                                      b == 0 ? first : std::vector<MidiEvent>{},
                                      b == 0 ? sets : std::vector<ParamSet>{});
            p.midiOut += int(out.midi.size());
            p.params.insert(p.params.end(), out.params.begin(), out.params.end());
            for (int i = 0; i < n; ++i) {
                for (float s : {l[std::size_t(i)], r[std::size_t(i)]}) {
                    p.finite = p.finite && std::isfinite(s);
                    if (std::isfinite(s)) p.peak = std::max(p.peak, std::fabs(s));
                }
            }
        }
        return p;
    }
    std::uint64_t clock = 0;
};

TEST_P(Host, DescribesTheInstrument) {
    const LilvPlugin* p = plugin();
    ASSERT_NE(p, nullptr) << "no " << kUri << " in " << kBundle;
    LilvNode* name = lilv_plugin_get_name(p);
    EXPECT_STREQ(lilv_node_as_string(name), "Zarn Vocoder");
    lilv_node_free(name);
    EXPECT_STREQ(lilv_node_as_uri(lilv_plugin_class_get_uri(lilv_plugin_get_class(p))),
                 LV2_CORE__InstrumentPlugin);

    std::vector<std::string> required;
    LilvNodes* features = lilv_plugin_get_required_features(p);
    LILV_FOREACH(nodes, it, features)
    required.push_back(lilv_node_as_uri(lilv_nodes_get(features, it)));
    lilv_nodes_free(features);
    std::sort(required.begin(), required.end());
    EXPECT_EQ(required, (std::vector<std::string>{LV2_BUF_SIZE__boundedBlockLength,
                                                  LV2_OPTIONS__options, LV2_URID__map}));

    // Ports by symbol: four audio ports, MIDI in, messages out, latency, free-wheel, enable;
    // the audio ports named for their roles.
    struct PortRow {
        const char* symbol;
        const char* kind;
        bool input;
        const char* name;
    };
    const PortRow ports[] = {
        {"audio_in_1", LV2_CORE__AudioPort, true, "Voice"},
        {"audio_in_2", LV2_CORE__AudioPort, true, "Second input"},
        {"audio_out_1", LV2_CORE__AudioPort, false, "Output left"},
        {"audio_out_2", LV2_CORE__AudioPort, false, "Output right"},
        {"in", LV2_ATOM__AtomPort, true, "In"},
        {"out", LV2_ATOM__AtomPort, false, "Out"},
        {"latency", LV2_CORE__ControlPort, false, "Latency"},
        {"freeWheeling", LV2_CORE__ControlPort, true, "Free Wheeling"},
        {"enabled", LV2_CORE__ControlPort, true, "Enabled"},
    };
    const std::size_t controlPorts = 15; // checked with the parameters below
    EXPECT_EQ(lilv_plugin_get_num_ports(p), std::size(ports) + controlPorts);
    LilvNode* inputClass = world().node(LV2_CORE__InputPort);
    for (const auto& row : ports) {
        LilvNode* symbol = lilv_new_string(world().get(), row.symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(p, symbol);
        lilv_node_free(symbol);
        ASSERT_NE(port, nullptr) << row.symbol;
        LilvNode* kind = world().node(row.kind);
        EXPECT_TRUE(lilv_port_is_a(p, port, kind)) << row.symbol;
        EXPECT_EQ(lilv_port_is_a(p, port, inputClass), row.input) << row.symbol;
        lilv_node_free(kind);
        LilvNode* name = lilv_port_get_name(p, port);
        ASSERT_NE(name, nullptr) << row.symbol;
        EXPECT_STREQ(lilv_node_as_string(name), row.name);
        lilv_node_free(name);
    }
    LilvNode* midiEvent = world().node("http://lv2plug.in/ns/ext/midi#MidiEvent");
    LilvNode* inSymbol = lilv_new_string(world().get(), "in");
    LilvNode* outSymbol = lilv_new_string(world().get(), "out");
    EXPECT_TRUE(
        lilv_port_supports_event(p, lilv_plugin_get_port_by_symbol(p, inSymbol), midiEvent));
    EXPECT_FALSE(
        lilv_port_supports_event(p, lilv_plugin_get_port_by_symbol(p, outSymbol), midiEvent));
    lilv_node_free(midiEvent);
    lilv_node_free(inSymbol);
    lilv_node_free(outSymbol);
    lilv_node_free(inputClass);

    struct ParamRow {
        const char* id;
        const char* label;
        float min, max, def;
    };
    const ParamRow params[] = {
        {"knob1", "Knob 1", 0, 127, 64},
        {"knob2", "Knob 2", 0, 127, 64},
        {"knob3", "Knob 3", 0, 127, 64},
        {"knob4", "Knob 4", 0, 127, 64},
        {"knob5", "Knob 5", 0, 127, 64},
        {"knob6", "Knob 6", 0, 127, 64},
        {"knob7", "Knob 7", 0, 127, 64},
        {"morph", "Morph", 0, 127, 0},
        {"input", "Input", -24, 24, 0},
        {"voices", "Voices", 1, 32, 4},
        {"output", "Output", -24, 24, 0},
        {"hardware", "Hardware", 0, 1, 1},
        {"adcNoise", "ADC noise", 0, 1, 1},
        {"dryDroop", "DAC droop", 0, 1, 1},
        {"masterVolume", "Velm volume", 0, 127, 127},
    };
    LilvNode* writable = world().node("http://lv2plug.in/ns/ext/patch#writable");
    LilvNodes* declared = lilv_plugin_get_value(p, writable);
    EXPECT_EQ(lilv_nodes_size(declared), std::size(params));
    const auto number = [&](const LilvNode* subject, const char* predicate) {
        LilvNode* pred = world().node(predicate);
        LilvNode* v = lilv_world_get(world().get(), subject, pred, nullptr);
        const float f = v != nullptr ? lilv_node_as_float(v) : NAN;
        lilv_node_free(v);
        lilv_node_free(pred);
        return f;
    };
    for (const auto& row : params) {
        SCOPED_TRACE(row.id);
        LilvNode* subject = world().node(param(row.id).c_str());
        EXPECT_TRUE(lilv_nodes_contains(declared, subject));
        LilvNode* labelPred = world().node(LILV_NS_RDFS "label");
        LilvNode* label = lilv_world_get(world().get(), subject, labelPred, nullptr);
        ASSERT_NE(label, nullptr);
        EXPECT_STREQ(lilv_node_as_string(label), row.label);
        EXPECT_EQ(number(subject, LV2_CORE__minimum), row.min);
        EXPECT_EQ(number(subject, LV2_CORE__maximum), row.max);
        EXPECT_EQ(number(subject, LV2_CORE__default), row.def);
        lilv_node_free(label);
        lilv_node_free(labelPred);
        lilv_node_free(subject);
    }
    lilv_nodes_free(declared);
    lilv_node_free(writable);

    // Beside each property, an input control port with its id as symbol, its label as name,
    // its range, and as default the value the plug-in holds once loaded (the first preset's
    // knobs and morph, the other parameters' defaults), at the indices after the framework's.
    const auto& first = *factoryBank().presets[0];
    LilvNode* controlClass = world().node(LV2_CORE__ControlPort);
    LilvNode* inputPort = world().node(LV2_CORE__InputPort);
    for (std::size_t i = 0; i < std::size(params); ++i) {
        const auto& row = params[i];
        SCOPED_TRACE(row.id);
        LilvNode* symbol = lilv_new_string(world().get(), row.id);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(p, symbol);
        lilv_node_free(symbol);
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(lilv_port_get_index(p, port), std::size(ports) + i);
        EXPECT_TRUE(lilv_port_is_a(p, port, controlClass));
        EXPECT_TRUE(lilv_port_is_a(p, port, inputPort));
        LilvNode* portName = lilv_port_get_name(p, port);
        EXPECT_STREQ(lilv_node_as_string(portName), row.label);
        lilv_node_free(portName);
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(p, port, &def, &min, &max);
        ASSERT_TRUE(def != nullptr && min != nullptr && max != nullptr);
        const float loaded = i < 7    ? float(first.knobs[i].value)
                             : i == 7 ? float(first.morph.value)
                                      : row.def;
        EXPECT_EQ(lilv_node_as_float(def), loaded);
        EXPECT_EQ(lilv_node_as_float(min), row.min);
        EXPECT_EQ(lilv_node_as_float(max), row.max);
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
    }
    lilv_node_free(controlClass);
    lilv_node_free(inputPort);

    // The presets in program order, with the factory presets' names.
    LilvNode* presetClass = world().node(LV2_PRESETS__Preset);
    LilvNodes* presets = lilv_plugin_get_related(p, presetClass);
    const auto& bank = factoryBank();
    ASSERT_EQ(bank.errors, "");
    ASSERT_EQ(lilv_nodes_size(presets), 21u);
    for (std::size_t i = 0; i < bank.presets.size(); ++i) {
        LilvNode* uri = world().node((kUri + ":preset" + std::to_string(i + 1)).c_str());
        EXPECT_TRUE(lilv_nodes_contains(presets, uri)) << i;
        lilv_world_load_resource(world().get(), uri);
        LilvNode* labelPred = world().node(LILV_NS_RDFS "label");
        LilvNode* label = lilv_world_get(world().get(), uri, labelPred, nullptr);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(lilv_node_as_string(label), bank.presets[i]->name);
        lilv_node_free(label);
        lilv_node_free(labelPred);
        // A comment: hosts that cannot tell factory presets from user presets take it as
        // the mark of a factory preset.
        LilvNode* commentPred = world().node(LILV_NS_RDFS "comment");
        LilvNode* comment = lilv_world_get(world().get(), uri, commentPred, nullptr);
        EXPECT_NE(comment, nullptr) << i;
        lilv_node_free(comment);
        lilv_node_free(commentPred);
        lilv_node_free(uri);
    }
    lilv_nodes_free(presets);
    lilv_node_free(presetClass);
}

TEST_P(Host, PlaysAVoiceWithAHeldNoteAndReportsItsLatency) {
    const double rate = GetParam();
    auto in = make(rate, 4096);
    const auto first = play(*in, 1, 256);
    const int latency = int(in->latency);
    if (rate == 48000.0) {
        EXPECT_EQ(latency, 147);
    }
    EXPECT_GT(latency, 0);
    EXPECT_EQ(first.midiOut, 0);
    // The knob and morph values of preset 0 reach the host without being asked for.
    const auto& p0 = *factoryBank().presets[0];
    ASSERT_EQ(first.params.size(), 8u);
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(first.params[std::size_t(k)].property,
                  param(("knob" + std::to_string(k + 1)).c_str()));
        EXPECT_EQ(first.params[std::size_t(k)].value, float(p0.knobs[std::size_t(k)].value));
    }
    EXPECT_EQ(first.params[7].property, param("morph"));
    EXPECT_EQ(first.params[7].value, float(p0.morph.value));

    const int blocks = int(rate) / 256; // a second
    const auto sound = play(*in, blocks, 256, {{5, note(57, true)}, {9, note(64, true)}});
    EXPECT_TRUE(sound.finite);
    EXPECT_GT(sound.peak, 0.01f);
    EXPECT_LT(sound.peak, 4.0f);
    EXPECT_EQ(sound.midiOut, 0) << "the MIDI input came back on the output port";

    // Off the hardware road the latency drops, reported within about a second.
    play(*in, 1, 256, {}, {{0, param("hardware"), 0.0f}});
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (int(in->latency) == latency && std::chrono::steady_clock::now() < until) {
        play(*in, 1, 256);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (rate == 48000.0) {
        EXPECT_EQ(int(in->latency), 108);
    }
    EXPECT_NE(int(in->latency), latency);
    if (rate != 96000.0) { // at the island rate the ideal road has nothing to convert
        EXPECT_GT(in->latency, 0.0f);
    }

    // Bypassed through lv2:enabled: silence, the notes still held; enabled again: sound.
    in->enabled = 0.0f;
    const auto bypassed = play(*in, blocks / 4, 256, {{0, note(60, true)}});
    EXPECT_EQ(bypassed.peak, 0.0f);
    EXPECT_EQ(bypassed.midiOut, 0);
    in->enabled = 1.0f;
    const auto again = play(*in, blocks / 2, 256);
    EXPECT_GT(again.peak, 0.01f);
    EXPECT_TRUE(again.finite);
}

TEST_P(Host, RunsEveryBlockSizeUpToTheMaximum) {
    auto in = make(GetParam(), 4096);
    play(*in, 1, 64, {{0, note(50, true)}, {3, note(57, true)}});
    for (int n : {1, 17, 256, 4096}) {
        SCOPED_TRACE(n);
        const auto p = play(*in, std::max(1, 24000 / n), n);
        EXPECT_TRUE(p.finite);
        EXPECT_GT(p.peak, 1e-3f);
        EXPECT_LT(p.peak, 4.0f);
        EXPECT_EQ(p.midiOut, 0);
    }
}

TEST_P(Host, EveryPresetPushesItsValuesToTheHost) {
    auto in = make(GetParam(), 512);
    play(*in, 1, 512);
    LilvNode* presetClass = world().node(LV2_PRESETS__Preset);
    LilvNodes* presets = lilv_plugin_get_related(plugin(), presetClass);
    const auto& bank = factoryBank();
    for (std::size_t i = 0; i < bank.presets.size(); ++i) {
        const auto& preset = *bank.presets[i];
        SCOPED_TRACE(preset.id);
        LilvNode* uri = world().node((kUri + ":preset" + std::to_string(i + 1)).c_str());
        ASSERT_TRUE(in->applyPreset(uri));
        lilv_node_free(uri);
        // The preset's port values: its knobs and morph.
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(*in->control("knob" + std::to_string(k + 1)),
                      float(preset.knobs[std::size_t(k)].value));
        EXPECT_EQ(*in->control("morph"), float(preset.morph.value));
        const auto p = play(*in, 2, 512, {{0, note(60, true)}});
        EXPECT_TRUE(p.finite);
        std::map<std::string, float> last;
        for (const auto& s : p.params) last[s.property] = s.value;
        ASSERT_TRUE(last.count(param("morph")));
        EXPECT_EQ(last[param("morph")], float(preset.morph.value));
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(last[param(("knob" + std::to_string(k + 1)).c_str())],
                      float(preset.knobs[std::size_t(k)].value));
        if (preset.id == "cylon-vocoder") {
            const float cylon[7] = {28, 47, 0, 0, 9, 95, 127};
            for (int k = 0; k < 7; ++k)
                EXPECT_EQ(last[param(("knob" + std::to_string(k + 1)).c_str())], cylon[k]) << k;
        }
    }
    lilv_nodes_free(presets);
    lilv_node_free(presetClass);
}

TEST_P(Host, StateTravelsIntoAFreshInstanceAndHostileStatesAreRefused) {
    auto a = make(GetParam(), 512);
    LilvNode* cylon = world().node((kUri + ":preset5").c_str());
    ASSERT_TRUE(a->applyPreset(cylon));
    lilv_node_free(cylon);
    play(*a, 1, 512, {}, {{0, param("knob3"), 99.0f}, {0, param("output"), -3.5f}});
    const std::string saved = a->saveState();
    ASSERT_FALSE(saved.empty());

    auto b = make(GetParam(), 512);
    play(*b, 1, 512);
    ASSERT_TRUE(b->restoreState(saved));
    const auto after = play(*b, 1, 512);
    std::map<std::string, float> last;
    for (const auto& s : after.params) last[s.property] = s.value;
    EXPECT_EQ(last[param("knob3")], 99.0f);
    EXPECT_EQ(last[param("output")], -3.5f);
    EXPECT_EQ(b->saveState(), saved);

    const std::string deep = [] {
        std::string s;
        for (int i = 0; i < 100000; ++i) s += "<a>";
        return s;
    }();
    const std::string bomb =
        "<?xml version=\"1.0\"?><!DOCTYPE ZarnVocoder [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><ZarnVocoder preset=\"&b;\"/>";
    const std::string good = "<ZarnVocoder preset=\"squares\"/>";
    const std::string other = "<Other preset=\"squares\"/>";
    const std::string hostile[] = {
        juceBase64(stateBytes(deep, std::uint32_t(deep.size()))),
        juceBase64(stateBytes(bomb, std::uint32_t(bomb.size()))),
        juceBase64(stateBytes(good, 0)),
        juceBase64(stateBytes(good, 0xFFFFFFFF)),
        juceBase64(stateBytes(other, std::uint32_t(other.size()))),
        juceBase64(std::string(4000000, '<')),
        juceBase64("VC2"),
        "4000.VMjLg.9jD", // more bytes announced than given
        "not base-64 at all",
        "",
    };
    for (const auto& text : hostile) {
        SCOPED_TRACE(text.substr(0, 40));
        b->restoreState(text);
        const auto p = play(*b, 1, 512);
        EXPECT_TRUE(p.finite);
        EXPECT_EQ(b->saveState(), saved);
    }
}

// The last value the plug-in reported for each parameter while it played.
std::map<std::string, float> reported(const std::vector<ParamSet>& sets) {
    std::map<std::string, float> last;
    for (const auto& s : sets) last[s.property] = s.value;
    return last;
}

// Control ports as hosts use them: a value written to a port plays from the next block,
// reaches the parameter (the host hears of it and the saved state holds it), and a port
// the host leaves alone never undoes a preset, a restore or a parameter change.
TEST_P(Host, ControlPortsSetTheParametersAndPortsLeftAloneOverrideNothing) {
    const double rate = GetParam();
    auto in = make(rate, 512);
    play(*in, 4, 512, {{0, note(57, true)}, {0, note(64, true)}});
    const auto loud = play(*in, 4, 512);

    // Plays from the next block: the output trim, down 24 dB, after its 20 ms ramp. What
    // the plug-in reports is gathered from here on: on a slow machine its timer may pass
    // the new value on within these blocks already.
    std::map<std::string, float> seen;
    const auto gather = [&](const auto& played) {
        for (const auto& [uri, v] : reported(played.params)) seen[uri.substr(kUri.size() + 1)] = v;
        return played;
    };
    *in->control("output") = -24.0f;
    gather(play(*in, 3, 512));
    const auto quiet = gather(play(*in, 4, 512));
    EXPECT_LT(quiet.peak, loud.peak * 0.2f);

    // Reaches the parameter within a timer tick or two.
    *in->control("knob3") = 99.0f;
    for (int b = 0; b < int(rate) / 512 && (seen["knob3"] != 99.0f || seen["output"] != -24.0f);
         ++b) {
        gather(play(*in, 1, 512));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(seen["knob3"], 99.0f);
    EXPECT_EQ(seen["output"], -24.0f);
    const std::string saved = in->saveState();
    auto copy = make(rate, 512);
    ASSERT_TRUE(copy->restoreState(saved));
    const auto restored = reported(play(*copy, 1, 512).params);
    EXPECT_EQ(restored.at(param("knob3")), 99.0f);
    EXPECT_EQ(restored.at(param("output")), -24.0f);

    // A preset applied without touching the ports, then a patch:Set: the ports still hold
    // their old values and undo neither.
    LilvNode* cylon = world().node((kUri + ":preset5").c_str());
    ASSERT_TRUE(in->applyPreset(cylon, false));
    lilv_node_free(cylon);
    play(*in, 1, 512, {}, {{0, param("output"), 2.5f}});
    for (int b = 0; b < 40; ++b) {
        play(*in, 1, 512);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(*in->control("knob1"), 40.0f);
    auto after = make(rate, 512);
    ASSERT_TRUE(after->restoreState(in->saveState()));
    const auto kept = reported(play(*after, 1, 512).params);
    const float cylonKnobs[7] = {28, 47, 0, 0, 9, 95, 127};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(kept.at(param(("knob" + std::to_string(k + 1)).c_str())), cylonKnobs[k]) << k;
    EXPECT_EQ(kept.at(param("output")), 2.5f);

    // Values that are not finite leave the parameters alone.
    const std::string before = in->saveState();
    const float inf = std::numeric_limits<float>::infinity();
    for (const char* id : {"knob1", "morph", "input", "voices", "output", "hardware", "adcNoise",
                           "dryDroop", "masterVolume"})
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf}) {
            *in->control(id) = bad;
            EXPECT_TRUE(play(*in, 2, 512).finite) << id;
        }
    for (int b = 0; b < 40; ++b) {
        play(*in, 1, 512);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(in->saveState(), before);
}

// Seconds of the largest samples a float buffer holds, then a voice: the hardware road
// plays that voice as loud as the ideal road after the same input (the converter model's
// DC blocker must not hold the huge input for seconds), and as loud as after ordinary
// input where the preset's own dynamics let go of a full-scale burst at once.
TEST_P(Host, TheHardwareRoadRecoversFromHugeInput) {
    const double rate = GetParam();
    const int n = 512;
    const int before = int(2 * rate) / n, after = int(2.5 * rate) / n;
    const auto powerAfter = [&](int preset, float huge, bool hardware) {
        auto in = make(rate, n);
        LilvNode* uri = world().node((kUri + ":preset" + std::to_string(preset + 1)).c_str());
        EXPECT_TRUE(in->applyPreset(uri));
        lilv_node_free(uri);
        const auto size = std::size_t(n);
        std::vector<float> v(size), l(size), r(size);
        std::int64_t at = 0;
        for (int b = 0; b < before; ++b, at += n) {
            voice(v, rate, at);
            if (huge != 0.0f)
                for (int i = 0; i < n; ++i) v[std::size_t(i)] = (at + i) / 40 % 2 ? huge : -huge;
            in->run(n, v.data(), v.data(), l.data(), r.data(),
                    b == 0 ? std::vector<MidiEvent>{{0, note(57, true)}, {0, note(64, true)}}
                           : std::vector<MidiEvent>{},
                    b == 0 ? std::vector<ParamSet>{{0, param("hardware"), hardware ? 1.0f : 0.0f}}
                           : std::vector<ParamSet>{});
        }
        double sum = 0;
        for (int b = 0; b < after; ++b, at += n) {
            voice(v, rate, at);
            in->run(n, v.data(), v.data(), l.data(), r.data());
            for (int i = 0; i < n; ++i) {
                EXPECT_TRUE(std::isfinite(l[std::size_t(i)]) && std::isfinite(r[std::size_t(i)]));
                sum += double(l[std::size_t(i)]) * l[std::size_t(i)] +
                       double(r[std::size_t(i)]) * r[std::size_t(i)];
            }
        }
        return sum / (2.0 * after * n);
    };
    // Each instance draws its own noise seed, which alone moves preset 0's level by up to
    // 2.6 dB either way: a road's level is the power of three instances.
    const auto rms = [&](int preset, float huge, bool hardware) {
        double power = 0;
        for (int k = 0; k < 3; ++k) power += powerAfter(preset, huge, hardware);
        return std::sqrt(power / 3);
    };
    const auto db = [](double a, double b) { return 20 * std::log10(a / b); };
    // Preset 0's compressed, slow-released voice stays up to 3.5 dB louder for those
    // seconds after a full-scale burst on either road; preset 9 lets go at once.
    for (int preset : {0, 9}) {
        const double ideal = rms(preset, std::numeric_limits<float>::max(), false);
        const double ordinary = rms(preset, 0.0f, true);
        ASSERT_GT(ideal, 1e-4) << preset;
        ASSERT_GT(ordinary, 1e-4) << preset;
        for (float huge : {std::numeric_limits<float>::max(), 1e30f}) {
            const double hardware = rms(preset, huge, true);
            EXPECT_NEAR(db(hardware, ideal), 0.0, 3.0) << "preset " << preset << " after " << huge;
            if (preset == 9) {
                EXPECT_NEAR(db(hardware, ordinary), 0.0, 3.0) << "after " << huge;
            }
        }
    }
}

// patch:Set of a value that is not finite, to each parameter, in the middle of a note: the
// output stays finite and every parameter keeps its value.
TEST_P(Host, NonFiniteParameterValuesAreIgnored) {
    auto in = make(GetParam(), 512);
    play(*in, 4, 512, {{0, note(57, true)}}, {{0, param("knob2"), 33.0f}});
    const std::string before = in->saveState();
    const char* ids[] = {"knob1",  "knob2",    "knob3",    "knob4",    "knob5",
                         "knob6",  "knob7",    "morph",    "input",    "voices",
                         "output", "hardware", "adcNoise", "dryDroop", "masterVolume"};
    const float inf = std::numeric_limits<float>::infinity();
    for (const char* id : ids) {
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf}) {
            SCOPED_TRACE(std::string(id) + " = " + std::to_string(bad));
            // Beside a good change in the same block, which still arrives.
            const auto p =
                play(*in, 8, 512, {}, {{100, param(id), bad}, {200, param("knob2"), 34.0f}});
            EXPECT_TRUE(p.finite);
            play(*in, 1, 512, {}, {{0, param("knob2"), 33.0f}});
        }
    }
    const auto still = play(*in, 8, 512);
    EXPECT_TRUE(still.finite);
    EXPECT_GT(still.peak, 1e-3f);
    EXPECT_EQ(in->saveState(), before);
}

INSTANTIATE_TEST_SUITE_P(Rates, Host, ::testing::Values(44100.0, 48000.0, 96000.0),
                         [](const auto& info) { return std::to_string(int(info.param)); });

TEST(HostRates, AnOddRateIsSilentWithoutLatency) {
    World w(kBundle);
    Instance in(w, w.find(kUri), 44101.0, 256);
    ASSERT_TRUE(in.ok());
    std::vector<float> v(256, 0.3f), l(256), r(256);
    float peak = 0.0f;
    for (int b = 0; b < 50; ++b) {
        in.run(256, v.data(), v.data(), l.data(), r.data(),
               b == 0 ? std::vector<MidiEvent>{{0, note(57, true)}} : std::vector<MidiEvent>{});
        for (int i = 0; i < 256; ++i)
            peak = std::max({peak, std::fabs(l[std::size_t(i)]), std::fabs(r[std::size_t(i)])});
    }
    EXPECT_EQ(peak, 0.0f);
    EXPECT_EQ(in.latency, 0.0f);
}

} // namespace
} // namespace zarn::host
