/*
 * Exercises preset parsing, the morph arithmetic, building a patch from a preset plus controls,
 * and MIDI control of the morph. The parser tests start from one valid JSON document and swap
 * short pieces of its text, so a failing case points at one check. The morph tests pin the pure
 * functions down with numbers; the patch tests then build presets by hand through small helpers
 * and look for the same arithmetic in the resulting patch. A replaced global operator new feeds a
 * counter, which the last test reads just before and just after the calls meant for the audio
 * thread.
 */
#include "patch/preset.h"

#include "dsp/tables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// Counts every allocation of the test program, so that the audio-thread functions
// can be shown to allocate nothing.
namespace {
// Constant-initialised, so it is ready before the dynamic initialiser of kDocument allocates. It
// is atomic because operator new may be called from more than one thread.
std::atomic<long> allocations{0};
}

// The default operator new[] forwards here, so array allocations are counted too. A size of 0 is
// raised to 1 because malloc(0) may return null, which would otherwise be taken for exhausted
// memory and throw.
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Has to be replaced together with operator new: the memory comes from malloc, so it must go back
// through free.
void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may call this sized form when it knows the size of the object, so it must release
// memory in the same way as the one above.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace zarn {
namespace {

using Law = Preset::MorphLaw;

// A small valid document: shared synthesis, four voices, a knob on osc1.coarse,
// a range knob, a knob on a gain-stage term, and a morph with a pitch and a
// detune pair.
const std::string kDocument = R"({
  "format": "zarn-preset 1",
  "id": "test-sound", "name": "Test Sound", "credit": "Tester", "status": "exact",
  "notes": "ignored",
  "blocks": [
    {"block": "one", "fields": {"arch.synthesis": 1, "midi.voices": 4, "osc1.coarse": 70,
                                "osc1.kbt": "71", "osc1.pw": 30}},
    {"block": "two", "fields": {"vg.gain": "amp:105", "slv1.detune": 60, "mod.gainR": "unity"}}
  ],
  "synthesis": "shared",
  "carrier": "internal",
  "voices": {"default": 4, "file": "x"},
  "knobs": [
    {"label": "Pitch", "value": 70, "tarrow": "up",
     "targets": [{"field": "osc1.coarse", "min": 0, "max": 127}]},
    {"label": "Width", "value": 64, "targets": [{"field": "osc1.pw", "min": 20, "max": 40}]},
    {"label": "Gain", "value": 105, "targets": [{"field": "vg.gain[0]", "min": 0, "max": 127}]},
    {"label": "K4", "value": 0, "targets": []},
    {"label": "K5", "value": 0, "targets": []},
    {"label": "K6", "value": 0, "targets": []},
    {"label": "K7", "value": 127, "targets": []}
  ],
  "morph": {"label": "Morph", "value": 10, "midi": "cc1", "targets": [
    {"field": "osc2.coarse", "min": 0, "max": 127, "range": 12, "law": "pitch",
     "pair": "osc2.fine", "pairRange": 0},
    {"field": "slv1.detune", "min": 0, "max": 127, "range": -12, "law": "detune",
     "partner": "slv1.fine", "partnerRange": 0, "coarse": 1},
    {"field": "osc1.level", "min": 0, "max": 127, "range": -50, "law": "tab32"}
  ]}
})";

// Replaces the first occurrence only, and works on a copy, so kDocument stays intact for the next
// case. That matters for repeated text: "value": 0, "targets" occurs for K4, K5 and K6, and only
// K4 is changed. If the text is not found, the test fails but the unchanged document is still
// returned.
std::string mutate(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns a string.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(PresetParser, ReadsAValidDocument) {
    Preset p;
    // Seeded with a marker to show that a successful parse leaves the error string alone.
    std::string err = "untouched";
    ASSERT_TRUE(parsePreset(kDocument, p, err)) << err;
    EXPECT_EQ(err, "untouched");
    EXPECT_EQ(p.id, "test-sound");
    EXPECT_EQ(p.name, "Test Sound");
    EXPECT_EQ(p.credit, "Tester");
    EXPECT_EQ(p.status, "exact");
    EXPECT_EQ(p.patch.archSynthesis, 1);
    EXPECT_EQ(p.patch.osc[0].coarse, 70);
    EXPECT_EQ(p.patch.osc[0].kbt, 71); // an integer field given as a string
    EXPECT_EQ(p.patch.vcaAttack, 0);   // record default, not the Init sound's 23
    EXPECT_TRUE(p.patch.modGainR.on);
    EXPECT_EQ(p.defaultVoices, 4);
    EXPECT_FALSE(p.sidechainCarrier);
    EXPECT_FALSE(p.calibrated);
    EXPECT_EQ(p.knobs[0].label, "Pitch");
    EXPECT_EQ(p.knobs[0].tarrow, "up");
    EXPECT_EQ(p.knobs[0].targetCount, 1);
    // Targets hold the index given by patchValueIndex, not the field's name.
    EXPECT_EQ(p.knobs[0].targets[0].field, patchValueIndex("osc1.coarse"));
    // A gain-stage term is addressed by its position in brackets. The term exists here because the
    // document sets vg.gain to "amp:105".
    EXPECT_EQ(p.knobs[2].targets[0].field, patchValueIndex("vg.gain[0]"));
    EXPECT_EQ(p.knobs[3].targetCount, 0);
    // Slots beyond targetCount must stay equal to a default-constructed Target.
    EXPECT_EQ(p.knobs[3].targets[0], Preset::Target{});
    EXPECT_EQ(p.morph.value, 10);
    EXPECT_EQ(p.morph.targetCount, 3);
    const Preset::Target& pitch = p.morph.targets[0];
    EXPECT_EQ(pitch.law, Law::pitch);
    EXPECT_EQ(pitch.range, 12);
    EXPECT_EQ(pitch.pair, patchValueIndex("osc2.fine"));
    const Preset::Target& detune = p.morph.targets[1];
    EXPECT_EQ(detune.law, Law::detune);
    EXPECT_EQ(detune.partner, patchValueIndex("slv1.fine"));
    EXPECT_TRUE(detune.coarse);
    EXPECT_EQ(p.morph.targets[2].law, Law::tab32);
    // The MIDI source is stored as a number: 0 for "none", 1 for "aftertouch" and 2 for a
    // controller, whose number is then in morphCc.
    EXPECT_EQ(p.morphMidi, 2);
    EXPECT_EQ(p.morphCc, 1);
}

// Each row makes one edit to the valid document and names the exact message expected, so the
// wording of the messages is part of what is tested.
TEST(PresetParser, EachCheckGivesItsMessage) {
    struct Case {
        std::string from, to;
        const char* error;
    };
    // Some rows need a second look. Byte positions count from 0: the document opens with a brace,
    // a newline and two spaces, so the inserted bracket is byte 4. Integers must be written as
    // integers, so 7e1 and 4.0 are refused although their values would fit. 4294967297 is 2^32 + 1
    // and would become 1 if cut to 32 bits; 4294967296 would become a valid 0. Turning "amp:105"
    // into "unity" leaves the stage without a term, so vg.gain[0] no longer names a field.
    const Case cases[] = {
        {"\"format\"", "[\"format\"", "expected a string at byte 4"},
        {"zarn-preset 1", "zarn-preset 2", "unsupported format zarn-preset 2"},
        {"\"id\": \"test-sound\"", "\"id\": 1", "missing string \"id\""},
        {"\"status\": \"exact\"", "\"state\": \"exact\"", "missing string \"status\""},
        {"\"blocks\"", "\"blockz\"", "missing blocks"},
        {"{\"block\": \"two\", \"fields\"", "{\"block\": \"two\", \"fieldz\"",
         "block without fields"},
        {"\"block\": \"one\",", "\"block\": \"one\", \"fields\": [],", "block without fields"},
        {"\"osc1.coarse\": 70", "\"osc1.coarse\": 7e1", "bad value of osc1.coarse"},
        {"\"osc1.coarse\": 70", "\"osc1.coarse\": true", "bad value of osc1.coarse"},
        {"\"osc1.coarse\": 70", "\"osc1.coarze\": 70",
         "unknown field or bad value: osc1.coarze = 70"},
        {"\"amp:105\"", "\"amp:105,,\"", "unknown field or bad value: vg.gain = amp:105,,"},
        {"\"osc1.kbt\": \"71\"", "\"osc1.kbt\": 4294967297",
         "unknown field or bad value: osc1.kbt = 4294967297"},
        {"\"synthesis\": \"shared\"", "\"synthesis\": \"per voice\"",
         "synthesis does not match arch.synthesis"},
        {"\"synthesis\": \"shared\"", "\"synthesis\": 1", "missing string \"synthesis\""},
        {"\"carrier\": \"internal\"", "\"carrier\": \"Internal\"", "bad carrier Internal"},
        {"\"default\": 4", "\"default\": 5", "bad default voice count"},
        {"\"default\": 4", "\"default\": 4.0", "missing integer \"default\""},
        {"\"voices\"", "\"voicez\"", "missing voices"},
        {"\"carrier\": \"internal\",", "\"carrier\": \"internal\", \"inputTrimDb\": 1.5,",
         "inputTrimDb and outputTrimDb go together"},
        {"\"carrier\": \"internal\",",
         "\"carrier\": \"internal\", \"inputTrimDb\": 24.5, \"outputTrimDb\": 0,",
         "bad level trim"},
        {"\"carrier\": \"internal\",",
         "\"carrier\": \"internal\", \"inputTrimDb\": 0, \"outputTrimDb\": \"0\",",
         "bad level trim"},
        {",\n    {\"label\": \"K7\", \"value\": 127, \"targets\": []}", "",
         "a preset needs seven knobs"},
        {"{\"label\": \"K7\", \"value\": 127, \"targets\": []}", "7", "missing string \"label\""},
        {"\"morph\"", "\"morf\"", "missing morph"},
        {"\"cc1\"", "\"cc\"", "bad morph midi cc"},
        {"\"cc1\"", "\"cc1234\"", "bad morph midi cc1234"},
        {"\"cc1\"", "\"cc-1\"", "bad morph midi cc-1"},
        {"\"cc1\"", "\"cc120\"", "bad morph cc"},
        {"\"midi\": \"cc1\",", "", "missing string \"midi\""},
        {"\"value\": 0, \"targets\"", "\"value\": 128, \"targets\"", "knob value out of range"},
        {"\"value\": 0, \"targets\"", "\"value\": 4294967296, \"targets\"",
         "missing integer \"value\""},
        {"\"label\": \"K4\", \"value\": 0, \"targets\": []", "\"label\": \"K4\", \"value\": 0",
         "bad targets of K4"},
        {"\"label\": \"K4\", \"value\": 0, \"targets\": []",
         "\"label\": \"K4\", \"value\": 0, \"targets\": [{}, {}, {}, {}, {}, {}, {}, {}, {}]",
         "bad targets of K4"},
        {"\"label\": \"K4\", \"value\": 0, \"targets\": []",
         "\"label\": \"K4\", \"value\": 0, \"targets\": [{\"field\": \"osc1.coarse\"}]",
         "missing integer \"min\""},
        {"\"law\": \"tab32\"", "\"law\": \"tab33\"", "unknown morph law tab33"},
        {"\"range\": -50, \"law\"", "\"law\"", "missing integer \"range\""},
        {"\"pair\": \"osc2.fine\"", "\"pair\": \"osc2.fin\"", "bad pitch pair osc2.fin"},
        {"\"pairRange\": 0", "\"pairRange\": 128", "bad pitch pair osc2.fine"},
        {"\"partner\": \"slv1.fine\"", "\"partner\": \"vg.gain[1]\"",
         "bad detune partner vg.gain[1]"},
        {"\"partnerRange\": 0", "\"partnerRange\": -128", "bad detune partner slv1.fine"},
        {", \"coarse\": 1", "", "missing integer \"coarse\""},
        {"\"field\": \"osc1.coarse\"", "\"field\": \"osc1.Coarse\"",
         "unknown target field osc1.Coarse"},
        {"\"amp:105\"", "\"unity\"", "unknown target field vg.gain[0]"},
        {"\"min\": 20, \"max\": 40", "\"min\": 40, \"max\": 20", "bad range of osc1.pw"},
        {"\"range\": -50", "\"range\": -128", "bad range of osc1.level"},
        {"\"label\": \"Pitch\", \"value\": 70", "\"label\": \"Pitch\", \"value\": 71",
         "knob Pitch does not give the stored value of osc1.coarse"},
        {"\"osc1.pw\": 30", "\"osc1.pw\": 31",
         "knob Width does not give the stored value of osc1.pw"},
    };
    // Preset and error string are new for each row, so nothing carries over from the row before.
    for (const Case& c : cases) {
        const std::string text = mutate(kDocument, c.from, c.to);
        Preset p;
        // A previous text shows that a failure replaces the string instead of appending to it.
        std::string err = "previous";
        EXPECT_FALSE(parsePreset(text, p, err)) << c.error;
        EXPECT_EQ(err, c.error);
    }
    // An array, a format that is not a string and an absent format all get the general message. A
    // format string with the wrong version gets its own message, as tested above.
    for (const char* text : {"[]", "{\"format\": 1}", "{}"}) {
        Preset p;
        std::string err;
        EXPECT_FALSE(parsePreset(text, p, err));
        EXPECT_EQ(err, "not a preset file") << text;
    }
}

TEST(PresetParser, AcceptedVariants) {
    struct Case {
        std::string from, to;
    };
    // The rows are picked by index below, so their order matters: a new row belongs at the end.
    // Controller 119 is the highest one accepted; MIDI reserves 120 to 127 for channel mode
    // messages.
    const Case cases[] = {
        {"\"cc1\"", "\"cc119\""},
        {"\"cc1\"", "\"cc007\""},
        {"\"cc1\"", "\"none\""},
        {"\"cc1\"", "\"aftertouch\""},
        {"\"carrier\": \"internal\",",
         "\"carrier\": \"internal\", \"inputTrimDb\": 24.0, \"outputTrimDb\": -48.0,"},
        {"\"carrier\": \"internal\"", "\"carrier\": \"sidechain\""},
        {"\"label\": \"K4\", \"value\": 0, \"targets\": []",
         "\"label\": \"K4\", \"value\": 110, \"targets\": [{\"field\": \"osc1.coarse\", "
         "\"min\": -100, \"max\": 127}]"},
    };
    // The same Preset is parsed into again and again, so the checks also show that values from an
    // earlier document do not linger.
    Preset p;
    std::string err;
    ASSERT_TRUE(parsePreset(mutate(kDocument, cases[0].from, cases[0].to), p, err)) << err;
    EXPECT_EQ(p.morphCc, 119);
    ASSERT_TRUE(parsePreset(mutate(kDocument, cases[1].from, cases[1].to), p, err)) << err;
    // Leading zeros are read as decimal digits: "cc007" is controller 7. Three digits are
    // accepted, while "cc1234" is refused above.
    EXPECT_EQ(p.morphCc, 7);
    ASSERT_TRUE(parsePreset(mutate(kDocument, cases[2].from, cases[2].to), p, err)) << err;
    EXPECT_EQ(p.morphMidi, 0);
    ASSERT_TRUE(parsePreset(mutate(kDocument, cases[3].from, cases[3].to), p, err)) << err;
    EXPECT_EQ(p.morphMidi, 1);
    // The parse of "cc007" had left 7 here, so this 0 shows that the number is reset for a source
    // that is not a controller.
    EXPECT_EQ(p.morphCc, 0);
    ASSERT_TRUE(parsePreset(mutate(kDocument, cases[4].from, cases[4].to), p, err)) << err;
    EXPECT_TRUE(p.calibrated);
    // The value 24.0 is still accepted, while 24.5 gives "bad level trim" above. Both trims are
    // exactly representable in binary, so comparing with EXPECT_EQ is sound.
    EXPECT_EQ(p.inputTrimDb, 24.0);
    EXPECT_EQ(p.outputTrimDb, -48.0);
    ASSERT_TRUE(parsePreset(mutate(kDocument, cases[5].from, cases[5].to), p, err)) << err;
    EXPECT_TRUE(p.sidechainCarrier);
    // knobValue(110, -100, 127) = -100 + (228 * 110 >> 7) = 95: not 70.
    EXPECT_FALSE(parsePreset(mutate(kDocument, cases[6].from, cases[6].to), p, err));
    EXPECT_EQ(err, "knob K4 does not give the stored value of osc1.coarse");
}

// The default voice count is checked against the stored midi.voices and against the limit of the
// synthesis mode: 16 per voice, 32 shared.
TEST(PresetParser, VoiceCountAgainstSynthesisMode) {
    // A document that sets neither field plays per voice with one voice.
    std::string perVoice = mutate(kDocument, "\"arch.synthesis\": 1, \"midi.voices\": 4, ", "");
    // The text must change together with the removed field, or the mismatch between synthesis and
    // arch.synthesis would be an error of its own.
    perVoice = mutate(perVoice, "\"synthesis\": \"shared\"", "\"synthesis\": \"per voice\"");
    Preset p;
    std::string err;
    // The default is still 4 while the patch now holds one voice, so the two disagree.
    EXPECT_FALSE(parsePreset(perVoice, p, err));
    EXPECT_EQ(err, "bad default voice count");
    ASSERT_TRUE(parsePreset(mutate(perVoice, "\"default\": 4", "\"default\": 1"), p, err)) << err;
    EXPECT_EQ(p.patch.midiVoices, 1);

    // midi.voices and the default are raised together, which leaves only the limit of the mode to
    // decide. Seventeen passes as shared.
    const std::string seventeen =
        mutate(mutate(kDocument, "\"midi.voices\": 4", "\"midi.voices\": 17"), "\"default\": 4",
               "\"default\": 17");
    EXPECT_TRUE(parsePreset(seventeen, p, err));
    // The same seventeen voices with arch.synthesis 0 exceed 16. The voice count is what gets
    // reported, although "x" stands in the synthesis text.
    const std::string perVoice17 =
        mutate(mutate(seventeen, "\"arch.synthesis\": 1", "\"arch.synthesis\": 0"),
               "\"synthesis\": \"shared\"", "\"synthesis\": \"x\"");
    EXPECT_FALSE(parsePreset(perVoice17, p, err));
    EXPECT_EQ(err, "bad default voice count");
    const std::string shared32 =
        mutate(mutate(kDocument, "\"midi.voices\": 4", "\"midi.voices\": 32"), "\"default\": 4",
               "\"default\": 32");
    EXPECT_TRUE(parsePreset(shared32, p, err)) << err;
}

// Calls the pure functions with small arguments whose results can be worked out by hand, including
// the ends of the ranges and the direction of rounding.
TEST(MorphLaws, CheckValues) {
    // The level curve has 32 entries per unit of value, so value 46 sits at entry 46 * 32 = 1472.
    const auto& curve = morph_tables::kLevelCurve32;
    struct Case {
        const char* what;
        int got;
        int want;
    };
    // A knob gives min + ((max - min + 1) * value >> 7): for 64 in 20..40 that is 20 + (21 * 64 >>
    // 7) = 30. A tab32 move of 46 at amount 64 is 1472 * 64 / 127 = 741 entries, so going down
    // from 46 ends at 1472 - 741 = 731. A detune index is coarse * 128 + fine: 64 and 64 give
    // 8256, and a range of -12 takes off 1536 at amount 127 and half of that, 768, at 64, hence
    // 6720 and 7488. For linpw the value 64 is the zero point, with 16384 per unit: 50 * 16384 =
    // 819200.
    const Case cases[] = {
        {"knobValue(64, 0, 127)", knobValue(64, 0, 127), 64},
        {"knobValue(64, 20, 40)", knobValue(64, 20, 40), 30},
        {"knobValue(127, 20, 40)", knobValue(127, 20, 40), 40},
        {"knobValue(200, 0, 127)", knobValue(200, 0, 127), 127},
        {"knobValue(-5, 10, 20)", knobValue(-5, 10, 20), 10},
        {"knobValue(127, -20, -10)", knobValue(127, -20, -10), -10},
        {"knobValue(1, -20, -10)", knobValue(1, -20, -10), -20},
        {"maxVoices(0)", maxVoices(0), 16},
        {"maxVoices(1)", maxVoices(1), 32},
        {"maxVoices(2)", maxVoices(2), 16}, // per voice: one output block each
        {"maxVoices(-3)", maxVoices(-3), 16},
        {"morphStep(10, 10, 127, 127)", morphStep(10, 10, 127, 127), 20},
        {"morphStep(10, 10, 64, 127)", morphStep(10, 10, 64, 127), 15},
        {"morphStep(120, 20, 127, 127)", morphStep(120, 20, 127, 127), 127},
        {"morphStep(50, 30, 127, 60)", morphStep(50, 30, 127, 60), 60},
        {"morphStep(5, -20, 127, 127)", morphStep(5, -20, 127, 127), 0},
        {"morphStep(30, 0, 127, 127)", morphStep(30, 0, 127, 127), 30},
        {"morphStep(70, 10, 127, 60)", morphStep(70, 10, 127, 60), 70}, // already past the limit
        {"lin16(0, 127, 127)", morphWord(Preset::MorphLaw::lin16, 0, 127, 127), 8388607},
        {"lin16(0, 127, 64)", morphWord(Preset::MorphLaw::lin16, 0, 127, 64), 4194303},
        {"lin16(10, -20, 127)", morphWord(Preset::MorphLaw::lin16, 10, -20, 127), 0},
        {"lin16(127, -1, 1) floors", morphWord(Preset::MorphLaw::lin16, 127, -1, 1), 8387583},
        {"lin16(126, 1, 1)", morphWord(Preset::MorphLaw::lin16, 126, 1, 1), 8258559},
        {"linpw(64, 50, 0)", morphWord(Preset::MorphLaw::linpw, 64, 50, 0), 0},
        {"linpw(64, 50, 127)", morphWord(Preset::MorphLaw::linpw, 64, 50, 127), 819200},
        {"linpw(64, 127, 127)", morphWord(Preset::MorphLaw::linpw, 64, 127, 127), 1048576},
        {"linpw(64, -127, 64)", morphWord(Preset::MorphLaw::linpw, 64, -127, 64), -524288},
        {"tab32(0, 46, 127)", morphWord(Preset::MorphLaw::tab32, 0, 46, 127), curve[1472]},
        {"tab32(0, 46, 64)", morphWord(Preset::MorphLaw::tab32, 0, 46, 64), curve[741]},
        {"tab32(0, 46, 0)", morphWord(Preset::MorphLaw::tab32, 0, 46, 0), curve[0]},
        {"tab32(127, 127, 127)", morphWord(Preset::MorphLaw::tab32, 127, 127, 127), 8388607},
        {"tab32(46, -46, 64)", morphWord(Preset::MorphLaw::tab32, 46, -46, 64), curve[731]},
        {"detune(64, 64, -12, 0, 127)", morphDetuneIndex(64, 64, -12, 0, 127), 6720},
        {"detune(64, 64, -12, 0, 64)", morphDetuneIndex(64, 64, -12, 0, 64), 7488},
        {"detune(64, 64, -12, 0, -1)", morphDetuneIndex(64, 64, -12, 0, -1), 8256},
        {"detune(64, 64, 0, -1, 1) floors", morphDetuneIndex(64, 64, 0, -1, 1), 8255},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(curve[1472], curve[46 * 32]);

    struct Pitch {
        int coarse, fine, coarseRange, fineRange, amount, outCoarse, outFine;
    };
    // Pitch uses the same coarse * 128 + fine index. From 64 and 64 with a range of 25, amount 64
    // adds half of 3200: 8256 + 1600 = 9856 = 77 * 128 + 0, so coarse is 77 and fine 0. In the
    // borrowing row the index drops from 8192 to 8191, which is 63 and 127. The last row runs past
    // the top and stops at 127 and 127.
    const Pitch pitches[] = {
        {64, 64, 25, 0, 127, 89, 64},      {64, 64, 25, 0, 64, 77, 0}, {64, 64, 25, 0, -1, 64, 64},
        {64, 0, -1, 0, 1, 63, 127}, // floors and borrows from coarse
        {120, 100, 20, 50, 127, 127, 127},
    };
    for (const Pitch& c : pitches) {
        // The start value -1 is not an expected result in the table, so an output left unwritten
        // would be noticed.
        int coarse = -1, fine = -1;
        morphPitch(c.coarse, c.fine, c.coarseRange, c.fineRange, c.amount, coarse, fine);
        EXPECT_EQ(coarse, c.outCoarse) << c.coarse << " " << c.amount;
        EXPECT_EQ(fine, c.outFine) << c.coarse << " " << c.amount;
    }
}

// Signed overflow is undefined in C++, so these functions must limit or widen their inputs before
// multiplying. The test passes the extreme int values, alone and combined.
TEST(MorphLaws, ExtremeValuesStayDefined) {
    constexpr int lo = INT_MIN, hi = INT_MAX;
    EXPECT_EQ(knobValue(127, 0, hi), 2130706432); // (2^31 * 127) >> 7
    EXPECT_EQ(knobValue(0, lo, hi), lo);
    // Only the bounds are checked here; max below min in the next line must not leave the int
    // range either.
    EXPECT_LE(knobValue(127, lo, hi), hi);
    EXPECT_GE(knobValue(127, hi, lo), lo);
    // A start value already beyond the limit in the direction of the move is kept, not pulled
    // back: the limit is the lowest int here, yet the highest one stays.
    EXPECT_EQ(morphStep(hi, hi, 127, lo), hi);
    EXPECT_EQ(morphStep(lo, lo, 127, hi), lo);
    // Again 2^31 * 127 >> 7 = 2130706432, the same product as for the full-range knob above. The
    // next line shows that an amount above 127 counts as 127.
    EXPECT_EQ(morphStep(lo, hi, 127, hi), lo + 2130706432);
    EXPECT_EQ(morphStep(hi, lo, hi, hi), hi - 2130706432);
    // The three laws that produce a word must stay inside the signed 24-bit range for each of the
    // 375 combinations.
    for (Law law : {Law::lin16, Law::linpw, Law::tab32}) {
        for (int value : {lo, -1, 0, 127, hi}) {
            for (int range : {lo, -127, 0, 127, hi}) {
                for (int amount : {lo, 0, 64, 127, hi}) {
                    const int w = morphWord(law, value, range, amount);
                    EXPECT_GE(w, -0x800000);
                    EXPECT_LE(w, 0x7FFFFF);
                }
            }
        }
    }
    int coarse = 0, fine = 0;
    // At amount 0 coarse comes back unchanged even far outside 0..127, while fine is limited to
    // that range. The index hi * 128 + hi would not fit an int.
    morphPitch(hi, hi, hi, hi, 0, coarse, fine);
    EXPECT_EQ(coarse, hi);
    EXPECT_EQ(fine, 127);
    morphPitch(lo, lo, lo, lo, 0, coarse, fine);
    EXPECT_EQ(coarse, lo);
    EXPECT_EQ(fine, 0);
    morphPitch(hi, hi, lo, hi, 64, coarse, fine); // halfway from the top to (0, 127)
    EXPECT_GT(coarse, 0);
    EXPECT_LT(coarse, hi);
    // The detune index is returned as a single int, so it saturates at the int limits where coarse
    // * 128 + fine would exceed them. A negative amount counts as 0.
    EXPECT_EQ(morphDetuneIndex(hi, hi, 0, 0, 0), hi);
    EXPECT_EQ(morphDetuneIndex(lo, lo, 0, 0, -5), lo);
}

// Fills what a knob target needs: the field index and the two bounds. The remaining members keep
// their defaults.
Preset::Target target(const char* field, int min = 0, int max = 127) {
    Preset::Target t;
    t.field = patchValueIndex(field);
    t.min = min;
    t.max = max;
    return t;
}

// A morph target with the full 0..127 bounds. The pitch and detune laws also need a pair or a
// partner, which the caller sets on the returned copy.
Preset::Target morphTarget(const char* field, Law law, int range) {
    Preset::Target t = target(field);
    t.law = law;
    t.range = range;
    return t;
}

// Writes to the next free slot and then raises the count, so targets keep the order in which they
// are added. The caller must stay within the size of the targets array.
void add(Preset::Knob& knob, const Preset::Target& t) {
    knob.targets[static_cast<std::size_t>(knob.targetCount++)] = t;
}

// Knobs are applied in order, and targets in order within a knob, so the last writer of a field
// decides its value.
TEST(MakePatch, LaterKnobsAndTargetsWin) {
    Preset preset;
    add(preset.knobs[0], target("osc1.coarse", 0, 127));
    add(preset.knobs[1], target("osc1.coarse", 20, 40));
    add(preset.knobs[1], target("osc2.coarse", 0, 127));
    add(preset.knobs[1], target("osc2.coarse", 100, 100));
    add(preset.knobs[2], target("vg.gain[0]")); // the stage has no terms: skipped
    Controls controls;
    // Knob 0 first gives osc1.coarse 10, then knob 1 at 64 overwrites it with 20 + (21 * 64 >> 7)
    // = 30. For osc2.coarse the second target has equal bounds, so it gives 100 at whatever
    // position.
    controls.knobs = {10, 64, 0, 0, 0, 0, 0};
    const Patch p = makePatch(preset, controls);
    EXPECT_EQ(p.osc[0].coarse, 30);
    EXPECT_EQ(p.osc[1].coarse, 100);
    EXPECT_EQ(p.vgGain, GainStage::unity());
}

// The laws lin16, linpw and tab32 do not change the patch field. They write a word to the next
// free entry of morphWords, together with the index of the field it belongs to.
TEST(MakePatch, MorphFillsWordSlotsInTargetOrder) {
    Preset preset;
    const char* fields[] = {"osc1.pw", "osc2.pw",  "slv1.pw",  "slv2.pw",
                            "slv3.pw", "osc1.kbt", "osc2.kbt", "route.osc1.pwm.amount"};
    const Law laws[] = {Law::lin16, Law::linpw, Law::tab32, Law::lin16,
                        Law::linpw, Law::tab32, Law::lin16, Law::linpw};
    // Eight targets fill the eight slots checked below, and the laws are mixed so that a word
    // computed with the wrong law would differ.
    for (int i = 0; i < 8; ++i) add(preset.morph, morphTarget(fields[i], laws[i], 20));
    Controls controls;
    controls.morph = 127;
    Patch p = makePatch(preset, controls);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(p.morphWords[static_cast<std::size_t>(i)].valueIndex, patchValueIndex(fields[i]));
        // Reading the field after makePatch is valid as the start value, because these laws leave
        // it alone.
        const int value = *patchValue(p, patchValueIndex(fields[i]));
        EXPECT_EQ(p.morphWords[static_cast<std::size_t>(i)].word,
                  morphWord(laws[i], value, 20, 127));
    }
    EXPECT_EQ(p.osc[0].pw, 64); // the field itself keeps its value

    // The step and tab1 laws write the field directly and take no slot, so the two word targets
    // land in slots 0 and 1 without a gap, although they are second and fourth in the list.
    Preset mixed;
    add(mixed.morph, morphTarget("osc1.coarse", Law::step, 10));
    add(mixed.morph, morphTarget("osc1.pw", Law::lin16, 10));
    add(mixed.morph, morphTarget("osc2.coarse", Law::tab1, -10));
    add(mixed.morph, morphTarget("osc2.pw", Law::linpw, 10));
    p = makePatch(mixed, controls);
    // At full amount the whole range is applied to the default 64: 64 + 10 here, 64 - 10 in the
    // next line.
    EXPECT_EQ(p.osc[0].coarse, 74);
    EXPECT_EQ(p.osc[1].coarse, 54);
    EXPECT_EQ(p.morphWords[0].valueIndex, patchValueIndex("osc1.pw"));
    EXPECT_EQ(p.morphWords[1].valueIndex, patchValueIndex("osc2.pw"));
    for (std::size_t i = 2; i < 8; ++i) EXPECT_EQ(p.morphWords[i], MorphWord{});

    // Each call starts from the preset's free slots.
    controls.morph = 0;
    p = makePatch(mixed, controls);
    // A word is written even at amount 0, so the slot does not disappear when the morph is at
    // rest.
    EXPECT_EQ(p.morphWords[0].word, morphWord(Law::lin16, 64, 10, 0));
}

// Two fields that form one fine-grained value have to move together, through the common index
// coarse * 128 + fine.
TEST(MakePatch, PitchAndDetunePairs) {
    Preset preset;
    Preset::Target pitch = morphTarget("osc1.coarse", Law::pitch, 25);
    pitch.pair = patchValueIndex("osc1.fine");
    add(preset.morph, pitch);
    // One detune pair listed from both sides: both read the snapshot.
    Preset::Target coarse = morphTarget("slv1.detune", Law::detune, -12);
    coarse.partner = patchValueIndex("slv1.fine");
    coarse.coarse = true;
    // The same pair seen from the fine side, so the two ranges trade places: its own range is 0
    // and the partner's is -12.
    Preset::Target fine = morphTarget("slv1.fine", Law::detune, 0);
    fine.partner = patchValueIndex("slv1.detune");
    fine.partnerRange = -12;
    add(preset.morph, coarse);
    add(preset.morph, fine);
    Controls controls;
    controls.morph = 64;
    Patch p = makePatch(preset, controls);
    // Index 8256 + 1600 = 9856 splits into coarse 77 and fine 0, so fine changes although its own
    // range is 0.
    EXPECT_EQ(p.osc[0].coarse, 77);
    EXPECT_EQ(p.osc[0].fine, 0);
    // Index 8256 - 768 = 7488 = 58 * 128 + 64, so the coarse side reads 58 and the fine side stays
    // at 64.
    EXPECT_EQ(p.slv[0].detune, 58);
    EXPECT_EQ(p.slv[0].fine, 64);
    controls.morph = 127; // index 6720
    p = makePatch(preset, controls);
    EXPECT_EQ(p.slv[0].detune, 52);
    EXPECT_EQ(p.slv[0].fine, 64);

    // An index of -1 means there is no pair. The target is then skipped: coarse stays at 64, where
    // a complete pair at amount 127 would reach 89.
    Preset missingPair;
    pitch.pair = -1;
    add(missingPair.morph, pitch);
    EXPECT_EQ(makePatch(missingPair, controls).osc[0].coarse, 64);
}

// When the controls ask for the other carrier than the preset, makePatch switches one path off and
// makes sure that the other one is on. The second half covers the limits of the voice count.
TEST(MakePatch, CarrierSwapAndVoiceClamp) {
    Preset preset;
    preset.sidechainCarrier = true;
    preset.patch.carrierSynthGain = GainStage::off();
    ASSERT_TRUE(setPatchField(preset.patch, "carrier.scR", "amp:90"));
    ASSERT_TRUE(setPatchField(preset.patch, "carrier.mainL", "amp:80"));
    Controls controls; // internal carrier
    Patch p = makePatch(preset, controls);
    // The sidechain path goes off and the synth path, off in the preset, is raised to unity. The
    // main input is not part of the swap and keeps its gain.
    EXPECT_EQ(p.carrierScR, GainStage::off());
    EXPECT_EQ(p.carrierSynthGain, GainStage::unity());
    EXPECT_EQ(p.carrierMainL, preset.patch.carrierMainL);

    controls.sidechainCarrier = true; // as the preset asks: nothing changes
    p = makePatch(preset, controls);
    EXPECT_EQ(p.carrierScR, preset.patch.carrierScR);
    EXPECT_EQ(p.carrierSynthGain, GainStage::off());

    Preset internal;
    ASSERT_TRUE(setPatchField(internal.patch, "carrier.synthGain", "amp:70"));
    p = makePatch(internal, controls);
    // The swap in the other direction: the synth path loses its gain of 70 and the sidechain path,
    // which was off, gets unity.
    EXPECT_EQ(p.carrierSynthGain, GainStage::off());
    EXPECT_EQ(p.carrierScR, GainStage::unity());
    ASSERT_TRUE(setPatchField(internal.patch, "carrier.scR", "db:-60"));
    p = makePatch(internal, controls);
    EXPECT_EQ(p.carrierScR, internal.patch.carrierScR); // already on: kept

    struct Voices {
        int synthesis, requested, played;
    };
    // The request is limited to 1 at the bottom and to maxVoices of the mode at the top: 40
    // becomes 32 in mode 1 and 16 in modes 0 and 2.
    for (const Voices& v :
         {Voices{0, 40, 16}, Voices{0, 0, 1}, Voices{0, -7, 1}, Voices{0, 16, 16},
          Voices{1, 40, 32}, Voices{1, 32, 32}, Voices{2, 40, 16}, Voices{5, INT_MIN, 1}}) {
        Preset q;
        q.patch.archSynthesis = v.synthesis;
        Controls c;
        c.voices = v.requested;
        EXPECT_EQ(makePatch(q, c).midiVoices, v.played) << v.synthesis << " " << v.requested;
    }
}

// Combines extreme field values, target bounds and controls. Apart from the voice count the
// results are not compared; the point is that each call completes with defined arithmetic.
TEST(MakePatch, ExtremeFieldValuesAndControls) {
    Preset preset;
    for (Law law : {Law::step, Law::tab1, Law::lin16, Law::linpw, Law::tab32}) {
        Preset::Target t = morphTarget("osc1.pw", law, 127);
        t.max = INT_MAX;
        add(preset.morph, t);
    }
    Preset::Target pitch = morphTarget("osc2.coarse", Law::pitch, -127);
    pitch.pair = patchValueIndex("osc2.fine");
    pitch.pairRange = 127;
    add(preset.morph, pitch);
    add(preset.knobs[0], target("osc1.pw", INT_MIN, INT_MAX));
    // Both bounds are the highest int, so this knob puts osc2.coarse far beyond 127 before the
    // pitch pair is considered.
    add(preset.knobs[1], target("osc2.coarse", INT_MAX, INT_MAX));
    preset.patch.osc[1].fine = INT_MIN;
    for (int v : {INT_MIN, -1, 0, 64, 127, INT_MAX}) {
        Controls c;
        c.knobs.fill(v);
        c.morph = v;
        c.voices = v;
        const Patch p = makePatch(preset, c);
        EXPECT_GE(p.midiVoices, 1);
        EXPECT_LE(p.midiVoices, 16);
    }
}

// The return value tells whether the message set the morph. If it did not, the variable must keep
// its old value.
TEST(MorphFromMidi, AftertouchControllerAndReset) {
    Preset cc;
    cc.morphMidi = 2;
    cc.morphCc = 1;
    Preset touch;
    touch.morphMidi = 1;
    Preset none;
    struct Case {
        const Preset* preset;
        std::vector<unsigned char> message;
        bool sets;
        int morph; // afterwards, starting from 99
    };
    // The low four bits of the status byte are the channel and are ignored, so 0xB5 works like
    // 0xB0. Data bytes are cut to seven bits: 0x81 is read as controller 1, 0xFF as 127 and 0xC5
    // as 0x45. Controller 0x79, MIDI's Reset All Controllers, gives 0 whatever its value byte, but
    // only for a preset that listens to a controller. Messages that are too short change nothing.
    const Case cases[] = {
        {&cc, {0xB5, 0x01, 0x40}, true, 64},     {&cc, {0xB0, 0x01, 0xFF}, true, 127},
        {&cc, {0xB0, 0x81, 0x10}, true, 16},     {&cc, {0xB0, 0x79, 0x00}, true, 0},
        {&cc, {0xB0, 0x79, 0x33}, true, 0},      {&cc, {0xB0, 0x02, 0x40}, false, 99},
        {&cc, {0xB0, 0x01}, false, 99},          {&cc, {0xD0, 0x10}, false, 99},
        {&cc, {0x90, 0x01, 0x40}, false, 99},    {&touch, {0xD0, 0x10}, true, 16},
        {&touch, {0xDF, 0xC5}, true, 0x45},      {&touch, {0xD0}, false, 99},
        {&touch, {0xB0, 0x79, 0x00}, false, 99}, {&none, {0xD0, 0x10}, false, 99},
        {&none, {0xB0, 0x01, 0x40}, false, 99},
    };
    for (const Case& c : cases) {
        // Set anew for each message, so an unwanted write shows as a value other than 99.
        int morph = 99;
        EXPECT_EQ(
            morphFromMidi(*c.preset, c.message.data(), static_cast<int>(c.message.size()), morph),
            c.sets);
        EXPECT_EQ(morph, c.morph);
    }
    int morph = 99;
    // A null pointer is refused even though the length claims two bytes.
    EXPECT_FALSE(morphFromMidi(touch, nullptr, 2, morph));
    EXPECT_EQ(morph, 99);
}

TEST(PresetControls, TakesTheStoredPositions) {
    Preset p;
    // A different position for each knob, so a mixed-up index would show in the comparison.
    for (std::size_t k = 0; k < 7; ++k) p.knobs[k].value = static_cast<int32>(k * 10);
    p.morph.value = 77;
    p.defaultVoices = 8;
    p.sidechainCarrier = true;
    const Controls c = presetControls(p);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(c.knobs, (std::array<int32, 7>{0, 10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(c.morph, 77);
    EXPECT_EQ(c.voices, 8);
    EXPECT_TRUE(c.sidechainCarrier);
}

TEST(AudioThread, MakePatchAndMorphFromMidiAllocateNothing) {
    Preset preset;
    std::string err;
    ASSERT_TRUE(parsePreset(kDocument, preset, err)) << err;
    Controls controls = presetControls(preset);
    // A morph in motion and a carrier other than the preset's make the call go through the pitch,
    // detune, word and carrier-swap work instead of leaving the patch nearly as stored.
    controls.morph = 90;
    controls.sidechainCarrier = true;
    const unsigned char message[] = {0xB0, 0x01, 0x20};
    int morph = 0;

    // Nothing but the two calls may stand between the readings. The results go into locals and are
    // checked afterwards, since a test macro could allocate and spoil the count.
    const long before = allocations.load();
    Patch p = makePatch(preset, controls);
    const bool set = morphFromMidi(preset, message, 3, morph);
    const long after = allocations.load();

    EXPECT_EQ(after, before);
    EXPECT_TRUE(set);
    EXPECT_EQ(morph, 0x20);
    // osc1.level is the third morph target but gets slot 0, because the pitch and detune targets
    // before it use no word.
    EXPECT_EQ(p.morphWords[0].valueIndex, patchValueIndex("osc1.level"));
    // The counter does see allocations.
    const std::string probe(100, 'x');
    // Without this check a counter that never moved would also pass. One hundred characters do not
    // fit the small-string buffer of the usual libraries, so the string has to allocate.
    EXPECT_GT(allocations.load(), after);
}

} // namespace
} // namespace zarn
