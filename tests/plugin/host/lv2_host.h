// A small LV2 host built on lilv: it finds the plug-in in a bundle, gives it the features
// a host gives (URID map, options with the block length, bounded blocks), connects every
// port, forges MIDI and parameter messages into the control port and reads back what the
// plug-in sends. Used by the host tests and by the demo renderer.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zarn::host {

// One LV2 world with one bundle loaded; the plug-in's metadata is read from it.
class World {
  public:
    explicit World(const std::string& bundleDir);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const LilvPlugin* find(const std::string& uri) const;
    LilvWorld* get() const { return world; }
    LilvNode* node(const char* uri) const { return lilv_new_uri(world, uri); }

    LV2_URID map(const std::string& uri);
    const char* unmap(LV2_URID id) const;

    LV2_URID_Map mapFeature{};
    LV2_URID_Unmap unmapFeature{};

  private:
    LilvWorld* world = nullptr;
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> names{""};
};

struct MidiEvent {
    int frame;
    std::vector<std::uint8_t> bytes;
};

struct ParamSet {
    int frame;
    std::string property; // the parameter's URI
    float value;
};

// What the plug-in wrote to its control output during one run.
struct Output {
    std::vector<MidiEvent> midi;
    std::vector<ParamSet> params;
    int otherEvents = 0;
};

class Instance {
  public:
    // Null from ok() when the plug-in refused to instantiate. The host announces
    // announcedMaxBlock as its maximum block length when given, maxBlock otherwise.
    Instance(World& world, const LilvPlugin* plugin, double rate, int maxBlock,
             std::int32_t announcedMaxBlock = 0);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool ok() const { return instance != nullptr; }

    // Runs n frames (n <= maxBlock); the inputs may be null for silence.
    Output run(int n, const float* inLeft, const float* inRight, float* outLeft, float* outRight,
               const std::vector<MidiEvent>& midi = {}, const std::vector<ParamSet>& params = {});

    float latency = -1.0f;
    float enabled = 1.0f;
    float freeWheeling = 0.0f;

    // As hosts stop and start processing (the constructor activates).
    void deactivate();
    void activate();

    // The plug-in's state as the host would store it (its one string value), and back.
    std::string saveState();
    bool restoreState(const std::string& text);
    // Applies one of the bundle's presets, the way a host applies a preset: its port
    // values reach the control ports unless `setPorts` is false.
    bool applyPreset(const LilvNode* preset, bool setPorts = true);

    // The input control port with this symbol, connected and holding the port's default
    // from the start, as hosts do; null when there is none.
    float* control(const std::string& symbol);

    World& world;
    const LilvPlugin* plugin;

  private:
    LilvInstance* instance = nullptr;
    int maxBlock;
    bool active = false;
    std::vector<float> zeros, scratch[2];
    std::vector<std::uint64_t> atomIn, atomOut; // 8-byte aligned
    std::map<std::string, float> controls;      // stable addresses: a node-based map
    std::uint32_t inIndex = 0, outIndex = 0;
    std::uint32_t audioIn[2] = {0, 1}, audioOut[2] = {2, 3};
    LV2_Atom_Forge forge{};
    std::int32_t blockLength = 0;
    std::int32_t minBlockLength = 1;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapF{}, unmapF{}, optionsF{}, boundedF{};
    std::vector<const LV2_Feature*> features;
};

} // namespace zarn::host
