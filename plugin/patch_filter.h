// The host's messages to the plug-in with every patch:Set whose value is a float that is
// not finite left out: the framework would pass it on to its parameter, where an integer,
// choice or toggle parameter turns it into some value of its range. Left out, the parameter
// keeps its current value. Runs on the audio thread: the filtered copy goes into a buffer
// sized once, and a sequence that does not fit is passed on unfiltered.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zarn::lv2 {

class PatchFilter {
  public:
    static constexpr std::size_t kCapacity = 1 << 16;

    void init(const LV2_URID_Map& map) {
        const auto id = [&](const char* uri) { return map.map(map.handle, uri); };
        object = id(LV2_ATOM__Object);
        blank = id(LV2_ATOM__Blank);
        resource = id(LV2_ATOM__Resource);
        set = id(LV2_PATCH__Set);
        value = id(LV2_PATCH__value);
        sequence = id(LV2_ATOM__Sequence);
        floatType = id(LV2_ATOM__Float);
        doubleType = id(LV2_ATOM__Double);
        scratch.assign(kCapacity / sizeof(std::uint64_t), 0);
    }

    void connect(const void* data) { input = static_cast<const LV2_Atom_Sequence*>(data); }

    // The sequence to hand to the framework for this run.
    const void* filtered() {
        if (input == nullptr || input->atom.type != sequence) return input;
        bool any = false;
        LV2_ATOM_SEQUENCE_FOREACH(input, ev) any = any || nonFiniteSet(ev->body);
        const std::size_t size = sizeof(LV2_Atom) + input->atom.size;
        if (!any || size > kCapacity) return input;

        auto* out = reinterpret_cast<LV2_Atom_Sequence*>(scratch.data());
        out->atom.type = input->atom.type;
        out->body = input->body;
        auto* at = reinterpret_cast<std::uint8_t*>(out + 1);
        const auto* end = reinterpret_cast<const std::uint8_t*>(scratch.data()) + kCapacity;
        LV2_ATOM_SEQUENCE_FOREACH(input, ev) {
            if (nonFiniteSet(ev->body)) continue;
            const std::size_t bytes = sizeof(LV2_Atom_Event) + std::size_t(ev->body.size);
            const std::size_t padded = (bytes + 7) & ~std::size_t(7);
            if (padded > std::size_t(end - at)) return input; // sizes that do not add up
            std::memcpy(at, ev, bytes);
            at += padded;
        }
        out->atom.size = std::uint32_t(at - reinterpret_cast<std::uint8_t*>(&out->body));
        return out;
    }

  private:
    bool nonFiniteSet(const LV2_Atom& body) const {
        if (body.type != object && body.type != blank && body.type != resource) return false;
        const auto& obj = reinterpret_cast<const LV2_Atom_Object&>(body);
        if (obj.body.otype != set) return false;
        const LV2_Atom* v = nullptr;
        lv2_atom_object_get(&obj, value, &v, 0);
        if (v == nullptr) return false;
        if (v->type == floatType && v->size >= sizeof(float))
            return !std::isfinite(reinterpret_cast<const LV2_Atom_Float*>(v)->body);
        if (v->type == doubleType && v->size >= sizeof(double))
            return !std::isfinite(reinterpret_cast<const LV2_Atom_Double*>(v)->body);
        return false;
    }

    const LV2_Atom_Sequence* input = nullptr;
    std::vector<std::uint64_t> scratch; // 8-byte aligned, as atoms are
    LV2_URID sequence = 0, object = 0, blank = 0, resource = 0, set = 0, value = 0, floatType = 0,
             doubleType = 0;
};

} // namespace zarn::lv2
