// Presets: one factory sound (a patch, seven performance knobs and a morph control
// mapped onto patch fields) read from a "zarn-preset 1" document, and the laws that
// turn a preset and the live controls into the patch that plays.
#pragma once

#include "patch/patch.h"

#include <array>
#include <string>
#include <string_view>

namespace zarn {

struct Preset {
    enum class MorphLaw : int32 { step, tab1, lin16, linpw, tab32, pitch, detune };

    // One patch integer that a knob controls.
    struct Target {
        int32 field = -1; // value index; -1 unused
        int32 min = 0;    // value at knob position 0
        int32 max = 127;  // value at the top of the knob
        int32 range = 0;  // morph only: how far the morph moves the value, -127..127
        MorphLaw law = MorphLaw::step;
        int32 pair = -1; // fine-tune partner of a pitch target (value index)
        int32 pairRange = 0;
        int32 partner = -1; // the other member of a detune pair (value index)
        int32 partnerRange = 0;
        bool coarse = false; // the detune target is the coarse member of its pair

        bool operator==(const Target&) const = default;
    };

    struct Knob {
        std::string label;
        std::string tarrow; // a free note from the document
        int32 value = 0;    // stored position, 0..127
        int32 targetCount = 0;
        std::array<Target, 8> targets{};
    };

    std::string id;
    std::string name;
    std::string credit;
    std::string status;
    Patch patch; // record defaults overwritten by the document's field blocks
    std::array<Knob, 7> knobs{};
    Knob morph;
    // Where MIDI drives the morph from (`morphMidi`).
    static constexpr int32 kMorphMidiNone = 0;
    static constexpr int32 kMorphMidiAftertouch = 1; // channel aftertouch
    static constexpr int32 kMorphMidiController = 2; // controller `morphCc`
    int32 morphMidi = kMorphMidiNone;
    int32 morphCc = 0; // controller 0..119 when morphMidi is kMorphMidiController
    int32 defaultVoices = 1;
    bool sidechainCarrier = false;
    double inputTrimDb = 0.0;
    double outputTrimDb = 0.0;
    bool calibrated = false; // the document gave both trims
};

// The live performance controls.
struct Controls {
    std::array<int32, 7> knobs{};
    int32 morph = 0;
    int32 voices = 1;
    bool sidechainCarrier = false;

    bool operator==(const Controls&) const = default;
};
static_assert(std::tuple_size_v<decltype(Controls::knobs)> ==
                  std::tuple_size_v<decltype(Preset::knobs)>,
              "one control per preset knob");

// Reads one document. On failure `err` holds one message and `preset` must not be
// used; on success `err` is untouched.
bool parsePreset(std::string_view text, Preset& preset, std::string& err);

// min at position 0, max at 127, linear in between.
int knobValue(int position, int min, int max);

// Voice limit of a synthesis mode: 32 shared (1), 16 per voice (any other value, one
// output block per voice).
int maxVoices(int synthesis);

// Moves value towards value + range (at most to limit, or to 0) by amount/127.
int morphStep(int value, int range, int amount, int limit);

// The 24-bit word of a word-producing law (lin16, linpw, tab32) at the morph amount.
int morphWord(Preset::MorphLaw law, int value, int range, int amount);

// Interpolates coarse * 128 + fine towards its shifted target.
void morphPitch(int coarse, int fine, int coarseRange, int fineRange, int amount, int& outCoarse,
                int& outFine);
int morphDetuneIndex(int coarse, int fine, int coarseRange, int fineRange, int amount);

// True when the MIDI message sets the preset's morph; the position goes to `morph`.
// Audio thread: no allocation, no locks.
bool morphFromMidi(const Preset& preset, const unsigned char* message, int length, int& morph);

// The preset's stored knob positions, morph, voice count and carrier.
Controls presetControls(const Preset& preset);

// The patch that plays: knobs, morph, carrier choice and voice count applied to the
// preset's patch. Audio thread: no allocation, no locks, no exceptions.
Patch makePatch(const Preset& preset, const Controls& controls);

} // namespace zarn
