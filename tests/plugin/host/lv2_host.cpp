/*
 * Loads a plug-in bundle through lilv and drives the plug-in block by block. World maps URIs to
 * the numbers that host and plug-in share, and Instance passes pointers to World's map features
 * into the plug-in, so the World must outlive its Instances. The Instance constructor announces
 * the block length, connects the ports and activates; each run then forges the input events,
 * reconnects the audio buffers, runs the block and sorts the events that came back. State and
 * presets go around run, through the plug-in's state interface or lilv's state functions.
 */
#include "lv2_host.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace zarn::host {

namespace {

// Capacity in bytes of each event buffer, in and out. The buffers are allocated as kAtomBytes / 8
// = 8192 eight-byte words, so this must stay a multiple of 8.
constexpr std::size_t kAtomBytes = 1 << 16;

LV2_URID mapCallback(LV2_URID_Map_Handle handle, const char* uri) {
    return static_cast<World*>(handle)->map(uri);
}

const char* unmapCallback(LV2_URID_Unmap_Handle handle, LV2_URID id) {
    return static_cast<World*>(handle)->unmap(id);
}

// The state store and retrieve callbacks hold one key's value in a small map.
struct StateStore {
    World* world;
    // Key to (type, bytes). The bytes sit in a std::string because it carries its own length and
    // may hold zero bytes.
    std::map<std::uint32_t, std::pair<std::uint32_t, std::string>> values;
};

LV2_State_Status storeValue(LV2_State_Handle handle, std::uint32_t key, const void* value,
                            std::size_t size, std::uint32_t type, std::uint32_t) {
    auto* store = static_cast<StateStore*>(handle);
    // Copies the bytes, since the caller's pointer need not stay valid after the callback returns.
    // A key stored twice keeps its last value.
    store->values[key] = {type, std::string(static_cast<const char*>(value), size)};
    return LV2_STATE_SUCCESS;
}

const void* retrieveValue(LV2_State_Handle handle, std::uint32_t key, std::size_t* size,
                          std::uint32_t* type, std::uint32_t* flags) {
    auto* store = static_cast<StateStore*>(handle);
    const auto it = store->values.find(key);
    if (it == store->values.end()) return nullptr;
    *size = it->second.second.size();
    *type = it->second.first;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    // The pointer leads into the store, which lives on restoreState's stack: it is good for the
    // length of that restore call.
    return it->second.second.data();
}

// Stands in for setPortValue when a preset must leave the control ports as they are.
void ignorePortValue(const char*, void*, const void*, std::uint32_t, std::uint32_t) {}

// Writes a preset's port value into the float the port is connected to, so the plug-in sees it at
// the next run. Float, double and 32-bit int values are converted; a value of another type or
// size, or for a symbol that control() does not know, changes nothing.
void setPortValue(const char* symbol, void* data, const void* value, std::uint32_t size,
                  std::uint32_t type) {
    auto* instance = static_cast<Instance*>(data);
    float* port = instance->control(symbol);
    if (port == nullptr) return;
    if (size == sizeof(float) && type == instance->world.map(LV2_ATOM__Float))
        *port = *static_cast<const float*>(value);
    else if (size == sizeof(double) && type == instance->world.map(LV2_ATOM__Double))
        *port = float(*static_cast<const double*>(value));
    else if (size == sizeof(std::int32_t) && type == instance->world.map(LV2_ATOM__Int))
        *port = float(*static_cast<const std::int32_t*>(value));
}

} // namespace

World::World(const std::string& bundleDir) : world(lilv_world_new()) {
    // The features carry this object's address as their handle, which the two callbacks cast back
    // to a World.
    mapFeature = {this, mapCallback};
    unmapFeature = {this, unmapCallback};
    // As a host searches: the bundle's own folder, then the system's (for the LV2
    // vocabulary), and no user folder that may hold an installed copy.
    std::string dir = std::filesystem::absolute(bundleDir).lexically_normal().string();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // lilv searches folders that contain bundles, so the path needs the bundle's parent:
    // "/a/b/x.lv2/" loses its slash above and gives "/a/b". With the trailing slash left on, the
    // bundle folder itself would be taken as the parent.
    const auto slash = dir.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : dir.substr(0, slash);
    LilvNode* path = lilv_new_string(world, (parent + ":/usr/lib/lv2").c_str());
    lilv_world_set_option(world, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(world);
}

World::~World() {
    lilv_world_free(world);
}

// Null when no loaded bundle has the URI. The result belongs to the World and must not be freed.
const LilvPlugin* World::find(const std::string& uri) const {
    LilvNode* n = lilv_new_uri(world, uri.c_str());
    const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), n);
    lilv_node_free(n);
    return p;
}

// Gives a URI the same number for the World's whole life. The names list begins with an empty
// entry at index 0, so the first URI mapped gets 1 and 0 stays free, as LV2 reserves it for "no
// URID".
LV2_URID World::map(const std::string& uri) {
    const auto it = ids.find(uri);
    if (it != ids.end()) return it->second;
    names.push_back(uri);
    const auto id = LV2_URID(names.size() - 1);
    ids.emplace(uri, id);
    return id;
}

const char* World::unmap(LV2_URID id) const {
    return id < names.size() ? names[id].c_str() : nullptr;
}

Instance::Instance(World& w, const LilvPlugin* p, double rate, int maxBlock,
                   std::int32_t announcedMaxBlock)
    : world(w), plugin(p), maxBlock(maxBlock), zeros(std::size_t(maxBlock)), atomIn(kAtomBytes / 8),
      atomOut(kAtomBytes / 8) {
    // Outputs the caller passes as null are rendered into these, so they need room for the longest
    // block.
    scratch[0].resize(std::size_t(maxBlock));
    scratch[1].resize(std::size_t(maxBlock));
    // Only the announcement changes here: the buffers and the limit in run() still follow
    // maxBlock, so a test can announce a length different from the one it uses.
    blockLength = announcedMaxBlock != 0 ? announcedMaxBlock : maxBlock;
    const LV2_URID intType = world.map(LV2_ATOM__Int);
    // The entries point at members of this object, so the values stay readable after the
    // constructor returns. The all-zero entry ends the list.
    options = {
        {LV2_OPTIONS_INSTANCE, 0, world.map(LV2_BUF_SIZE__maxBlockLength), sizeof(std::int32_t),
         intType, &blockLength},
        {LV2_OPTIONS_INSTANCE, 0, world.map(LV2_BUF_SIZE__minBlockLength), sizeof(std::int32_t),
         intType, &minBlockLength},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    mapF = {LV2_URID__map, &world.mapFeature};
    unmapF = {LV2_URID__unmap, &world.unmapFeature};
    optionsF = {LV2_OPTIONS__options, options.data()};
    boundedF = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
    // Null-terminated, and kept as a member because saving, restoring and applying presets pass
    // the same list again.
    features = {&mapF, &unmapF, &optionsF, &boundedF, nullptr};
    lv2_atom_forge_init(&forge, &world.mapFeature);

    instance = lilv_plugin_instantiate(plugin, rate, features.data());
    // A refusal leaves the ports unconnected and ok() false; run() then returns an empty Output.
    if (instance == nullptr) return;

    // Looks ports up by symbol, so the code does not depend on their order in the bundle. A
    // missing port throws.
    const auto index = [&](const char* symbol) {
        LilvNode* s = lilv_new_string(world.get(), symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, s);
        lilv_node_free(s);
        if (port == nullptr) throw std::runtime_error(std::string("no port ") + symbol);
        return lilv_port_get_index(plugin, port);
    };
    audioIn[0] = index("audio_in_1");
    audioIn[1] = index("audio_in_2");
    audioOut[0] = index("audio_out_1");
    audioOut[1] = index("audio_out_2");
    inIndex = index("in");
    outIndex = index("out");
    // These three ports are tied to public members: the plug-in writes latency, and a caller's
    // change to the other two is seen at the next run.
    lilv_instance_connect_port(instance, index("latency"), &latency);
    lilv_instance_connect_port(instance, index("freeWheeling"), &freeWheeling);
    lilv_instance_connect_port(instance, index("enabled"), &enabled);
    // Every other input control port holds its default, as a host connects them.
    LilvNode* controlClass = world.node(LV2_CORE__ControlPort);
    LilvNode* inputClass = world.node(LV2_CORE__InputPort);
    for (std::uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin); ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
        // freeWheeling and enabled are skipped because they are already connected to members.
        // Connecting them again to map entries would cut the members off.
        if (!lilv_port_is_a(plugin, port, controlClass) ||
            !lilv_port_is_a(plugin, port, inputClass) || symbol == "freeWheeling" ||
            symbol == "enabled")
            continue;
        // Stays null for a port without a default, which then starts at 0.
        LilvNode* def = nullptr;
        lilv_port_get_range(plugin, port, &def, nullptr, nullptr);
        controls[symbol] = def != nullptr ? lilv_node_as_float(def) : 0.0f;
        lilv_node_free(def);
        lilv_instance_connect_port(instance, i, &controls[symbol]);
    }
    lilv_node_free(controlClass);
    lilv_node_free(inputClass);
    lilv_instance_connect_port(instance, inIndex, atomIn.data());
    lilv_instance_connect_port(instance, outIndex, atomOut.data());
    // Comes last, so that every port connected here is in place before the plug-in starts.
    activate();
}

Instance::~Instance() {
    if (instance != nullptr) {
        deactivate();
        lilv_instance_free(instance);
    }
}

// The active flag pairs the calls: a second deactivate, or an activate while active, does not
// reach the plug-in.
void Instance::deactivate() {
    if (instance != nullptr && active) lilv_instance_deactivate(instance);
    active = false;
}

void Instance::activate() {
    if (instance != nullptr && !active) lilv_instance_activate(instance);
    active = instance != nullptr;
}

Output Instance::run(int n, const float* inLeft, const float* inRight, float* outLeft,
                     float* outRight, const std::vector<MidiEvent>& midi,
                     const std::vector<ParamSet>& params) {
    Output out;
    // A block longer than maxBlock would overrun the silent and scratch buffers, so it is not run
    // and the caller's output buffers keep their contents.
    if (instance == nullptr || n > maxBlock) return out;

    const LV2_URID midiType = world.map(LV2_MIDI__MidiEvent);
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(atomIn.data()), kAtomBytes);
    LV2_Atom_Forge_Frame sequence;
    // Unit 0 means that the event times are in frames.
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    // Events go in time order, parameter changes first within one frame.
    std::size_t m = 0, q = 0;
    while (m < midi.size() || q < params.size()) {
        // Merges two lists by comparing their heads, so each must already be in frame order. With
        // parameters at 0 and 100 and a note at 0, the order is parameter 0, note 0, parameter
        // 100; the <= puts the parameter first on a tie.
        if (q < params.size() && (m == midi.size() || params[q].frame <= midi[m].frame)) {
            const auto& s = params[q++];
            lv2_atom_forge_frame_time(&forge, s.frame);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object(&forge, &object, 0, world.map(LV2_PATCH__Set));
            lv2_atom_forge_key(&forge, world.map(LV2_PATCH__property));
            lv2_atom_forge_urid(&forge, world.map(s.property));
            lv2_atom_forge_key(&forge, world.map(LV2_PATCH__value));
            lv2_atom_forge_float(&forge, s.value);
            // Closes the object; otherwise the events that follow would be counted into its size
            // too.
            lv2_atom_forge_pop(&forge, &object);
        } else {
            const auto& e = midi[m++];
            lv2_atom_forge_frame_time(&forge, e.frame);
            // Writes just the header; the next call adds the bytes and pads them to the 8-byte
            // boundary that the next event needs.
            lv2_atom_forge_atom(&forge, std::uint32_t(e.bytes.size()), midiType);
            lv2_atom_forge_write(&forge, e.bytes.data(), std::uint32_t(e.bytes.size()));
        }
    }
    lv2_atom_forge_pop(&forge, &sequence);

    // An output sequence starts as an empty chunk of the whole capacity.
    auto* outAtom = reinterpret_cast<LV2_Atom*>(atomOut.data());
    // The size leaves out the atom's own header: 65536 - 8 = 65528. It is set again for each run
    // because the plug-in writes its sequence over it.
    outAtom->size = std::uint32_t(kAtomBytes - sizeof(LV2_Atom));
    outAtom->type = world.map(LV2_ATOM__Chunk);

    const float* in[2] = {inLeft ? inLeft : zeros.data(), inRight ? inRight : zeros.data()};
    float* outs[2] = {outLeft ? outLeft : scratch[0].data(),
                      outRight ? outRight : scratch[1].data()};
    for (int k = 0; k < 2; ++k) {
        // Reconnected for each block, since the caller's pointers usually move along a longer
        // buffer.
        lilv_instance_connect_port(instance, audioIn[k], const_cast<float*>(in[k]));
        lilv_instance_connect_port(instance, audioOut[k], outs[k]);
    }
    lilv_instance_run(instance, std::uint32_t(n));

    const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*>(atomOut.data());
    // Still a chunk, or something else, means there is no sequence to read.
    if (seq->atom.type != world.map(LV2_ATOM__Sequence)) return out;
    const LV2_URID setType = world.map(LV2_PATCH__Set);
    LV2_ATOM_SEQUENCE_FOREACH(seq, ev) {
        if (ev->body.type == midiType) {
            // An event's bytes follow directly after its header.
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(ev + 1);
            out.midi.push_back({int(ev->time.frames), {bytes, bytes + ev->body.size}});
        } else if (lv2_atom_forge_is_object_type(&forge, ev->body.type) &&
                   reinterpret_cast<const LV2_Atom_Object*>(&ev->body)->body.otype == setType) {
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get(reinterpret_cast<const LV2_Atom_Object*>(&ev->body),
                                world.map(LV2_PATCH__property), &property,
                                world.map(LV2_PATCH__value), &value, 0);
            // The types are checked before the casts below read the bodies. A patch:Set without
            // both fields, or with other types, counts as an other event.
            if (property != nullptr && value != nullptr && property->type == forge.URID &&
                value->type == forge.Float)
                out.params.push_back(
                    {int(ev->time.frames),
                     world.unmap(reinterpret_cast<const LV2_Atom_URID*>(property)->body),
                     reinterpret_cast<const LV2_Atom_Float*>(value)->body});
            else
                ++out.otherEvents;
        } else {
            ++out.otherEvents;
        }
    }
    return out;
}

// Empty when the plug-in has no state interface, when its save fails, or when it stores anything
// but exactly one value.
std::string Instance::saveState() {
    const auto* iface = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance, LV2_STATE__interface));
    if (iface == nullptr) return {};
    StateStore store{&world, {}};
    if (iface->save(lilv_instance_get_handle(instance), storeValue, &store, 0, features.data()) !=
        LV2_STATE_SUCCESS)
        return {};
    if (store.values.size() != 1) return {};
    std::string text = store.values.begin()->second.second;
    // Drops the terminator that belongs to the stored string, so the text can go straight to
    // restoreState, which adds it again.
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

// Offers the text under one key, the plug-in's URI followed by ":StateString". False means there
// is no state interface or the plug-in reported a failure.
bool Instance::restoreState(const std::string& text) {
    const auto* iface = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance, LV2_STATE__interface));
    if (iface == nullptr) return false;
    StateStore store{&world, {}};
    const std::string uri =
        std::string(lilv_node_as_uri(lilv_plugin_get_uri(plugin))) + ":StateString";
    store.values[world.map(uri)] = {world.map(LV2_ATOM__String), text + std::string(1, '\0')};
    return iface->restore(lilv_instance_get_handle(instance), retrieveValue, &store, 0,
                          features.data()) == LV2_STATE_SUCCESS;
}

// Covers the ports connected in the constructor's loop, so "enabled", "freeWheeling" and "latency"
// give null.
float* Instance::control(const std::string& symbol) {
    const auto it = controls.find(symbol);
    return it != controls.end() ? &it->second : nullptr;
}

// False when lilv finds no state for the preset node. True says that the state was handed over,
// not that each value found a port.
bool Instance::applyPreset(const LilvNode* preset, bool setPorts) {
    LilvState* state = lilv_state_new_from_world(world.get(), &world.mapFeature, preset);
    if (state == nullptr) return false;
    lilv_state_restore(state, instance, setPorts ? setPortValue : ignorePortValue, this, 0,
                       features.data());
    lilv_state_free(state);
    return true;
}

} // namespace zarn::host
