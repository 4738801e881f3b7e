// Lint of the factory preset documents, read from the source tree: the list, the
// program table, the shape every document shares, the facts other code relies on,
// and checks that each preset can sound (a carrier that runs, a gate, morph targets
// that the synthesis honours with their knob's own law).
#include "patch/json.h"
#include "patch/preset_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef ZARN_PRESET_DIR
#error "ZARN_PRESET_DIR names the folder of the preset documents"
#endif

namespace zarn {

namespace {

using Law = Preset::MorphLaw;

// A law's document word, so that failures read as words.
std::string word(Law law) {
    // The table is indexed by the enumerator's number, so its order must follow Preset::MorphLaw.
    // A number past the end reads as "?" instead of reaching outside the array.
    constexpr const char* words[] = {"step", "tab1", "lin16", "linpw", "tab32", "pitch", "detune"};
    const auto i = static_cast<std::size_t>(law);
    return i < std::size(words) ? words[i] : "?";
}

// Serves both as a plain reader and as the callback that loadPresetBank fetches documents with. A
// file that can't be opened gives an empty string, not an error, so a missing document first shows
// up as a parse failure or a failed comparison.
std::string readPresetFile(const std::string& name) {
    // Binary mode keeps the bytes as stored on every platform. The list test compares shipped.txt
    // byte for byte and checks its size, which line end translation would upset.
    std::ifstream in(std::string(ZARN_PRESET_DIR) + "/" + name, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One expected row per preset, written by hand apart from the documents so that a change to either
// side fails a test. Rows are matched to loaded presets by index, so a row's place matters as much
// as its content.
struct Program {
    const char* id;
    const char* name;
    // True expects the field arch.synthesis to hold 1, false expects 0.
    bool shared;
    bool sidechain;
    int voices;
    const char* midi; // "none", "cc1" or "aftertouch"
    // One law for each morph target, in target order. The length is also the expected number of
    // targets, so an empty list says that the morph drives nothing.
    std::vector<Law> laws;
    int morphValue;
    // Compared with plain equality and no tolerance, so the figure must be the same decimal as in
    // the document.
    double outputTrimDb;
    std::array<const char*, 7> labels;
    const char* morphLabel;
};

// The table is built on the first call and then shared, so references to its rows stay valid for
// the rest of the run. The row order must be that of shipped.txt: the expected list text is made
// from it, and Factory pairs row i with preset i.
const std::vector<Program>& programs() {
    // clang-format off
    static const std::vector<Program> table{
        // id, name, shared, sidechain, voices, morph MIDI, morph laws, morph value, output trim,
        // knob labels, morph label
        {"wp-vocoder", "Deep Vocoder", false, false, 1, "none", {}, 0, 5.6,
         {"Pulse Width", "Detune", "Pulse 2 Width", "Pulse 2 Level",
          "Attack", "Release", "Chorus Amount"},
         "Morph"},
        {"2vocringmod", "2vocringmod", false, true, 1, "none", {}, 0, 11.5,
         {"Level", "Pan Rate", "Ring Level", "Ring Pitch",
          "Ring Depth Mod", "Vocoder Level", "Chorus Amount"},
         "Morph"},
        {"basic-vocoder", "BasicVocoder", false, false, 3, "none", {}, 0, 4.8,
         {"Level", "Osc Coarse", "Vocoder Level", "Waveform",
          "Pulse Detune", "Phaser Center", "Chorus Amount"},
         "Morph"},
        {"try-chordvoc", "ChordVoc", false, false, 1, "cc1", {Law::tab32, Law::tab1}, 0, -1.2,
         {"Vibrato", "Chord Note", "Pitch", "Vibrato Rate",
          "Fifth Detune", "Carrier Highpass", "Chorus Amount"},
         "Vibrato"},
        {"cylon-vocoder", "cylon vocoder", false, false, 1, "none", {Law::lin16}, 48, 0.1,
         {"Osc Coarse", "Pitch Mod", "Follow Attack", "Follow Release",
          "Attack", "Release", "Level"},
         "PW Mod"},
        {"try-harmonysisters", "HarmonySisters", false, false, 1, "none",
         {Law::detune, Law::detune}, 0, -3.0,
         {"Input Boost", "EQ Freq", "EQ Gain", "Comp Threshold",
          "High Level", "Band Level", "Low Level"},
         "Octave Down"},
        {"keyedvocoder", "keyedvocoder", false, false, 1, "none", {}, 0, -2.0,
         {"Osc Coarse", "Dry/Wet", "Low Freq", "Low Gain", "Attack", "Release", "Chorus Amount"},
         "Morph"},
        {"try-manhattantrans", "ManhattanTrans", false, false, 1, "cc1",
         {Law::tab32, Law::tab32}, 0, 0.4,
         {"Osc Pitch", "Saw Pitch", "Track Range", "Track Gain",
          "Vibrato Rate", "Carrier Highpass", "Gate Threshold"},
         "Vibrato"},
        {"try-multivoc", "MultiVoc", true, false, 2, "none", {}, 0, 9.9,
         {"Pulse Level", "Sub 1 Level", "Sub 2 Level", "PWM Depth",
          "PWM Rate", "Gate Smooth", "Voice Lowpass"},
         "Morph"},
        {"noise-choir", "Noise Choir", true, false, 4, "none", {Law::linpw}, 0, 5.1,
         {"Voice Level", "Breath", "Hiss", "Attack", "Release", "Phaser Rate", "Chorus Amount"},
         "Pulse Width"},
        {"try-noisevoc", "NoiseVoc", false, false, 1, "none", {}, 0, -2.1,
         {"Noise Color", "Voice Highpass", "Dry Voice", "Carrier Highpass",
          "Gate Threshold", "Chorus Rate", "Chorus Amount"},
         "Morph"},
        {"try-pulsevoc", "PulseVoc", false, false, 1, "cc1", {Law::tab32, Law::tab1}, 0, -3.3,
         {"Vibrato", "Pulse 2 Detune", "Pulse 3 Detune", "Pulse 1 Width",
          "Pulse 2 Width", "Carrier Highpass", "Chorus Amount"},
         "Vibrato"},
        {"try-robotvoc", "RobotVoc", false, false, 1, "none", {}, 0, 5.9,
         {"Robot Pitch", "Wobble", "Wobble Rate", "Dry Level",
          "Dry Highpass", "Carrier Highpass", "Chorus Amount"},
         "Morph"},
        {"try-sawvoc", "SawVoc", false, false, 1, "cc1", {Law::tab32, Law::tab1}, 0, 0.2,
         {"Vibrato", "Saw 2 Detune", "Saw 3 Detune", "Vibrato Rate",
          "Voice Highpass", "Carrier Highpass", "Chorus Amount"},
         "Vibrato"},
        {"squares", "Squares", false, false, 1, "none", {}, 0, 17.1,
         {"Vibrato 1", "Vibrato 2", "PWM 1", "PWM 2", "LFO 1 Rate", "LFO 2 Rate", "Noise Level"},
         "Morph"},
        {"unvoiced", "unvoiced", false, false, 1, "none",
         {Law::linpw, Law::linpw, Law::linpw}, 16, -2.6,
         {"Level", "Noise Color", "Glide", "Voiced Lowpass",
          "Unvoiced Highpass", "Comp Threshold", "Vocoder Level"},
         "Pulse Width"},
        {"try-unvoicedvocoder02", "UnvoicedVocoder02", false, false, 1, "none",
         {Law::linpw, Law::tab32}, 62, -5.6,
         {"Noise Color", "UV Switch", "Voiced Lowpass", "Unvoiced Highpass",
          "Comp Threshold", "Vocoder Level", "Pulse Detune"},
         "Third Pulse"},
        {"vc-tolv-vocoder2", "VC_TolvVocoder2", true, false, 1, "cc1", {Law::tab32}, 92, -0.5,
         {"EQ Freq", "EQ Gain", "Gate Threshold", "Attack", "Release", "Comp Threshold", "Booster"},
         "Vibrato"},
        {"try-vocalencoder03", "VocalEncoder03", false, false, 1, "none", {}, 0, -6.0,
         {"Vocoder Level", "Osc Coarse", "PWM Rate", "PWM Depth",
          "Pulse Detune", "Comp Threshold", "Comp Ratio"},
         "Morph"},
        {"vocoder-2", "Vocoder 2", false, false, 1, "aftertouch", {Law::tab32}, 0, 8.8,
         {"Pulse Width", "PW Follow", "Glide", "Follow Attack",
          "Follow Release", "Vibrato Rate", "Release"},
         "Vibrato"},
        {"try-wierdaccent", "WierdAccent", false, false, 1, "none", {Law::pitch}, 0, -3.5,
         {"Accent", "Pulse 2 Detune", "Accent Glide", "Accent Release",
          "Accent Band", "Pulse 1 Width", "Chorus Amount"},
         "Pitch"},
    };
    // clang-format on
    return table;
}

// Reads an integer field by name. The function returns a value, so it can't use a fatal ASSERT: an
// unknown name, or a field without an integer, records a failure and yields 0 to let the test go
// on. A 0 therefore means a real zero only when no failure was logged.
int value(const Patch& patch, const std::string& name) {
    const int32* v = patchValue(patch, patchValueIndex(name));
    EXPECT_NE(v, nullptr) << name;
    return v ? *v : 0;
}

// Each field owns four consecutive value indices, so dividing by four finds its name: indices 8 to
// 11 all give entry 2. The index must be a valid one, because -1 / 4 truncates to 0 and would name
// the first field.
std::string fieldName(int valueIndex) {
    return std::string(patchFieldNames()[static_cast<std::size_t>(valueIndex / 4)]);
}

// One parsed document: the raw tree next to the preset that the parser made.
struct Loaded {
    // Owns the parsed tree that the pointers in the two containers below point into, so it must
    // live as long as they are used.
    json::Value root;
    // Not owned: it points at a preset held by the bank of the same Factory.
    const Preset* preset = nullptr;
    // The fields in document order, each with the value of its last setting.
    std::map<std::string, const json::Value*> fields;
    // One map for each block, in block order, next to the merged view above. It keeps a setting
    // that a later block overrides, which the merged map can no longer show.
    std::vector<std::map<std::string, const json::Value*>> blocks;
};

// Loads the whole set once for all tests. Members initialise in declaration order, so the list
// text must stay declared before the bank that is built from it.
struct Factory {
    std::string shipped = readPresetFile("shipped.txt");
    PresetBank bank = loadPresetBank(shipped, readPresetFile);
    std::vector<Loaded> docs;

    // Works in two passes: the first parses each document and ties it to its preset, the second
    // indexes the fields by pointer. Failures found here are reported in whichever test calls
    // factory() first.
    Factory() {
        // Stops at the shorter of the two lists, so a bank that lost presets gives fewer documents
        // instead of a read past its end. The tests that need the full set compare the sizes
        // first.
        for (std::size_t i = 0; i < programs().size() && i < bank.presets.size(); ++i) {
            Loaded d;
            std::string err;
            // A constructor can't hold a fatal ASSERT, which returns from the function it is in,
            // so a parse error is recorded and the loop carries on.
            EXPECT_TRUE(
                json::parse(readPresetFile(std::string(programs()[i].id) + ".json"), d.root, err))
                << err;
            d.preset = bank.presets[i].get();
            docs.push_back(std::move(d));
        }
        // The pointers are taken only now that docs has its final size. Taken in the loop above,
        // they would depend on the tree keeping its addresses while documents are moved in and the
        // vector grows.
        for (Loaded& d : docs) {
            if (const json::Value* blocks = d.root.get("blocks")) {
                for (const json::Value& block : blocks->items) {
                    // An entry is added even for a block without fields, so that positions in
                    // d.blocks match positions in the document.
                    auto& inBlock = d.blocks.emplace_back();
                    // Both maps get the address of the same node. A field that is set again
                    // replaces its entry in d.fields but not in the earlier block's map: with
                    // vca.on at 0 in one block and 1 in a later one, d.fields ends at the 1 while
                    // both blocks keep their own value.
                    if (const json::Value* fields = block.get("fields"))
                        for (const auto& [key, v] : fields->members)
                            d.fields[key] = inBlock[key] = &v;
                }
            }
        }
    }

    // Finds a document by id through the row at the same index. An unknown id fails the test and
    // then falls back to the first document, because a reference has to be returned; this needs at
    // least one document loaded.
    const Loaded& doc(const std::string& id) const {
        for (std::size_t i = 0; i < docs.size(); ++i)
            if (programs()[i].id == id) return docs[i];
        ADD_FAILURE() << id;
        return docs.front();
    }
};

// Loaded on first use and kept until the program ends, so that the tests share one read of the
// files and the pointers inside stay valid. It is const because a change made by one test would
// reach the others.
const Factory& factory() {
    static const Factory f;
    return f;
}

TEST(FactoryPresets, ListNamesTheDocumentsInProgramOrder) {
    const Factory& f = factory();
    std::string expected = "# Presets embedded in the plugin, in program order.\n";
    for (const Program& p : programs()) expected += std::string(p.id) + "\n";
    // Whole text equality covers the heading line, the order, the line ends and the final newline
    // at once.
    EXPECT_EQ(f.shipped, expected);
    // Pins the size apart from the table, so changing table and list together still fails here: 52
    // bytes of heading, 270 of ids and 21 newlines make 343.
    EXPECT_EQ(f.shipped.size(), 343u);

    EXPECT_EQ(f.bank.errors, "");
    // Fatal, because front() and back() below need a bank that isn't empty.
    ASSERT_EQ(f.bank.presets.size(), programs().size());
    EXPECT_EQ(f.bank.presets.front()->name, "Deep Vocoder");
    EXPECT_EQ(f.bank.presets.back()->name, "WierdAccent");

    // The same list written with CR LF, blank and comment lines and spaces loads the
    // same bank.
    std::string variant = "\r\n  # factory set\r\n\r\n";
    // Each id gets a tab and a space before it and two spaces after it, then a bare "#" line and a
    // line holding one space. The loader must trim the id and skip both extra lines.
    for (const Program& p : programs()) variant += std::string("\t ") + p.id + "  \r\n#\r\n \r\n";
    const PresetBank again = loadPresetBank(variant, readPresetFile);
    EXPECT_EQ(again.errors, "");
    ASSERT_EQ(again.presets.size(), f.bank.presets.size());
    for (std::size_t i = 0; i < again.presets.size(); ++i)
        EXPECT_EQ(again.presets[i]->id, f.bank.presets[i]->id);
}

TEST(FactoryPresets, EachPresetMatchesItsProgramRow) {
    const Factory& f = factory();
    // Fatal, because the loop indexes the documents by table row.
    ASSERT_EQ(f.docs.size(), programs().size());
    for (std::size_t i = 0; i < programs().size(); ++i) {
        const Program& row = programs()[i];
        const Preset& p = *f.docs[i].preset;
        SCOPED_TRACE(row.id);
        EXPECT_EQ(p.id, row.id);
        EXPECT_EQ(p.name, row.name);
        EXPECT_EQ(p.credit, "Quorvane");
        EXPECT_EQ(p.status, "exact");
        EXPECT_EQ(value(p.patch, "arch.synthesis"), row.shared ? 1 : 0);
        EXPECT_EQ(p.sidechainCarrier, row.sidechain);
        EXPECT_EQ(p.defaultVoices, row.voices);
        EXPECT_EQ(value(p.patch, "midi.voices"), row.voices);
        // Turns the row's word into the stored number: "none" is 0, a word starting with 'a' is 1
        // and the remaining one is 2. So "cc1" expects 2 here and controller number 1 on the next
        // line.
        EXPECT_EQ(p.morphMidi, std::string(row.midi) == "none" ? 0 : row.midi[0] == 'a' ? 1 : 2);
        EXPECT_EQ(p.morphCc, std::string(row.midi) == "cc1" ? 1 : 0);
        EXPECT_TRUE(p.calibrated);
        EXPECT_EQ(p.inputTrimDb, 0.0);
        EXPECT_EQ(p.outputTrimDb, row.outputTrimDb);

        for (std::size_t k = 0; k < 7; ++k) {
            const Preset::Knob& knob = p.knobs[k];
            EXPECT_EQ(knob.label, row.labels[k]);
            // Fatal, because the next line reads the first target.
            ASSERT_EQ(knob.targetCount, 1) << knob.label;
            const Preset::Target& t = knob.targets[0];
            EXPECT_EQ(t.min, 0);
            // The table doesn't say which top value belongs to which knob, so this only checks
            // that the value is one of a known few: 84 passes, 100 fails.
            const std::set<int> selectorMax{3, 42, 66, 84, 127};
            EXPECT_TRUE(selectorMax.count(t.max)) << knob.label << " max " << t.max;
        }
        EXPECT_EQ(p.morph.label, row.morphLabel);
        EXPECT_EQ(p.morph.value, row.morphValue);
        // Fatal, so that the loop below never reads a target that the preset doesn't have.
        ASSERT_EQ(p.morph.targetCount, static_cast<int>(row.laws.size()));
        for (std::size_t t = 0; t < row.laws.size(); ++t) {
            EXPECT_EQ(word(p.morph.targets[t].law), word(row.laws[t]));
            EXPECT_EQ(p.morph.targets[t].min, 0);
            EXPECT_EQ(p.morph.targets[t].max, 127);
        }
    }
}

// Compares the top level names as an ordered list, so a member that is missing, added or moved
// fails. The other checks bound the number of blocks and fields and collect the odd cases over all
// documents, to be compared once at the end.
TEST(FactoryPresets, DocumentsShareOneShape) {
    const std::vector<std::string> members{
        "format",  "id",     "name",      "credit",        "source",      "notes",  "status",
        "shipped", "voices", "synthesis", "bandMapOrigin", "carrier",     "blocks", "knobsNotShown",
        "knobs",   "morph",  "ignored",   "inputTrimDb",   "outputTrimDb"};
    // The only field values that are not integers: five gain-stage texts.
    const std::set<std::string> texts{
        "2vocringmod carrier.synthGain off", "2vocringmod carrier.scR unity",
        "try-harmonysisters vg.gain amp:127", "try-manhattantrans ptrk.gain amp:38",
        "vc-tolv-vocoder2 pg.gain amp:105"};
    std::set<std::string> foundTexts;
    int withoutKnobsNotShown = 0;
    for (const Loaded& d : factory().docs) {
        SCOPED_TRACE(d.preset->id);
        std::vector<std::string> keys;
        for (const auto& m : d.root.members) keys.push_back(m.first);
        std::vector<std::string> want = members;
        // This member is the only optional one. It is taken out of the expected list just for a
        // document that lacks it, so its place is still checked elsewhere, and the count at the
        // end allows exactly one such document.
        if (!d.root.get("knobsNotShown")) {
            ++withoutKnobsNotShown;
            want.erase(std::find(want.begin(), want.end(), "knobsNotShown"));
        }
        EXPECT_EQ(keys, want);
        // The name check above doesn't stop the test when it fails, so the pointer is checked
        // before it is used.
        ASSERT_NE(d.root.get("shipped"), nullptr);
        EXPECT_EQ(d.root.get("shipped")->kind, json::Value::Kind::boolean);
        EXPECT_TRUE(d.root.get("shipped")->boolean);
        std::vector<std::string> voiceKeys;
        for (const auto& m : d.root.get("voices")->members) voiceKeys.push_back(m.first);
        EXPECT_EQ(voiceKeys, (std::vector<std::string>{"file", "velm", "default"}));

        const auto& blocks = d.root.get("blocks")->items;
        EXPECT_GE(blocks.size(), 5u);
        EXPECT_LE(blocks.size(), 10u);
        std::size_t entries = 0;
        for (const json::Value& block : blocks) {
            ASSERT_NE(block.get("block"), nullptr);
            EXPECT_EQ(block.get("block")->kind, json::Value::Kind::string);
            ASSERT_NE(block.get("modules"), nullptr);
            EXPECT_EQ(block.get("modules")->kind, json::Value::Kind::array);
            for (const auto& [key, v] : block.get("fields")->members) {
                // Counts settings, not distinct fields: a field set in two blocks adds two to the
                // total that the limits below apply to.
                ++entries;
                // Text values are gathered with their preset and field, then compared as a set
                // after the loop. That way an expected text that has vanished fails just like a
                // new one. Anything else must be an integer number.
                if (v.kind == json::Value::Kind::string)
                    foundTexts.insert(d.preset->id + " " + key + " " + v.text);
                else
                    EXPECT_TRUE(v.kind == json::Value::Kind::number && v.isInteger) << key;
            }
        }
        EXPECT_GE(entries, 50u);
        EXPECT_LE(entries, 96u);
        // Looked up in the merged fields, so it doesn't matter which block sets them.
        for (const char* required : {"arch.synthesis", "midi.voices", "voc.level", "out.level"})
            EXPECT_TRUE(d.fields.count(required)) << required;
    }
    EXPECT_EQ(foundTexts, texts);
    EXPECT_EQ(withoutKnobsNotShown, 1);
}

TEST(FactoryPresets, FactsThatOtherCodeReliesOn) {
    const Factory& f = factory();

    // The sidechain preset: its carrier stages, and vca.on set twice, the last winning.
    const Loaded& ring = f.doc("2vocringmod");
    // With at least four blocks, the third and the last are different ones, which the comparison
    // of the two vca.on settings depends on.
    ASSERT_GE(ring.blocks.size(), 4u);
    // Checked first because at() throws when the key is absent.
    ASSERT_TRUE(ring.blocks[2].count("vca.on"));
    EXPECT_EQ(ring.blocks[2].at("vca.on")->integer, 0);
    ASSERT_TRUE(ring.blocks.back().count("vca.on"));
    EXPECT_EQ(ring.blocks.back().at("vca.on")->integer, 1);
    EXPECT_EQ(value(ring.preset->patch, "vca.on"), 1);
    EXPECT_EQ(ring.preset->patch.carrierSynthGain, GainStage::off());
    EXPECT_EQ(ring.preset->patch.carrierScR, GainStage::unity());
    // With the sidechain carrier switched off, makePatch must turn the two stages round: the
    // document's off and unity become unity and off. The parsed preset itself keeps the document's
    // values, so only a patch that has been made shows this.
    Controls internal = presetControls(*ring.preset);
    internal.sidechainCarrier = false;
    const Patch played = makePatch(*ring.preset, internal);
    EXPECT_EQ(played.carrierSynthGain, GainStage::unity());
    EXPECT_EQ(played.carrierScR, GainStage::off());

    std::set<std::string> shared, leaveVcaEnvelope, leaveButOn;
    int cc1 = 0, aftertouch = 0, detunePresets = 0, pitchPresets = 0;
    for (const Loaded& d : f.docs) {
        const Preset& p = *d.preset;
        if (value(p.patch, "arch.synthesis") == 1) shared.insert(p.id);
        // The condition counts as 0 or 1, so the sum is the number of presets that meet it.
        cc1 += p.morphMidi == 2 && p.morphCc == 1;
        aftertouch += p.morphMidi == 1;
        // Asks whether the document mentions one of the envelope fields at all. The patch can't
        // answer that, since it holds a value for a field whether or not the document set it.
        const bool setsEnvelope = d.fields.count("vca.attack") || d.fields.count("vca.decay") ||
                                  d.fields.count("vca.sustain") || d.fields.count("vca.release");
        if (!setsEnvelope) {
            leaveVcaEnvelope.insert(p.id);
            // Narrows the group to presets that switch the VCA on without giving it an envelope of
            // their own. Just one is expected, so a new one has to be added here on purpose.
            if (value(p.patch, "vca.on") != 0) leaveButOn.insert(p.id);
        }
        // Flags for each preset, not for each target: HarmonySisters has two detune targets but
        // adds only one to the count.
        bool detune = false, pitch = false;
        for (int t = 0; t < p.morph.targetCount; ++t) {
            detune |= p.morph.targets[t].law == Law::detune;
            pitch |= p.morph.targets[t].law == Law::pitch;
        }
        detunePresets += detune;
        pitchPresets += pitch;
    }
    EXPECT_EQ(shared, (std::set<std::string>{"try-multivoc", "noise-choir", "vc-tolv-vocoder2"}));
    EXPECT_EQ(cc1, 5);
    EXPECT_EQ(aftertouch, 1);
    EXPECT_EQ(leaveVcaEnvelope.size(), 15u);
    EXPECT_FALSE(leaveVcaEnvelope.count("2vocringmod"));
    EXPECT_EQ(leaveButOn, (std::set<std::string>{"try-multivoc"}));
    EXPECT_EQ(detunePresets, 1);
    EXPECT_EQ(pitchPresets, 1);

    // The two detune targets must refer to each other. The coarse one has range -12 and names
    // slv1.fine as partner with range 0; the fine one has range 0 and names slv1.detune as partner
    // with range -12. Changing one side alone breaks the pair.
    const Preset::Knob& sisters = f.doc("try-harmonysisters").preset->morph;
    ASSERT_EQ(sisters.targetCount, 2);
    const Preset::Target& coarse = sisters.targets[0];
    const Preset::Target& fine = sisters.targets[1];
    EXPECT_EQ(fieldName(coarse.field), "slv1.detune");
    EXPECT_EQ(coarse.range, -12);
    EXPECT_TRUE(coarse.coarse);
    EXPECT_EQ(coarse.partner, patchValueIndex("slv1.fine"));
    EXPECT_EQ(coarse.partnerRange, 0);
    EXPECT_EQ(fieldName(fine.field), "slv1.fine");
    EXPECT_EQ(fine.range, 0);
    EXPECT_FALSE(fine.coarse);
    EXPECT_EQ(fine.partner, patchValueIndex("slv1.detune"));
    EXPECT_EQ(fine.partnerRange, -12);

    // The pitch law has a single target that carries its second field along: osc1.coarse moves
    // over a range of 25, and osc1.fine is named as its pair with range 0.
    const Preset::Target& accent = f.doc("try-wierdaccent").preset->morph.targets[0];
    EXPECT_EQ(fieldName(accent.field), "osc1.coarse");
    EXPECT_EQ(accent.range, 25);
    EXPECT_EQ(accent.pair, patchValueIndex("osc1.fine"));
    EXPECT_EQ(accent.pairRange, 0);
}

// Spells out one whole document, so that a parser or document change which the looser checks let
// through is caught here. Blocks and fields are compared by position, so their order counts too.
TEST(FactoryPresets, CylonDocumentHoldsItsBlocksKnobsAndMorphExactly) {
    const Loaded& d = factory().doc("cylon-vocoder");
    const std::vector<std::vector<std::pair<const char*, int>>> blocks{
        {{"midi.voices", 1}, {"midi.bendRange", 2}, {"midi.octaveShift", 2}, {"arch.synthesis", 0}},
        {{"io.voiceInput", 1}, {"mod.mix", 2}, {"mod.xfade", 64}},
        {{"vef.attack", 0}, {"vef.release", 0}},
        {{"osc1.type", 2},
         {"osc1.coarse", 28},
         {"osc1.fine", 64},
         {"osc1.kbt", 64},
         {"osc1.pw", 64},
         {"osc1.wave", 3},
         {"route.osc1.pitch1.amount", 47},
         {"route.osc1.pitch1.src", 3},
         {"route.osc1.pitch2.amount", 0},
         {"route.osc1.pitch2.src", 0},
         {"route.osc1.pwm.amount", 0},
         {"route.osc1.pwm.src", 6},
         {"vca.on", 0}},
        {{"voc.band1", 2},
         {"voc.band2", 3},
         {"voc.band3", 4},
         {"voc.band4", 6},
         {"voc.band5", 7},
         {"voc.band6", 8},
         {"voc.band7", 9},
         {"voc.band8", 10},
         {"voc.band9", 11},
         {"voc.band10", 12},
         {"voc.band11", 13},
         {"voc.band12", 14},
         {"voc.band13", 15},
         {"voc.band14", 16},
         {"voc.band15", 0},
         {"voc.band16", 0},
         {"voc.level", 127},
         {"voc.emphasis", 1},
         {"voc.monitor", 0}},
        {{"outvca.shape", 0},
         {"outvca.attack", 9},
         {"outvca.decay", 77},
         {"outvca.sustain", 127},
         {"outvca.release", 95},
         {"outvca.invert", 0},
         {"outvca.on", 1},
         {"outvca.gate", 1}},
        {{"out.level", 127}},
    };
    const auto& items = d.root.get("blocks")->items;
    ASSERT_EQ(items.size(), blocks.size());
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const auto& members = items[b].get("fields")->members;
        // Fatal, because the loop below uses one index for both lists.
        ASSERT_EQ(members.size(), blocks[b].size()) << "block " << b;
        for (std::size_t i = 0; i < members.size(); ++i) {
            EXPECT_EQ(members[i].first, blocks[b][i].first);
            EXPECT_EQ(members[i].second.integer, blocks[b][i].second) << members[i].first;
        }
    }
    const std::vector<std::pair<const char*, const char*>> knobs{
        {"Osc Coarse", "osc1.coarse"},   {"Pitch Mod", "route.osc1.pitch1.amount"},
        {"Follow Attack", "vef.attack"}, {"Follow Release", "vef.release"},
        {"Attack", "outvca.attack"},     {"Release", "outvca.release"},
        {"Level", "out.level"}};
    // The position in the list is the knob number, so swapping two knobs fails even if both keep
    // their fields.
    for (std::size_t k = 0; k < knobs.size(); ++k) {
        EXPECT_EQ(d.preset->knobs[k].label, knobs[k].first);
        EXPECT_EQ(fieldName(d.preset->knobs[k].targets[0].field), knobs[k].second);
        EXPECT_EQ(d.preset->knobs[k].targets[0].max, 127);
    }
    const Preset::Target& morph = d.preset->morph.targets[0];
    EXPECT_EQ(fieldName(morph.field), "route.osc1.pwm.amount");
    EXPECT_EQ(morph.range, 50);
    EXPECT_EQ(morph.law, Law::lin16);

    // At its stored controls the morph fills word slot 0 and leaves the field alone.
    const Preset& p = *d.preset;
    const Patch played = makePatch(p, presetControls(p));
    // The field is 0, the range 50 and the stored morph 48. 50 * 48 / 128 is 18.75, and 18.75 *
    // 65536 is 1228800, the expected word. It keeps the fraction that a whole field value would
    // lose.
    EXPECT_EQ(played.morphWords[0], (MorphWord{476, 1228800}));
    // An index of -1 marks a slot that no morph target uses.
    for (std::size_t s = 1; s < played.morphWords.size(); ++s)
        EXPECT_EQ(played.morphWords[s].valueIndex, -1);
    // Still the document's 0: the morph amount travels in the word alone.
    EXPECT_EQ(value(played, "route.osc1.pwm.amount"), 0);
}

// Building a patch applies the knobs and the morph on top of the parsed fields. At the positions
// stored with the preset this must give back the document's own numbers, or a preset would change
// merely by being loaded.
TEST(FactoryPresets, StoredControlsPlayTheDocumentsFields) {
    for (const Loaded& d : factory().docs) {
        SCOPED_TRACE(d.preset->id);
        const Patch played = makePatch(*d.preset, presetControls(*d.preset));
        for (const auto& [name, v] : d.fields) {
            // The gain stage texts have no integer to compare, so they are passed over.
            if (v->kind == json::Value::Kind::number) {
                EXPECT_EQ(value(played, name), v->integer) << name;
            }
        }
        // And nothing else moved: every integer field is the parsed one.
        const auto names = patchFieldNames();
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Multiplying by four gives the first value index of field i, the reverse of
            // fieldName. Fields without an integer value give null and are skipped. This pass also
            // covers fields that the document never mentions.
            const int32* now = patchValue(played, static_cast<int>(i * 4));
            if (now) {
                EXPECT_EQ(*now, *patchValue(d.preset->patch, static_cast<int>(i * 4))) << names[i];
            }
        }
    }
}

// The law each morph-honoured field's knob follows; a word-producing morph target
// must use it so that morph 0 sounds like the knob.
std::map<std::string, Law> honouredWordFields() {
    // Keyed by full field name. A field that isn't listed counts as one that takes no morph word,
    // so EachPresetCanSound fails if a preset aims such a target at it.
    std::map<std::string, Law> m;
    for (const char* osc : {"osc1", "osc2"}) {
        const std::string o = osc;
        m["route." + o + ".pitch1.amount"] = Law::tab32;
        m["route." + o + ".pitch2.amount"] = Law::tab32;
        m["route." + o + ".pwm.amount"] = Law::lin16;
        m[o + ".pw"] = Law::linpw;
        m[o + ".kbt"] = Law::lin16;
    }
    // These three get only a width and a width modulation entry, without the pitch routes and kbt
    // of the two oscillators.
    for (const char* slv : {"slv1", "slv2", "slv3"}) {
        m[std::string(slv) + ".pw"] = Law::linpw;
        m["route." + std::string(slv) + ".pwm.amount"] = Law::lin16;
    }
    return m;
}

// Carrier source numbers with their level fields.
const std::array<const char*, 15> kSourceLevels{
    "osc1.level",  "osc2.level", "slv1.level", "slv2.level", "slv3.level",
    "noise.level", "sb.level",   "drum.level", "nkey.level", "vdiv.aLevel",
    "vdiv.bLevel", "slv4.level", "spk.level",  "sub.levelA", "sub.levelB"};

// Takes the oscillator number counted from 1. Type 1 is accepted here but not in sourceRuns: it
// can lead a follower without being a sounding source itself.
bool oscMakesFrequency(const Patch& p, int n) {
    const int type = value(p, "osc" + std::to_string(n) + ".type");
    return type >= 1 && type <= 5;
}

// Whether carrier source `src` produces sound in this patch (for the sources the
// factory set uses; the others count as silent).
bool sourceRuns(const Patch& p, int src) {
    // Sources 0 and 1 are osc1 and osc2, hence the added one.
    if (src == 0 || src == 1) {
        const int type = value(p, "osc" + std::to_string(src + 1) + ".type");
        return type >= 2 && type <= 5;
    }
    // Sources 2 to 4 are slv1 to slv3, hence the subtracted one: source 3 reads slv2.
    if (src >= 2 && src <= 4) {
        const std::string s = "slv" + std::to_string(src - 1);
        const int type = value(p, s + ".type");
        const int master = value(p, s + ".master");
        // Master 2 needs no oscillator. Master 0 depends on osc1 and other values on osc2, so a
        // follower with a valid type still counts as silent when its master makes no frequency.
        const bool followed = master == 2 || oscMakesFrequency(p, master == 0 ? 1 : 2);
        return type >= 1 && type <= 3 && followed;
    }
    if (src == 5) return value(p, "noise.on") != 0;
    return false;
}

// Judges from field values alone, without rendering audio, whether a preset at its stored controls
// has a working carrier, something that gates it, and morph targets that have an effect.
TEST(FactoryPresets, EachPresetCanSound) {
    const auto honoured = honouredWordFields();
    for (const Loaded& d : factory().docs) {
        const Preset& preset = *d.preset;
        SCOPED_TRACE(preset.id);
        Controls controls = presetControls(preset);
        controls.sidechainCarrier = false; // as the processor plays every preset
        const Patch p = makePatch(preset, controls);
        EXPECT_TRUE(p.carrierSynthGain.on);

        // A carrier that runs.
        std::set<int> sources, selected;
        if (value(p, "cmix.type") == 1) {
            for (const char* s : {"cmix.src1", "cmix.src2", "cmix.src3"}) {
                const int src = value(p, s);
                // Numbers outside 0 to 14 name no source, and they would index past the level
                // table.
                if (src < 0 || src >= 15) continue;
                // Selected holds each source in the mixer, while sources holds only those with a
                // level above zero. The morph check needs the first: a source resting at level 0
                // can still be one that the morph brings in.
                selected.insert(src);
                if (value(p, kSourceLevels[src]) > 0) sources.insert(src);
            }
        } else {
            // Without the mixer a single source feeds the carrier directly, so no level is looked
            // at and selected stays empty.
            EXPECT_EQ(value(p, "cmix.type"), 0);
            sources.insert(value(p, "cmix.direct"));
        }
        EXPECT_FALSE(sources.empty());
        // Each audible source has to run, not just one of them, so a mixer input that is turned up
        // but dead fails.
        for (int src : sources) EXPECT_TRUE(sourceRuns(p, src)) << "carrier source " << src;

        // A gate: the carrier VCA on the note gate, the output VCA or a post envelope.
        const bool carrierGate = value(p, "vca.on") && value(p, "vca.gate") == 0;
        const bool outputGate = value(p, "outvca.on") != 0;
        const int post = value(p, "post.position");
        // An envelope at position 0, 1 or 3 counts by itself; at position 2 it counts only while
        // omix.on is set.
        const bool postGate = value(p, "post.on") && (post == 0 || post == 1 || post == 3 ||
                                                      (post == 2 && value(p, "omix.on")));
        // One of the three is enough. The cylon preset has vca.on at 0 and passes through
        // outvca.on at 1.
        EXPECT_TRUE(carrierGate || outputGate || postGate);
        if (value(p, "arch.synthesis") == 1) {
            EXPECT_TRUE(carrierGate) << "shared synthesis gates with the carrier VCA";
        }

        // Word-producing morph targets on fields the synthesis honours, by their own law.
        for (int t = 0; t < preset.morph.targetCount; ++t) {
            const Preset::Target& target = preset.morph.targets[t];
            // Only these three laws produce a morph word. Targets with the step, tab1, pitch or
            // detune law are passed over.
            if (target.law != Law::lin16 && target.law != Law::linpw && target.law != Law::tab32)
                continue;
            const std::string field = fieldName(target.field);
            const auto level = std::find(kSourceLevels.begin(), kSourceLevels.end(), field);
            // A level field must use tab32, and its source must be in the mixer and running, or
            // the morph would move something that can't be heard.
            if (level != kSourceLevels.end()) {
                EXPECT_EQ(word(target.law), "tab32") << field;
                EXPECT_EQ(value(p, "cmix.type"), 1) << field;
                // The place in the table is the source number: slv3.level is entry 4, which is
                // source 4.
                const int src = static_cast<int>(level - kSourceLevels.begin());
                EXPECT_TRUE(selected.count(src)) << field;
                EXPECT_TRUE(sourceRuns(p, src)) << field;
            } else {
                // Fatal, because at() on the next line throws for a field that isn't in the map.
                ASSERT_TRUE(honoured.count(field)) << field << " takes no morph word";
                EXPECT_EQ(word(target.law), word(honoured.at(field))) << field;
            }
        }
    }
}

} // namespace
} // namespace zarn
