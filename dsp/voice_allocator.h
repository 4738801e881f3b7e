// Assigns MIDI notes to voices: which voice a note takes, which one is stolen
// when all are busy, how the sustain pedal defers releases, and the bend word.
#pragma once

#include "dsp/dsp24.h"

#include <array>
#include <cstdint>

namespace zarn {

class VoiceAllocator {
  public:
    using uint64 = std::uint64_t;
    static constexpr int kMaxVoices = 32;

    struct VoiceSlot {
        int key = 64;
        bool gate = false;      // held
        bool retrigger = false; // taken while still held: envelopes restart
        bool sustained = false; // released under the pedal; still held
        uint64 startStamp = 0;
        uint64 releaseStamp = 0;
    };

    // The Chain reads the voice records and the bend word, and wires `next` once.
    std::array<VoiceSlot, kMaxVoices> voices{};
    int bend = 0;                   // 32768 per semitone
    VoiceAllocator* next = nullptr; // linked allocator, not owned

    VoiceAllocator() { reset(); }

    // startKeys, when given, holds 32 keys for the voices to rest on.
    void reset(const int* startKeys = nullptr);
    void setNumVoices(int n);
    void setBendRange(int r) { bendRange_ = knob::clamp(r, 24); }

    int numVoices() const { return numVoices_; }
    int bendRange() const { return bendRange_; }
    int lowestKey() const { return lowestKey_; }
    bool sustainPedal() const { return sustainPedal_; }
    uint64 clock() const { return clock_; }
    bool anyGate() const;

    void noteOn(int key);
    void noteOff(int key);
    void sustain(bool down);
    void allNotesOff();
    void pitchBend(int value);

    void startVoice(int v, int key) { take(v, key, false); }
    void retriggerVoice(int v, int key) { take(v, key, true); }
    void releaseVoice(int v);

    // The held voice with the largest start stamp below limit, or -1.
    int newestHeld(uint64 limit) const;
    // One allocator's note-off: pedal marks the voice sustained instead.
    void releaseKey(int key, bool pedal);

  private:
    void setUpFreeOrder();
    void allocate(int key);
    void take(int v, int key, bool retrigger);
    void recomputeLowestKey();
    template <class Visit> void forEachHeldNewestFirst(Visit visit);

    int numVoices_ = 4;
    int bendRange_ = 2;
    uint64 clock_ = 0;
    int lowestKey_ = 127;
    bool sustainPedal_ = false;
};

} // namespace zarn
