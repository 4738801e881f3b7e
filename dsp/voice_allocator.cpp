/*
 * Assigns incoming keys to a limited set of voices, reusing the one released longest ago and
 * stealing a held one when none is free. Starts and releases draw their stamps from one counter,
 * clock_, so comparing stamps orders voices in time. Notes enter through noteOn and leave through
 * noteOff, and both also act on an allocator linked by next. Lifting the sustain pedal and
 * allNotesOff end held notes through noteOff, whereas a change of voice count drops the gates
 * directly.
 */
#include "dsp/voice_allocator.h"

#include <algorithm>
#include <limits>

namespace zarn {

void VoiceAllocator::reset(const int* startKeys) {
    for (int j = 0; j < kMaxVoices; ++j)
        voices[j] = VoiceSlot{startKeys ? knob::clamp(startKeys[j]) : 64};
    bend = 0;
    sustainPedal_ = false;
    setUpFreeOrder();
}

// Release stamps that make the first notes take voices 1, 2, ... and voice 0 last.
void VoiceAllocator::setUpFreeOrder() {
    // With 4 voices the stamps become 4, 1, 2, 3. The clock starts at the highest of them, so the
    // next stamp is later than all.
    clock_ = static_cast<uint64>(numVoices_);
    voices[0].releaseStamp = static_cast<uint64>(numVoices_);
    for (int j = 1; j < numVoices_; ++j) voices[j].releaseStamp = static_cast<uint64>(j);
    lowestKey_ = 127;
}

void VoiceAllocator::setNumVoices(int n) {
    n = std::clamp(n, 1, kMaxVoices);
    // An unchanged count keeps held notes; any other drops every gate, with no release stamps
    // because setUpFreeOrder rewrites them.
    if (n == numVoices_) return;
    for (auto& v : voices) v.gate = v.retrigger = v.sustained = false;
    numVoices_ = n;
    setUpFreeOrder();
}

bool VoiceAllocator::anyGate() const {
    for (int j = 0; j < numVoices_; ++j)
        if (voices[j].gate) return true;
    return false;
}

void VoiceAllocator::take(int v, int key, bool retrigger) {
    VoiceSlot& slot = voices[std::clamp(v, 0, kMaxVoices - 1)];
    slot.key = knob::clamp(key);
    slot.gate = true;
    slot.retrigger = retrigger;
    slot.sustained = false;
    slot.startStamp = ++clock_;
}

void VoiceAllocator::releaseVoice(int v) {
    VoiceSlot& slot = voices[std::clamp(v, 0, kMaxVoices - 1)];
    slot.gate = slot.retrigger = slot.sustained = false;
    slot.releaseStamp = ++clock_;
}

// The limit is exclusive, and -1 means no match. Sustained voices count as held, since their gate
// stays on.
int VoiceAllocator::newestHeld(uint64 limit) const {
    int found = -1;
    for (int j = 0; j < numVoices_; ++j) {
        const VoiceSlot& v = voices[j];
        if (v.gate && v.startStamp < limit &&
            (found < 0 || v.startStamp > voices[found].startStamp))
            found = j;
    }
    return found;
}

void VoiceAllocator::noteOn(int key) {
    key = knob::clamp(key);
    for (VoiceAllocator* a = this; a; a = a->next) a->allocate(key);
}

void VoiceAllocator::allocate(int key) {
    // A free voice: the one released longest ago.
    int free = -1;
    for (int j = 0; j < numVoices_; ++j)
        if (!voices[j].gate && (free < 0 || voices[j].releaseStamp < voices[free].releaseStamp))
            free = j;

    if (free >= 0) {
        startVoice(free, key);
    } else {
        // Steal the oldest voice, but spare the lowest held key for a higher note.
        int oldest = -1, second = -1;
        for (int j = 0; j < numVoices_; ++j) {
            if (oldest < 0 || voices[j].startStamp < voices[oldest].startStamp) {
                second = oldest;
                oldest = j;
            } else if (second < 0 || voices[j].startStamp < voices[second].startStamp) {
                second = j;
            }
        }
        int victim = oldest;
        // With lowest key 40 on the oldest voice, a new 60 takes the second oldest, but a new 38
        // takes the oldest. A single voice has no second and is always taken.
        if (second >= 0 && lowestKey_ < key && voices[oldest].key == lowestKey_) victim = second;
        retriggerVoice(victim, key);
    }
    lowestKey_ = std::min(lowestKey_, key);
}

void VoiceAllocator::noteOff(int key) {
    key = knob::clamp(key);
    // The linked allocator follows this one's pedal, not its own.
    if (next) next->releaseKey(key, sustainPedal_);
    releaseKey(key, sustainPedal_);
}

void VoiceAllocator::releaseKey(int key, bool pedal) {
    int newest = -1;
    for (int j = 0; j < numVoices_; ++j) {
        const VoiceSlot& v = voices[j];
        // Voices already left to the pedal are skipped, so a repeated key's next note-off reaches
        // another voice.
        if (v.gate && !v.sustained && v.key == key &&
            (newest < 0 || v.startStamp > voices[newest].startStamp))
            newest = j;
    }
    if (newest < 0) return;
    if (pedal) {
        voices[newest].sustained = true;
        return;
    }
    releaseVoice(newest);
    if (key == lowestKey_) recomputeLowestKey();
}

void VoiceAllocator::recomputeLowestKey() {
    lowestKey_ = 127;
    for (int j = 0; j < numVoices_; ++j)
        if (voices[j].gate) lowestKey_ = std::min(lowestKey_, voices[j].key);
}

// Visits the held voices newest first. The walk goes by start stamps, so the
// visit may release the voice it is given.
template <class Visit> void VoiceAllocator::forEachHeldNewestFirst(Visit visit) {
    // Releasing leaves startStamp untouched, so it still serves as the next limit.
    for (int v = newestHeld(std::numeric_limits<uint64>::max()); v >= 0;
         v = newestHeld(voices[v].startStamp))
        visit(voices[v]);
}

void VoiceAllocator::sustain(bool down) {
    // Must be cleared before the walk, or noteOff would mark the voices sustained again.
    sustainPedal_ = down;
    if (down) return;
    // Newest first, in this allocator and then the linked one; every note-off
    // goes through this allocator so that both release the key together.
    for (VoiceAllocator* a : {this, next}) {
        if (!a) continue;
        a->forEachHeldNewestFirst([this](VoiceSlot& slot) {
            if (!slot.sustained) return;
            slot.sustained = false;
            noteOff(slot.key);
        });
    }
}

void VoiceAllocator::allNotesOff() {
    sustainPedal_ = false;
    for (VoiceAllocator* a : {this, next}) {
        if (!a) continue;
        a->forEachHeldNewestFirst([this](VoiceSlot& slot) {
            // releaseKey ignores sustained voices, so the mark has to go first.
            slot.sustained = false;
            noteOff(slot.key);
        });
        for (int j = a->numVoices_; j < kMaxVoices; ++j)
            a->voices[j].gate = a->voices[j].retrigger = false;
    }
}

// The two halves have different scales so that both extremes reach the range.
void VoiceAllocator::pitchBend(int value) {
    // d runs from -8192 to 8191. With range 2 the ends give -65536 and 65536; adding 8191, half
    // the divisor, rounds the upper half to nearest.
    const int64 d = std::clamp(value, 0, 16383) - 8192;
    const int64 r = bendRange_;
    if (d < 0)
        bend = static_cast<int>(4 * r * d);
    else
        bend = static_cast<int>((r * d * 65536 + 8191) / 16382);
}

} // namespace zarn
