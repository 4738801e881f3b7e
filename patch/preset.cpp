/*
 * Turns a JSON preset document into a checked Preset, and that preset plus the live controls into
 * the Patch to play. The parser fills the patch from the field blocks first, because the targets,
 * the synthesis word and the voice count are all checked against it. makePatch then works on a
 * copy: knob targets go in first, a snapshot is taken, the morph moves the knob results, and the
 * carrier and voice count come last. Both halves use knobValue, so a stored knob position is
 * tested with the same arithmetic that later plays it.
 */
#include "patch/preset.h"

#include "dsp/tables.h"
#include "patch/json.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>
#include <utility>

namespace zarn {
namespace {

using json::Value;

// Field values have no range check, so the laws see any int32; they work in 64
// bits and bring only the final result back into range.
int toInt(int64 v) {
    // The clamp has to come before the cast: 2147483648 ends up as 2147483647 here, while a bare
    // cast would wrap it to -2147483648.
    return static_cast<int>(
        std::clamp<int64>(v, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()));
}

// Bounds morph amounts and knob positions, and also shifted values, so a morph that aims past
// either end stops at 0 or 127.
int64 clampKnob(int64 v) {
    return std::clamp<int64>(v, 0, 127);
}

std::string quoted(std::string_view key) {
    std::string s;
    s += '"';
    s += key;
    s += '"';
    return s;
}

// An exact integer within int32; anything else counts as missing rather than
// being wrapped into range.
bool getInt(const Value& object, std::string_view key, int32& out, std::string& err) {
    const Value* v = object.get(key);
    // The order of the tests matters: the null test guards the rest, and integer is compared only
    // once the value is known to be an integer number.
    if (!v || v->kind != Value::Kind::number || !v->isInteger ||
        v->integer < std::numeric_limits<int32>::min() ||
        v->integer > std::numeric_limits<int32>::max()) {
        err = "missing integer " + quoted(key);
        return false;
    }
    out = static_cast<int32>(v->integer);
    return true;
}

bool getString(const Value& object, std::string_view key, std::string& out, std::string& err) {
    const Value* v = object.get(key);
    // An empty string counts as present; a missing key or another kind fails and leaves out as it
    // was.
    if (!v || v->kind != Value::Kind::string) {
        err = "missing string " + quoted(key);
        return false;
    }
    out = v->text;
    return true;
}

// The words stand in the order of the Preset::MorphLaw enumerators, since the lookup turns a word
// into a law by its place. A new law needs its word at the same place in both lists.
constexpr std::string_view kLawWords[] = {"step",  "tab1",  "lin16", "linpw",
                                          "tab32", "pitch", "detune"};

// The value index of a name whose integer exists in this patch, or -1.
int32 resolve(const Patch& patch, std::string_view name) {
    const int index = patchValueIndex(name);
    // Knowing the name is not enough: the integer must also be found in this patch, because
    // parseTarget dereferences what patchValue gives for the index.
    return patchValue(patch, index) ? index : -1;
}

bool within127(int32 v) {
    return v >= -127 && v <= 127;
}

// Writes into the patch as it reads, so a failure leaves the fields before it already changed.
// Integer fields that no block names keep their defaults, and when two blocks set the same one the
// later wins.
bool applyBlocks(const Value& root, Patch& patch, std::string& err) {
    const Value* blocks = root.get("blocks");
    if (!blocks || blocks->kind != Value::Kind::array) {
        err = "missing blocks";
        return false;
    }
    for (const Value& block : blocks->items) {
        const Value* fields = block.get("fields");
        if (!fields || fields->kind != Value::Kind::object) {
            err = "block without fields";
            return false;
        }
        for (const auto& [key, value] : fields->members) {
            bool set = false;
            if (value.kind == Value::Kind::number && value.isInteger) {
                // An integer field takes the number as it stands; a gain stage (written as
                // text) or a term name takes none.
                int32* at = key.find('[') == std::string::npos
                                ? patchValue(patch, patchValueIndex(key))
                                : nullptr;
                // The range is tested before the cast below, so a number outside int32 is refused
                // rather than wrapped. A null pointer, from an unknown key or one with a bracket,
                // ends in the same error.
                set = at && value.integer >= INT32_MIN && value.integer <= INT32_MAX;
                if (set) *at = static_cast<int32>(value.integer);
            } else if (value.kind == Value::Kind::string) {
                set = setPatchField(patch, key, value.text);
            } else {
                err = "bad value of " + key;
                return false;
            }
            if (!set) {
                // Only strings and integer numbers get this far, since other kinds returned above,
                // so integer holds the offending number whenever the value is not text.
                const std::string text =
                    value.kind == Value::Kind::string ? value.text : std::to_string(value.integer);
                err = "unknown field or bad value: " + key + " = " + text;
                return false;
            }
        }
    }
    return true;
}

// Reads one target and checks it against the patch, which must already hold the document's fields.
// The knob's label and value must be set too, because the last check uses both. Morph targets have
// extra keys and skip that last check, as their knob moves the value instead of setting it.
bool parseTarget(const Value& object, const Preset::Knob& knob, bool isMorph, const Patch& patch,
                 Preset::Target& target, std::string& err) {
    std::string field;
    if (!getString(object, "field", field, err) || !getInt(object, "min", target.min, err) ||
        !getInt(object, "max", target.max, err))
        return false;

    if (isMorph) {
        std::string law;
        if (!getInt(object, "range", target.range, err) || !getString(object, "law", law, err))
            return false;
        if (!patch_detail::findWord(kLawWords, law, target.law)) {
            err = "unknown morph law " + law;
            return false;
        }
        // Pitch and detune move two fields together and so need a second name and range. The other
        // laws leave pair and partner at -1.
        if (target.law == Preset::MorphLaw::pitch) {
            std::string pair;
            if (!getString(object, "pair", pair, err) ||
                !getInt(object, "pairRange", target.pairRange, err))
                return false;
            target.pair = resolve(patch, pair);
            if (target.pair < 0 || !within127(target.pairRange)) {
                err = "bad pitch pair " + pair;
                return false;
            }
        } else if (target.law == Preset::MorphLaw::detune) {
            std::string partner;
            int32 coarse = 0;
            if (!getString(object, "partner", partner, err) ||
                !getInt(object, "partnerRange", target.partnerRange, err) ||
                !getInt(object, "coarse", coarse, err))
                return false;
            target.partner = resolve(patch, partner);
            if (target.partner < 0 || !within127(target.partnerRange)) {
                err = "bad detune partner " + partner;
                return false;
            }
            // The document gives the flag as an integer, and any nonzero number means true.
            target.coarse = coarse != 0;
        }
    }

    target.field = resolve(patch, field);
    if (target.field < 0) {
        err = "unknown target field " + field;
        return false;
    }
    // A max below min would give knobValue an empty or negative span. Equal bounds are allowed and
    // pin the field to one value. Plain knob targets pass the range test with the default of 0.
    if (target.max < target.min || !within127(target.range)) {
        err = "bad range of " + field;
        return false;
    }
    // A knob's stored position must reproduce the patch it claims to control.
    if (!isMorph &&
        knobValue(knob.value, target.min, target.max) != *patchValue(patch, target.field)) {
        // For example, min 0, max 10 and a stored position of 64 give 11 * 64 >> 7 = 5, so a
        // document whose blocks set the field to 6 is refused here.
        err = "knob " + knob.label + " does not give the stored value of " + field;
        return false;
    }
    return true;
}

bool parseKnob(const Value& object, Preset::Knob& knob, bool isMorph, const Patch& patch,
               std::string& err) {
    // Label and value come before the targets because parseTarget computes with the value and puts
    // the label in its messages.
    if (!getString(object, "label", knob.label, err) || !getInt(object, "value", knob.value, err))
        return false;
    // The note is optional: when it is absent or not a string the knob keeps an empty one, without
    // an error.
    if (const Value* tarrow = object.get("tarrow"); tarrow && tarrow->kind == Value::Kind::string)
        knob.tarrow = tarrow->text;
    if (knob.value < 0 || knob.value > 127) {
        err = "knob value out of range";
        return false;
    }
    const Value* targets = object.get("targets");
    // The size is checked against the fixed array before the loop, which then stores by index
    // without a further bounds test.
    if (!targets || targets->kind != Value::Kind::array ||
        targets->items.size() > knob.targets.size()) {
        err = "bad targets of " + knob.label;
        return false;
    }
    knob.targetCount = 0;
    for (const Value& item : targets->items) {
        // A fresh target for each item keeps values of one entry, such as a pair or a range, from
        // leaking into the next.
        Preset::Target target;
        if (!parseTarget(item, knob, isMorph, patch, target, err)) return false;
        knob.targets[static_cast<std::size_t>(knob.targetCount++)] = target;
    }
    return true;
}

// "none", "aftertouch", or "cc" and one to three digits below 120.
bool parseMorphMidi(const std::string& word, Preset& preset, std::string& err) {
    if (word == "none") {
        preset.morphMidi = Preset::kMorphMidiNone;
        return true;
    }
    if (word == "aftertouch") {
        preset.morphMidi = Preset::kMorphMidiAftertouch;
        return true;
    }
    const bool ccForm =
        word.size() >= 3 && word.size() <= 5 && word.starts_with("cc") &&
        std::all_of(word.begin() + 2, word.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!ccForm) {
        err = "bad morph midi " + word;
        return false;
    }
    int cc = 0;
    // At most three digits reach this call, so the number is 999 or less and cannot overflow.
    // Leading zeros are accepted: "cc007" gives 7.
    std::from_chars(word.data() + 2, word.data() + word.size(), cc);
    // MIDI reserves controller numbers 120 to 127 for channel mode messages, so they cannot drive
    // a morph.
    if (cc >= 120) {
        err = "bad morph cc";
        return false;
    }
    preset.morphMidi = Preset::kMorphMidiController;
    preset.morphCc = cc;
    return true;
}

// Both trims or neither. Having none is valid and leaves calibrated false, which tells a document
// without trims from one that gives 0 dB for both.
bool parseTrims(const Value& root, Preset& preset, std::string& err) {
    const Value* in = root.get("inputTrimDb");
    const Value* out = root.get("outputTrimDb");
    if (!in && !out) return true;
    if (!in || !out) {
        err = "inputTrimDb and outputTrimDb go together";
        return false;
    }
    // Written as a negated "within" test so that NaN, for which both comparisons are false, is
    // refused as well.
    if (in->kind != Value::Kind::number || out->kind != Value::Kind::number ||
        !(std::abs(in->number) <= 24.0) || !(std::abs(out->number) <= 48.0)) {
        err = "bad level trim";
        return false;
    }
    preset.inputTrimDb = in->number;
    preset.outputTrimDb = out->number;
    preset.calibrated = true;
    return true;
}

// Carrier swap: the old carrier's stage goes off; the new one is switched on with
// no terms unless it already plays.
void switchCarrier(GainStage& from, GainStage& to) {
    from = GainStage::off();
    if (!to.on) to = GainStage::unity();
}

} // namespace

bool parsePreset(std::string_view text, Preset& preset, std::string& err) {
    Value root;
    if (!json::parse(text, root, err)) return false;
    const Value* format = root.get("format");
    if (!format || format->kind != Value::Kind::string) {
        err = "not a preset file";
        return false;
    }
    if (format->text != "zarn-preset 1") {
        err = "unsupported format " + format->text;
        return false;
    }

    // Reset only after the format is accepted: text that is not a supported preset leaves the
    // caller's object alone, while a later failure leaves it partly filled.
    preset = Preset{};
    if (!getString(root, "id", preset.id, err) || !getString(root, "name", preset.name, err) ||
        !getString(root, "credit", preset.credit, err) ||
        !getString(root, "status", preset.status, err))
        return false;
    // Must run before the checks below, which compare the document's other sections with the patch
    // built here.
    if (!applyBlocks(root, preset.patch, err)) return false;

    std::string synthesis, carrier;
    if (!getString(root, "synthesis", synthesis, err) || !getString(root, "carrier", carrier, err))
        return false;
    const Patch& patch = preset.patch;
    if ((patch.archSynthesis == 1) != (synthesis == "shared")) {
        err = "synthesis does not match arch.synthesis";
        return false;
    }
    if (carrier != "internal" && carrier != "sidechain") {
        err = "bad carrier " + carrier;
        return false;
    }
    preset.sidechainCarrier = carrier == "sidechain";

    const Value* voices = root.get("voices");
    if (!voices) {
        err = "missing voices";
        return false;
    }
    if (!getInt(*voices, "default", preset.defaultVoices, err)) return false;
    // The document states the voice count twice, here and in the patch field; the two must agree
    // and fit the limit of the synthesis mode.
    if (preset.defaultVoices < 1 || preset.defaultVoices > maxVoices(patch.archSynthesis) ||
        preset.defaultVoices != patch.midiVoices) {
        err = "bad default voice count";
        return false;
    }

    if (!parseTrims(root, preset, err)) return false;

    const Value* knobs = root.get("knobs");
    if (!knobs || knobs->kind != Value::Kind::array || knobs->items.size() != preset.knobs.size()) {
        err = "a preset needs seven knobs";
        return false;
    }
    for (std::size_t k = 0; k < preset.knobs.size(); ++k) {
        if (!parseKnob(knobs->items[k], preset.knobs[k], false, patch, err)) return false;
    }

    const Value* morph = root.get("morph");
    if (!morph || morph->kind != Value::Kind::object) {
        err = "missing morph";
        return false;
    }
    // The morph is parsed as an eighth knob, with the flag that makes its targets read a law and a
    // range.
    if (!parseKnob(*morph, preset.morph, true, patch, err)) return false;
    std::string midi;
    if (!getString(*morph, "midi", midi, err)) return false;
    return parseMorphMidi(midi, preset, err);
}

// Splits the 128 positions evenly over the max - min + 1 values. With min 10 and max 20 the span
// is 11: position 64 gives 10 + (704 >> 7) = 15 and position 127 gives 10 + (1397 >> 7) = 20.
int knobValue(int position, int min, int max) {
    const int64 span = int64{max} - min + 1;
    return toInt(min + ((span * clampKnob(position)) >> 7));
}

int maxVoices(int synthesis) {
    return synthesis == 1 ? 32 : 16;
}

namespace {

// Span and direction of a morph: towards value + range, bounded by limit or by 0.
struct MorphSpan {
    // Negative when the value already lies beyond the bound; the callers raise it to 0, so such a
    // value stays put instead of being pulled back.
    int64 span;
    int64 direction;
};

// For example, value 120 with range 20 and limit 127 gives a span of 7 upwards, and value 10 with
// range -30 gives a span of 10 downwards.
MorphSpan morphSpan(int value, int range, int limit) {
    if (range > 0) return {std::min<int64>(range, int64{limit} - value), 1};
    return {std::min<int64>(-int64{range}, value), -1};
}

// Treats a coarse and fine pair as one number with 128 fine steps to a coarse step. The two
// targets are clamped separately, so a fine range does not carry into the coarse part.
int64 morphIndex(int coarse, int fine, int coarseRange, int fineRange, int amount) {
    const int64 i = int64{coarse} * 128 + fine;
    if (amount < 0) return i;
    const int64 t =
        clampKnob(int64{coarse} + coarseRange) * 128 + clampKnob(int64{fine} + fineRange);
    // The shift below divides by 128, so amount 127 would stop just short; the end point is
    // returned exactly instead.
    if (amount >= 127) return t;
    return i + (((t - i) * amount) >> 7);
}

} // namespace

int morphStep(int value, int range, int amount, int limit) {
    const MorphSpan m = morphSpan(value, range, limit);
    // The extra 1 lets amount 127 cover the whole span in spite of the division by 128. Value 40
    // with range 20 moves by 21 * 64 * 2 >> 8 = 10 at amount 64, and by 21 * 254 >> 8 = 20 at 127.
    const int64 step = ((std::max<int64>(m.span, 0) + 1) * clampKnob(amount) * 2) >> 8;
    return toInt(value + m.direction * step);
}

int morphWord(Preset::MorphLaw law, int value, int range, int amount) {
    if (law == Preset::MorphLaw::tab32) {
        const MorphSpan m = morphSpan(value, range, 127);
        // Index units are 32 to a step of value. Value 100 with range -50 gives q = 12900, and at
        // amount 127 the move is 12901 * 127 >> 10 = 1600, so the index falls from 3200 to 1600,
        // which is 50 * 32.
        const int64 q = std::max<int64>(m.span, 0) * 32768 / 127;
        const int64 index = int64{value} * 32 + m.direction * (((q + 1) * clampKnob(amount)) >> 10);
        return morph_tables::kLevelCurve32[static_cast<std::size_t>(
            std::clamp<int64>(index, 0, 4064))];
    }
    const auto curve = law == Preset::MorphLaw::linpw ? knob::centred : knob::linear;
    // Full amount counts as 128, so the shift by 7 lands exactly on the target word.
    const int64 w = amount >= 127 ? 128 : clampKnob(amount);
    const int64 from = curve(static_cast<int>(clampKnob(value)));
    const int64 to = curve(static_cast<int>(clampKnob(int64{value} + range)));
    return toInt(from + (((to - from) * w) >> 7));
}

// Coarse 64 and fine 64 with a coarse range of 12 run from 8256 to 9792. Amount 64 gives 8256 +
// 768 = 9024, which splits into coarse 70 and fine 64.
void morphPitch(int coarse, int fine, int coarseRange, int fineRange, int amount, int& outCoarse,
                int& outFine) {
    const int64 i = morphIndex(coarse, fine, coarseRange, fineRange, amount);
    outCoarse = toInt(i >> 7);
    outFine = static_cast<int>(i & 127);
}

int morphDetuneIndex(int coarse, int fine, int coarseRange, int fineRange, int amount) {
    return toInt(morphIndex(coarse, fine, coarseRange, fineRange, amount));
}

bool morphFromMidi(const Preset& preset, const unsigned char* message, int length, int& morph) {
    if (!message || length < 2) return false;
    // Dropping the low four bits ignores the channel, so a matching message on any channel moves
    // the morph.
    const int status = message[0] & 0xF0;
    if (preset.morphMidi == Preset::kMorphMidiAftertouch && status == 0xD0) {
        morph = message[1] & 0x7F;
        return true;
    }
    if (preset.morphMidi == Preset::kMorphMidiController && status == 0xB0 && length >= 3) {
        const int controller = message[1] & 0x7F;
        if (controller == preset.morphCc) {
            morph = message[2] & 0x7F;
            return true;
        }
        if (controller == 121 && preset.morphCc <= 120) { // reset all controllers
            morph = 0;
            return true;
        }
    }
    return false;
}

// Passing the result to makePatch keeps the preset's own carrier, since the two flags then agree
// and no swap takes place.
Controls presetControls(const Preset& preset) {
    Controls c;
    for (std::size_t k = 0; k < preset.knobs.size(); ++k) c.knobs[k] = preset.knobs[k].value;
    c.morph = preset.morph.value;
    c.voices = preset.defaultVoices;
    c.sidechainCarrier = preset.sidechainCarrier;
    return c;
}

namespace {

// Limits the count to the array's size, so the loops in makePatch stay inside it whatever a preset
// holds.
int targetCount(const Preset::Knob& knob) {
    return std::clamp<int>(knob.targetCount, 0, static_cast<int>(knob.targets.size()));
}

void applyMorphTarget(const Preset::Target& t, int amount, const Patch& snapshot, Patch& patch,
                      std::size_t& usedSlots) {
    using Law = Preset::MorphLaw;
    int32* field = patchValue(patch, t.field);
    if (!field) return;
    switch (t.law) {
    case Law::pitch: {
        int32* pair = patchValue(patch, t.pair);
        if (!pair) return;
        int coarse = 0, fine = 0;
        // Starts from the live patch, so an earlier morph target that changed either field is
        // carried on from here, unlike the detune case.
        morphPitch(*field, *pair, t.range, t.pairRange, amount, coarse, fine);
        *field = coarse;
        *pair = fine;
        return;
    }
    case Law::detune: {
        // Both members come from the snapshot, so a pair listed from either side
        // gives the same result.
        const int32* snapField = patchValue(snapshot, t.field);
        const int32* snapPartner = patchValue(snapshot, t.partner);
        int32* partner = patchValue(patch, t.partner);
        if (!snapField || !snapPartner || !partner) return;
        struct Member {
            int32* out;
            int32 value;
            int32 range;
        };
        Member coarse{field, *snapField, t.range};
        Member fine{partner, *snapPartner, t.partnerRange};
        // After the swap coarse is the coarse member whichever one the target lists. The output
        // pointers move along with the values, so each result returns to its own field.
        if (!t.coarse) std::swap(coarse, fine);
        const int index =
            morphDetuneIndex(coarse.value, fine.value, coarse.range, fine.range, amount);
        *coarse.out = index >> 7;
        *fine.out = index & 127;
        return;
    }
    // The two stepped laws differ only in their upper bound: the target's own max here, 127 for
    // tab1.
    case Law::step:
        *field = morphStep(*field, t.range, amount, t.max);
        return;
    case Law::tab1:
        *field = morphStep(*field, t.range, amount, 127);
        return;
    case Law::lin16:
    case Law::linpw:
    case Law::tab32:
        // These laws leave the field at its knob value and record a word for it instead. Once the
        // slots are full, further word targets are dropped.
        if (usedSlots >= patch.morphWords.size()) return;
        patch.morphWords[usedSlots++] = {t.field, morphWord(t.law, *field, t.range, amount)};
        return;
    }
}

} // namespace

Patch makePatch(const Preset& preset, const Controls& controls) {
    Patch patch = preset.patch;

    // Knobs are applied in order, so when two of them share a field the later one sets it.
    for (std::size_t k = 0; k < preset.knobs.size(); ++k) {
        const Preset::Knob& knob = preset.knobs[k];
        for (int i = 0; i < targetCount(knob); ++i) {
            const Preset::Target& t = knob.targets[static_cast<std::size_t>(i)];
            if (int32* field = patchValue(patch, t.field))
                *field = knobValue(controls.knobs[k], t.min, t.max);
        }
    }

    // Taken after the knobs and before the morph: detune pairs then start from the knob positions
    // and not from each other's results.
    const Patch snapshot = patch;
    std::size_t usedSlots = 0;
    for (int i = 0; i < targetCount(preset.morph); ++i) {
        applyMorphTarget(preset.morph.targets[static_cast<std::size_t>(i)], controls.morph,
                         snapshot, patch, usedSlots);
    }

    // The preset's patch already plays its own carrier, so the stages change only when the live
    // choice differs.
    if (controls.sidechainCarrier != preset.sidechainCarrier) {
        if (controls.sidechainCarrier)
            switchCarrier(patch.carrierSynthGain, patch.carrierScR);
        else
            switchCarrier(patch.carrierScR, patch.carrierSynthGain);
    }

    patch.midiVoices = std::clamp(controls.voices, 1, maxVoices(patch.archSynthesis));
    return patch;
}

} // namespace zarn
