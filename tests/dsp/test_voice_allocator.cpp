/*
 * Drives the allocator with short note, pedal and bend sequences and reads back its public voice
 * records to pin which voice each event touches. Most checks rest on two orders kept as stamps:
 * start order decides which held voice is stolen or released, and release order decides which free
 * voice is reused. Tests therefore depend on the exact sequence of calls, and a fresh allocator
 * fills its four voices as 1, 2, 3, 0. The later tests link allocators through next and send
 * events to the first one, checking how far notes, pedal and all-notes-off travel.
 */
#include "dsp/voice_allocator.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarn {
namespace {

// The voice that the last note-on started or stole.
int lastTaken(const VoiceAllocator& a) {
    // Starts from voice 0 and moves on a strictly larger stamp, so a tie goes to the lower index.
    // Only voices below numVoices() are scanned; a record started beyond the count goes unseen.
    int v = 0;
    for (int j = 1; j < a.numVoices(); ++j)
        if (a.voices[j].startStamp > a.voices[v].startStamp) v = j;
    return v;
}

// Sends note-ons without releases, so the order of keys is the order of the start stamps. Once the
// list is longer than the voice count, it steals.
void play(VoiceAllocator& a, const std::vector<int>& keys) {
    for (int k : keys) a.noteOn(k);
}

TEST(VoiceAllocator, FirstNotesTakeVoicesOneTwoThreeThenZero) {
    VoiceAllocator a;
    const int expected[] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i) {
        a.noteOn(60 + i);
        EXPECT_EQ(lastTaken(a), expected[i]) << "note " << i;
        EXPECT_EQ(a.voices[expected[i]].key, 60 + i);
        EXPECT_TRUE(a.voices[expected[i]].gate);
        // The retrigger flag tells a stolen voice from one that was free: a note landing on a free
        // voice leaves it false.
        EXPECT_FALSE(a.voices[expected[i]].retrigger);
    }
}

TEST(VoiceAllocator, ResetRestsVoicesOnStartKeysAndKeepsSettings) {
    VoiceAllocator a;
    a.setNumVoices(8);
    a.setBendRange(12);
    a.pitchBend(0);
    a.sustain(true);
    play(a, {50, 51});
    int keys[32];
    // Gives -40 for voice 0, 10 for voice 5 and 270 for voice 31, so the checks see 0, 10 and 127
    // after clamping.
    for (int j = 0; j < 32; ++j) keys[j] = j * 10 - 40; // beyond both ends of 0..127
    a.reset(keys);
    EXPECT_EQ(a.voices[0].key, 0);
    EXPECT_EQ(a.voices[5].key, 10);
    // Voice 31 lies beyond the eight active voices, yet reset gives it a start key too.
    EXPECT_EQ(a.voices[31].key, 127);
    EXPECT_FALSE(a.anyGate());
    EXPECT_EQ(a.bend, 0);
    EXPECT_FALSE(a.sustainPedal());
    // 127 is what lowestKey() returns while no key is held.
    EXPECT_EQ(a.lowestKey(), 127);
    EXPECT_EQ(a.numVoices(), 8);
    EXPECT_EQ(a.bendRange(), 12);
    a.reset();
    EXPECT_EQ(a.voices[31].key, 64);
}

// A held set {60, 62, 64, 65} puts 60 on voice 1, which is both oldest and lowest. Key 70 is above
// 60, so voice 1 is passed over and voice 2 is stolen; key 60 or 50 is not above it, so voice 1
// goes. With {65, 64, 62, 60} the lowest key sits on the newest voice, and the oldest is stolen as
// usual.
TEST(VoiceAllocator, StealsTheOldestButSparesTheLowestKeyForAHigherNote) {
    struct Case {
        std::vector<int> held; // on voices 1, 2, 3, 0
        int key;
        int stolen;
    };
    const Case cases[] = {
        {{60, 62, 64, 65}, 70, 2}, // oldest holds the lowest key, higher note: second oldest
        {{60, 62, 64, 65}, 60, 1}, // not higher than the lowest key: the oldest
        {{60, 62, 64, 65}, 50, 1}, // lower: the oldest
        {{62, 60, 64, 65}, 70, 1}, // the oldest does not hold the lowest key
        {{65, 64, 62, 60}, 70, 1},
    };
    for (const auto& c : cases) {
        VoiceAllocator a;
        play(a, c.held);
        a.noteOn(c.key);
        EXPECT_EQ(lastTaken(a), c.stolen) << "new key " << c.key << " over " << c.held[0];
        EXPECT_EQ(a.voices[c.stolen].key, c.key);
        EXPECT_TRUE(a.voices[c.stolen].retrigger);
    }
}

TEST(VoiceAllocator, StealingGoesOnInStartOrder) {
    VoiceAllocator a;
    play(a, {60, 62, 64, 65});
    const int expected[] = {2, 3, 0}; // 60 on voice 1 stays protected from higher notes
    for (int i = 0; i < 3; ++i) {
        // Each steal gives the voice a new start stamp and so moves it to the back of the queue.
        // After voice 2 takes 70, the oldest unprotected voice is 3, then 0.
        a.noteOn(70 + i);
        EXPECT_EQ(lastTaken(a), expected[i]) << i;
    }
    EXPECT_EQ(a.voices[1].key, 60);
}

TEST(VoiceAllocator, ReusesTheVoiceReleasedLongestAgo) {
    VoiceAllocator a;
    play(a, {60, 61, 62, 63}); // voices 1, 2, 3, 0
    a.noteOff(61);             // voice 2
    a.noteOff(62);             // voice 3
    a.noteOn(70);
    EXPECT_EQ(lastTaken(a), 2);
    a.noteOn(71);
    EXPECT_EQ(lastTaken(a), 3);
}

TEST(VoiceAllocator, SameKeyTwiceTakesTwoVoicesAndReleasesTheNewerFirst) {
    VoiceAllocator a;
    play(a, {60, 60});
    EXPECT_TRUE(a.voices[1].gate);
    EXPECT_TRUE(a.voices[2].gate);
    // Both voices hold 60, so the note-off picks the one with the newer start stamp, voice 2.
    a.noteOff(60);
    EXPECT_TRUE(a.voices[1].gate);
    EXPECT_FALSE(a.voices[2].gate);
    a.noteOff(60);
    EXPECT_FALSE(a.anyGate());
    a.noteOff(60); // nothing left to release
    EXPECT_FALSE(a.anyGate());
}

TEST(VoiceAllocator, PedalDefersReleases) {
    VoiceAllocator a;
    play(a, {60, 64});
    a.sustain(true);
    a.noteOff(60);
    EXPECT_TRUE(a.voices[1].gate);
    EXPECT_TRUE(a.voices[1].sustained);

    a.noteOn(60); // struck again while sustained: a new voice
    EXPECT_EQ(lastTaken(a), 3);
    EXPECT_TRUE(a.voices[1].gate);

    a.noteOff(64);
    // Voice 1 also holds 60 but is already sustained, so this note-off marks voice 3.
    a.noteOff(60); // the new voice of 60 is sustained as well
    EXPECT_TRUE(a.voices[3].sustained);
    a.sustain(false);
    EXPECT_FALSE(a.anyGate());
    EXPECT_FALSE(a.sustainPedal());
    EXPECT_EQ(a.lowestKey(), 127);
}

TEST(VoiceAllocator, PedalUpWalksFromTheNewestHeldVoice) {
    // Key 60 sustained on voice 1, then struck again and still held on voice 2.
    // Lifting the pedal clears the old voice's flag and sends one note-off of
    // 60, which releases the newest unsustained voice of that key.
    VoiceAllocator a;
    a.noteOn(60);
    a.sustain(true);
    a.noteOff(60);
    a.noteOn(60);
    a.sustain(false);
    EXPECT_TRUE(a.voices[1].gate);
    EXPECT_FALSE(a.voices[1].sustained);
    EXPECT_FALSE(a.voices[2].gate);
}

TEST(VoiceAllocator, PedalUpReleasesTheNewestSustainedVoiceFirst) {
    VoiceAllocator a;
    play(a, {60, 62}); // voices 1, 2
    a.sustain(true);
    a.noteOff(60);
    a.noteOff(62);
    a.sustain(false);
    // Voices 3 and 0 were never used; then voice 2 was released before voice 1.
    const int expected[] = {3, 0, 2, 1};
    for (int v : expected) {
        a.noteOn(70);
        EXPECT_EQ(lastTaken(a), v);
    }
}

TEST(VoiceAllocator, AllNotesOffReleasesSustainedAndHeldVoices) {
    VoiceAllocator a;
    play(a, {60, 60, 62});
    a.sustain(true);
    // Sustains voice 2, the newer 60, while voices 1 and 3 stay held by their keys, so the next
    // call meets both kinds.
    a.noteOff(60);
    a.allNotesOff();
    EXPECT_FALSE(a.anyGate());
    EXPECT_FALSE(a.sustainPedal());
    for (const auto& v : a.voices) EXPECT_FALSE(v.sustained);
    EXPECT_EQ(a.lowestKey(), 127);
}

TEST(VoiceAllocator, AllNotesOffClearsVoicesBeyondTheCount) {
    VoiceAllocator a;
    // These calls write a record directly by index, without choosing a voice and without regard to
    // numVoices().
    a.startVoice(20, 60); // a record outside the four active voices
    a.retriggerVoice(21, 61);
    a.allNotesOff();
    EXPECT_FALSE(a.voices[20].gate);
    EXPECT_FALSE(a.voices[21].gate);
    EXPECT_FALSE(a.voices[21].retrigger);
}

TEST(VoiceAllocator, MonoRetriggersItsVoiceAndReleasesOnlyOnTheLastKey) {
    VoiceAllocator mono;
    mono.setNumVoices(1);
    struct Step {
        bool on;
        int key;
        bool gate;
        bool retrigger;
        int voiceKey;
    };
    // A note-off acts only when its key is the one the voice holds now. Releasing 64 while the
    // voice plays 67 changes nothing; releasing 67 drops the gate and does not return to 60. The
    // voice keeps key 67 after its release.
    const Step steps[] = {
        {true, 60, true, false, 60},   {true, 64, true, true, 64},
        {true, 67, true, true, 67},    {false, 64, true, true, 67}, // not the last key
        {false, 67, false, false, 67},                              // 60 is still down
        {false, 60, false, false, 67},
    };
    for (const auto& s : steps) {
        s.on ? mono.noteOn(s.key) : mono.noteOff(s.key);
        EXPECT_EQ(mono.voices[0].gate, s.gate) << s.on << " " << s.key;
        EXPECT_EQ(mono.voices[0].retrigger, s.retrigger) << s.on << " " << s.key;
        EXPECT_EQ(mono.voices[0].key, s.voiceKey) << s.on << " " << s.key;
    }
}

TEST(VoiceAllocator, StealingDoesNotRecomputeTheLowestKey) {
    VoiceAllocator mono;
    mono.setNumVoices(1);
    play(mono, {40, 70}); // 40 stolen by 70
    // The single voice has moved on to 70, but 40 remains the recorded lowest key, since a steal
    // does not look for a new minimum.
    EXPECT_EQ(mono.voices[0].key, 70);
    EXPECT_EQ(mono.lowestKey(), 40);
    mono.noteOff(70); // not the lowest key: no recomputation
    EXPECT_FALSE(mono.anyGate());
    EXPECT_EQ(mono.lowestKey(), 40);
    // 45 is above the recorded 40, so the record stays. Changing the voice count from 1 to 2 then
    // clears it to 127.
    mono.noteOn(45);
    EXPECT_EQ(mono.lowestKey(), 40);
    mono.setNumVoices(2);
    EXPECT_EQ(mono.lowestKey(), 127);
}

TEST(VoiceAllocator, ReleasingTheLowestKeyRecomputesItFromHeldVoices) {
    VoiceAllocator a;
    play(a, {50, 60, 55});
    EXPECT_EQ(a.lowestKey(), 50);
    a.noteOff(60);
    EXPECT_EQ(a.lowestKey(), 50);
    // Releasing the key that equals the recorded lowest triggers a search of the voices still
    // held, here just 55. When 55 goes too, nothing is left and the value returns to 127.
    a.noteOff(50);
    EXPECT_EQ(a.lowestKey(), 55);
    a.noteOff(55);
    EXPECT_EQ(a.lowestKey(), 127);
}

TEST(VoiceAllocator, SetNumVoicesClampsAndClearsOnlyOnAChange) {
    // The count is kept within 1..32.
    const int cases[][2] = {{0, 1}, {-3, 1}, {1, 1}, {7, 7}, {32, 32}, {40, 32}};
    for (const auto& c : cases) {
        VoiceAllocator a;
        a.setNumVoices(c[0]);
        EXPECT_EQ(a.numVoices(), c[1]) << c[0];
    }

    VoiceAllocator a;
    play(a, {60, 62});
    // Four is already the count, so the held notes and the lowest key survive the call.
    a.setNumVoices(4);
    EXPECT_TRUE(a.voices[1].gate);
    EXPECT_TRUE(a.voices[2].gate);
    EXPECT_EQ(a.lowestKey(), 60);

    a.setNumVoices(6);
    EXPECT_FALSE(a.anyGate());
    EXPECT_EQ(a.lowestKey(), 127);
    // The change to six voices restarts the order at voice 1, with voice 0 again taken last.
    const int expected[] = {1, 2, 3, 4, 5, 0};
    for (int v : expected) {
        a.noteOn(70);
        EXPECT_EQ(lastTaken(a), v);
    }
}

TEST(VoiceAllocator, RecordOperationsClampVoiceAndKey) {
    VoiceAllocator a;
    // Voice 40 becomes 31, the last record, and key 200 becomes 127.
    a.startVoice(40, 200);
    EXPECT_TRUE(a.voices[31].gate);
    EXPECT_EQ(a.voices[31].key, 127);
    a.retriggerVoice(-1, -5);
    EXPECT_TRUE(a.voices[0].retrigger);
    EXPECT_EQ(a.voices[0].key, 0);
    // Read before the release because releaseVoice advances the clock by one and stamps the voice
    // with the new value.
    const auto before = a.clock();
    a.releaseVoice(-1);
    EXPECT_FALSE(a.voices[0].gate);
    EXPECT_EQ(a.voices[0].releaseStamp, before + 1);
    a.noteOn(300); // clamped to 127
    EXPECT_EQ(a.voices[lastTaken(a)].key, 127);
}

TEST(VoiceAllocator, NewestHeldSearchesBelowTheLimit) {
    VoiceAllocator a;
    play(a, {60, 61, 62}); // stamps 5, 6, 7 on voices 1, 2, 3
    // The limit is exclusive, and the largest 64-bit value leaves every stamp here below it.
    EXPECT_EQ(a.newestHeld(~0ull), 3);
    // Passing a voice's own stamp skips that voice and gives the next older one, so repeated calls
    // step from newest to oldest until -1.
    EXPECT_EQ(a.newestHeld(a.voices[3].startStamp), 2);
    EXPECT_EQ(a.newestHeld(a.voices[1].startStamp), -1);
    a.noteOff(62);
    EXPECT_EQ(a.newestHeld(~0ull), 2);
}

TEST(VoiceAllocator, PitchBendTable) {
    struct Case {
        int range;
        int value;
        int bend;
    };
    // Full deflection is range * 32768, with the range limited to 0..24 and the value to 0..16383.
    // The centre 8192 has 8192 steps below but 8191 above, so each side has its own divisor. For
    // range 2, 4096 gives -4096 * 65536 / 8192 = -32768, while 12288 gives 4096 * 65536 / 8191,
    // cut to 32772. The uneven divisors let both ends reach exactly 65536 in size.
    const Case cases[] = {
        {2, -100, -65536},   {2, 0, -65536},      {2, 4096, -32768},   {2, 8191, -8},
        {2, 8192, 0},        {2, 8193, 8},        {2, 12288, 32772},   {2, 16383, 65536},
        {2, 20000, 65536},   {24, -100, -786432}, {24, 0, -786432},    {24, 4096, -393216},
        {24, 8191, -96},     {24, 8192, 0},       {24, 8193, 96},      {24, 12288, 393264},
        {24, 16383, 786432}, {24, 20000, 786432}, {0, 0, 0},           {0, 16383, 0},
        {30, 16383, 786432}, {-1, 16383, 0},      {12, 16383, 393216}, {12, 0, -393216},
    };
    for (const auto& c : cases) {
        VoiceAllocator a;
        a.setBendRange(c.range);
        a.pitchBend(c.value);
        EXPECT_EQ(a.bend, c.bend) << "range " << c.range << " value " << c.value;
    }
}

// The Chain's pair: a poly allocator linked to a mono one.
struct Linked : ::testing::Test {
    VoiceAllocator poly, mono;
    void SetUp() override {
        mono.setNumVoices(1);
        // The pointer refers to a member of the same fixture, and GoogleTest builds a new fixture
        // for each test, so the link and the voices start fresh.
        poly.next = &mono;
    }
};

TEST_F(Linked, NotesReachBothAllocators) {
    play(poly, {60, 64});
    EXPECT_EQ(poly.voices[1].key, 60);
    EXPECT_EQ(poly.voices[2].key, 64);
    EXPECT_EQ(mono.voices[0].key, 64);
    EXPECT_TRUE(mono.voices[0].retrigger);
    // The mono voice moved from 60 to 64, so this key matches it and its gate drops although 60 is
    // still held on the poly side.
    poly.noteOff(64);
    EXPECT_FALSE(mono.voices[0].gate);
    EXPECT_FALSE(poly.voices[2].gate);
    EXPECT_TRUE(poly.voices[1].gate);
}

TEST_F(Linked, ThePolyPedalHoldsTheMonoVoice) {
    poly.noteOn(60);
    poly.sustain(true);
    EXPECT_FALSE(mono.sustainPedal()); // only the outer allocator keeps the pedal
    poly.noteOff(60);
    EXPECT_TRUE(mono.voices[0].gate);
    // The mono voice carries the sustained flag while its own pedal reads up, so the poly pedal
    // decides for both.
    EXPECT_TRUE(mono.voices[0].sustained);
    EXPECT_TRUE(poly.voices[1].sustained);
    poly.sustain(false);
    EXPECT_FALSE(mono.voices[0].gate);
    EXPECT_FALSE(poly.voices[1].gate);
}

TEST_F(Linked, AllNotesOffReachesTheMonoAllocator) {
    play(poly, {60, 62});
    poly.sustain(true);
    poly.noteOff(62);
    poly.allNotesOff();
    EXPECT_FALSE(poly.anyGate());
    EXPECT_FALSE(mono.anyGate());
    EXPECT_FALSE(mono.voices[0].sustained);
}

TEST(VoiceAllocatorLinked, PedalUpAndAllNotesOffWalkThePolyVoicesBeforeTheMono) {
    // Key 60 held twice (poly voices 1 and 2), then released once under the
    // pedal: voice 2 and the mono voice are sustained. The poly voices are
    // walked first, so voice 2 goes before voice 1; the mono voice's note-off
    // passes through the poly allocator and releases voice 1 as well.
    for (bool allOff : {false, true}) {
        VoiceAllocator poly, mono;
        mono.setNumVoices(1);
        poly.next = &mono;
        play(poly, {60, 60});
        poly.sustain(true);
        poly.noteOff(60);
        // The release order checked below means something only if both voices are sustained here,
        // so a failure ends the test at once.
        ASSERT_TRUE(poly.voices[2].sustained);
        ASSERT_TRUE(mono.voices[0].sustained);
        allOff ? poly.allNotesOff() : poly.sustain(false);
        EXPECT_FALSE(poly.anyGate()) << allOff;
        EXPECT_FALSE(mono.anyGate()) << allOff;
        // Both stamps come from the poly allocator's clock, so the smaller one was released first.
        EXPECT_LT(poly.voices[2].releaseStamp, poly.voices[1].releaseStamp) << allOff;
    }
}

TEST_F(Linked, NoteOnWalksTheWholeChainButNoteOffOnlyTheFirstLink) {
    VoiceAllocator third;
    mono.next = &third;
    poly.noteOn(60);
    EXPECT_TRUE(third.voices[1].gate);
    poly.noteOff(60);
    EXPECT_FALSE(mono.voices[0].gate);
    EXPECT_TRUE(third.voices[1].gate);
}

} // namespace
} // namespace zarn
