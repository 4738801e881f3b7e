/*
 * Checks the filter that sits between the host's atom sequence and the framework. Each case is
 * forged into a real LV2 sequence, connected to the filter, and the sequence that comes out is
 * reduced to its frame numbers, which identify the surviving events. One Map supplies the URIDs to
 * both the forge and the filter, since they must agree on every type and key.
 */
#include "plugin/patch_filter.h"

#include <gtest/gtest.h>
#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace zarn::lv2 {
namespace {

// The feature's handle points back at this object, so a copy would still map into the original;
// pass it by reference. Ids start at 1 because 0 means "no URID" in LV2, and a URI seen before
// keeps its first id, as emplace does not replace.
struct Map {
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map feature{this, [](LV2_URID_Map_Handle h, const char* uri) {
                             auto& ids = static_cast<Map*>(h)->ids;
                             return ids.emplace(uri, LV2_URID(ids.size() + 1)).first->second;
                         }};
    LV2_URID operator()(const char* uri) { return feature.map(feature.handle, uri); }
};

struct Event {
    int frame;
    bool midi; // else a patch:Set of a float (or a double when `wide`)
    double value;
    bool wide = false;
};

std::vector<std::uint64_t> sequenceOf(Map& map, const std::vector<Event>& events) {
    // Elements of 64 bits give the buffer the 8-byte alignment that atoms need; 1024 of them make
    // 8192 bytes.
    std::vector<std::uint64_t> buffer(1024);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &map.feature);
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(buffer.data()),
                              buffer.size() * 8);
    LV2_Atom_Forge_Frame seq;
    lv2_atom_forge_sequence_head(&forge, &seq, 0);
    for (const auto& e : events) {
        lv2_atom_forge_frame_time(&forge, e.frame);
        if (e.midi) {
            const std::uint8_t note[3] = {0x90, std::uint8_t(e.value), 100};
            // A MIDI event is a bare atom header of size 3 followed by the raw bytes; the write
            // call also pads them to 8 bytes.
            lv2_atom_forge_atom(&forge, 3, map(LV2_MIDI__MidiEvent));
            lv2_atom_forge_write(&forge, note, 3);
            continue;
        }
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object(&forge, &object, 0, map(LV2_PATCH__Set));
        lv2_atom_forge_key(&forge, map(LV2_PATCH__property));
        lv2_atom_forge_urid(&forge, map("urn:knob"));
        lv2_atom_forge_key(&forge, map(LV2_PATCH__value));
        if (e.wide)
            lv2_atom_forge_double(&forge, e.value);
        else
            lv2_atom_forge_float(&forge, float(e.value));
        // Closes the object, so that the next event counts towards the sequence and not towards
        // this object's size.
        lv2_atom_forge_pop(&forge, &object);
    }
    lv2_atom_forge_pop(&forge, &seq);
    return buffer;
}

// The frames of the events that reach the framework.
std::vector<int> framesOf(const void* sequence) {
    std::vector<int> frames;
    LV2_ATOM_SEQUENCE_FOREACH(static_cast<const LV2_Atom_Sequence*>(sequence), ev)
    frames.push_back(int(ev->time.frames));
    return frames;
}

TEST(PatchFilter, LeavesOutOnlyTheSetsOfValuesThatAreNotFinite) {
    Map map;
    PatchFilter filter;
    filter.init(map.feature);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::vector<int> kept;
    };
    // The value 1e300 is finite as a double but would overflow to infinity as a float, so the
    // filter has to judge a double at its own width. Frame 7 must survive.
    const Case cases[] = {
        {"all finite: the host's own buffer", {{1, true, 60}, {2, false, 3}}, {1, 2}},
        {"a NaN float", {{1, true, 60}, {2, false, nan}, {3, false, 4}}, {1, 3}},
        {"infinities, float and double",
         {{0, false, inf}, {5, false, -inf, true}, {6, true, 61}, {7, false, 1e300, true}},
         {6, 7}},
        {"only bad ones", {{0, false, nan, true}, {9, false, -inf}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto in = sequenceOf(map, c.events);
        filter.connect(in.data());
        const void* out = filter.filtered();
        EXPECT_EQ(framesOf(out), c.kept);
        // With nothing to drop, the filter hands back the very pointer it was given; once an event
        // is left out, the result must live elsewhere and the host's buffer is not returned.
        EXPECT_EQ(out == in.data(), c.kept.size() == c.events.size());
    }
    filter.connect(nullptr);
    EXPECT_EQ(filter.filtered(), nullptr);
}

} // namespace
} // namespace zarn::lv2
