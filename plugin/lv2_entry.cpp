// The bundle's LV2 entry points. The framework's client is compiled with its two entry
// functions renamed (see plugin/CMakeLists.txt); these hand out its descriptors with every
// function wrapped:
// - no exception crosses into the host: each entry catches and fails the LV2 way;
// - instantiate refuses a maximum block length beyond kMaxBlockLength, which the client
//   would allocate as given;
// - the state interface's restore checks the stored string before the client decodes it;
// - activate after deactivate resets the processor as a fresh instance starts;
// - ports past the framework's own go to ExtraPorts;
// - patch:Set messages with a value that is not finite are left out (PatchFilter);
// - the UI is given the framework's instance where the host passes ours.
#include "plugin/control_port_writer.h"
#include "plugin/extra_ports.h"
#include "plugin/made_processor.h"
#include "plugin/patch_filter.h"
#include "plugin/stored_state.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern "C" const LV2_Descriptor* zarn_framework_lv2_descriptor(uint32_t index);
extern "C" const LV2UI_Descriptor* zarn_framework_lv2ui_descriptor(uint32_t index);

namespace zarn::lv2 {
namespace {

// The framework's ports, in its order: the audio inputs, the audio outputs, then the MIDI
// input, the event output, latency, free-wheeling and enabled.
constexpr std::uint32_t kAudioInputs = 2;
constexpr std::uint32_t kAudioOutputs = 2;
constexpr std::uint32_t kControlPorts = 5;
constexpr std::uint32_t kFrameworkPorts = kAudioInputs + kAudioOutputs + kControlPorts;
static_assert(kFrameworkPorts == lv2ports::kFirstControlPort);
constexpr std::uint32_t kMessageInput = kAudioInputs + kAudioOutputs;

// About 22 s at 48 kHz: far beyond any host's block, and the client's buffers for it stay
// near 8 MB. A host announcing more is refused at instantiate.
constexpr std::int64_t kMaxBlockLength = std::int64_t{1} << 20;

const LV2_Descriptor& framework() {
    static const LV2_Descriptor& d = *zarn_framework_lv2_descriptor(0);
    return d;
}

const void* featureData(const LV2_Feature* const* features, const char* uri) {
    for (auto f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp((*f)->URI, uri) == 0) return (*f)->data;
    return nullptr;
}

// Messages to the host's log when it gives one, else to stderr.
class Log {
  public:
    Log() = default;
    Log(const LV2_Feature* const* features, const LV2_URID_Map* map)
        : log(static_cast<const LV2_Log_Log*>(featureData(features, LV2_LOG__log))),
          errorType(log != nullptr && map != nullptr ? map->map(map->handle, LV2_LOG__Error) : 0) {}

    __attribute__((format(printf, 2, 3))) void error(const char* format, ...) const {
        va_list args;
        va_start(args, format);
        if (log != nullptr && errorType != 0) {
            log->vprintf(log->handle, errorType, format, args);
        } else {
            std::fputs("Zarn Vocoder: ", stderr);
            std::vfprintf(stderr, format, args);
        }
        va_end(args);
    }

  private:
    const LV2_Log_Log* log = nullptr;
    LV2_URID errorType = 0;
};

// Runs an entry's body; an exception becomes the entry's failure value, logged.
template <typename Fn, typename Result>
Result guarded(const Log& log, const char* entry, Result failure, Fn&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        try {
            log.error("%s failed: %s\n", entry, e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            log.error("%s failed\n", entry);
        } catch (...) {
        }
    }
    return failure;
}

const Log& stderrLog() {
    static const Log log;
    return log;
}

struct Instance {
    static constexpr std::uint32_t kMagic = 0x5A566F63; // "ZVoc"
    std::uint32_t magic = kMagic;
    LV2_Handle inner = nullptr;
    juce::AudioProcessor* processor = nullptr;
    Log log;
    LV2_URID stateKey = 0, programKey = 0, atomString = 0, atomInt = 0;
    float* audioOutputs[kAudioOutputs]{};
    bool deactivated = false;
    ExtraPorts extra;
    PatchFilter patchFilter;
};

Instance& self(LV2_Handle h) {
    return *static_cast<Instance*>(h);
}

// The host's maximum block length, when given as an integer option.
std::optional<std::int64_t> maxBlockLength(const LV2_Feature* const* features,
                                           const LV2_URID_Map& map) {
    const auto* o =
        static_cast<const LV2_Options_Option*>(featureData(features, LV2_OPTIONS__options));
    const LV2_URID key = map.map(map.handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID intType = map.map(map.handle, LV2_ATOM__Int);
    const LV2_URID longType = map.map(map.handle, LV2_ATOM__Long);
    for (; o != nullptr && o->key != 0; ++o) {
        if (o->key != key || o->value == nullptr) continue;
        if (o->type == intType && o->size == sizeof(std::int32_t))
            return *static_cast<const std::int32_t*>(o->value);
        if (o->type == longType && o->size == sizeof(std::int64_t))
            return *static_cast<const std::int64_t*>(o->value);
    }
    return std::nullopt;
}

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char* bundle,
                       const LV2_Feature* const* features) noexcept {
    const auto* map = static_cast<const LV2_URID_Map*>(featureData(features, LV2_URID__map));
    const Log log(features, map);
    return guarded(log, "instantiate", LV2_Handle{nullptr}, [&]() -> LV2_Handle {
        if (map == nullptr) {
            log.error("the host gives no URID map\n");
            return nullptr;
        }
        const auto block = maxBlockLength(features, *map);
        if (block && (*block < 1 || *block > kMaxBlockLength)) {
            log.error("refused: maximum block length %lld is outside 1 to %lld\n",
                      static_cast<long long>(*block), static_cast<long long>(kMaxBlockLength));
            return nullptr;
        }
        auto instance = std::make_unique<Instance>();
        instance->log = log;
        const std::string uri = framework().URI;
        instance->stateKey = map->map(map->handle, (uri + ":StateString").c_str());
        instance->programKey = map->map(map->handle, (uri + ":Program").c_str());
        instance->atomString = map->map(map->handle, LV2_ATOM__String);
        instance->atomInt = map->map(map->handle, LV2_ATOM__Int);
        instance->patchFilter.init(*map);

        struct Slot {
            explicit Slot(juce::AudioProcessor** p) { madeProcessor = p; }
            ~Slot() { madeProcessor = nullptr; }
        } slot(&instance->processor);
        instance->inner = framework().instantiate(&framework(), rate, bundle, features);
        if (instance->inner == nullptr) return nullptr;
        return instance.release();
    });
}

void connectPort(LV2_Handle h, std::uint32_t port, void* data) noexcept {
    auto& s = self(h);
    guarded(s.log, "connect_port", 0, [&] {
        if (port >= kFrameworkPorts) {
            s.extra.connect(port - kFrameworkPorts, data);
            return 0;
        }
        if (port >= kAudioInputs && port < kAudioInputs + kAudioOutputs)
            s.audioOutputs[port - kAudioInputs] = static_cast<float*>(data);
        if (port == kMessageInput) s.patchFilter.connect(data);
        framework().connect_port(s.inner, port, data);
        return 0;
    });
}

// The processor as a fresh instance has it: prepared again for the same rate and block.
void resetProcessor(juce::AudioProcessor& p) {
    const juce::ScopedLock lock(p.getCallbackLock());
    p.releaseResources();
    p.prepareToPlay(p.getSampleRate(), p.getBlockSize());
}

void activate(LV2_Handle h) noexcept {
    auto& s = self(h);
    guarded(s.log, "activate", 0, [&] {
        framework().activate(s.inner);
        if (s.deactivated && s.processor != nullptr) resetProcessor(*s.processor);
        s.deactivated = false;
        return 0;
    });
}

void run(LV2_Handle h, std::uint32_t frames) noexcept {
    auto& s = self(h);
    const bool ran = guarded(s.log, "run", false, [&] {
        if (s.processor != nullptr) s.extra.apply(*s.processor);
        framework().connect_port(s.inner, kMessageInput,
                                 const_cast<void*>(s.patchFilter.filtered()));
        framework().run(s.inner, frames);
        return true;
    });
    if (!ran)
        for (float* out : s.audioOutputs)
            if (out != nullptr) std::fill(out, out + frames, 0.0f);
}

void deactivate(LV2_Handle h) noexcept {
    auto& s = self(h);
    guarded(s.log, "deactivate", 0, [&] {
        framework().deactivate(s.inner);
        s.deactivated = true;
        return 0;
    });
}

void cleanup(LV2_Handle h) noexcept {
    std::unique_ptr<Instance> s(&self(h));
    guarded(s->log, "cleanup", 0, [&] {
        framework().cleanup(s->inner);
        return 0;
    });
}

const LV2_State_Interface* frameworkState() {
    static const auto* state =
        static_cast<const LV2_State_Interface*>(framework().extension_data(LV2_STATE__interface));
    return state;
}

LV2_State_Status save(LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle,
                      std::uint32_t flags, const LV2_Feature* const* features) noexcept {
    auto& s = self(h);
    return guarded(s.log, "state save", LV2_STATE_ERR_UNKNOWN,
                   [&] { return frameworkState()->save(s.inner, store, handle, flags, features); });
}

// Why the host's stored state may not reach the framework, or nullptr. A program index
// (the framework's form for the bundle's presets) goes through unchecked: the processor
// ignores one it does not have.
const char* restoreFault(const Instance& s, LV2_State_Retrieve_Function retrieve,
                         LV2_State_Handle handle) {
    std::size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    const void* program = retrieve(handle, s.programKey, &size, &type, &flags);
    if (program != nullptr && type == s.atomInt && size == sizeof(std::int32_t)) return nullptr;
    const void* stored = retrieve(handle, s.stateKey, &size, &type, &flags);
    if (stored == nullptr || type != s.atomString) return nullptr; // the framework refuses it
    return storedStateFault(std::string_view(static_cast<const char*>(stored), size));
}

LV2_State_Status restore(LV2_Handle h, LV2_State_Retrieve_Function retrieve,
                         LV2_State_Handle handle, std::uint32_t flags,
                         const LV2_Feature* const* features) noexcept {
    auto& s = self(h);
    return guarded(s.log, "state restore", LV2_STATE_ERR_UNKNOWN, [&] {
        if (const char* fault = restoreFault(s, retrieve, handle)) {
            s.log.error("saved state refused: %s\n", fault);
            return LV2_STATE_ERR_UNKNOWN;
        }
        return frameworkState()->restore(s.inner, retrieve, handle, flags, features);
    });
}

const void* extensionData(const char* uri) noexcept {
    return guarded(stderrLog(), "extension_data", static_cast<const void*>(nullptr),
                   [&]() -> const void* {
                       static const LV2_State_Interface state{save, restore};
                       if (std::strcmp(uri, LV2_STATE__interface) == 0)
                           return frameworkState() != nullptr ? &state : nullptr;
                       // The rest (the framework's own build-time extension) as it is.
                       return framework().extension_data(uri);
                   });
}

//==============================================================================
// The UI. Its handles are the framework's; only the instance it is given is translated.

// Each UI's writer of the control ports, by the UI's handle; touched only on the UI thread.
std::map<LV2UI_Handle, std::unique_ptr<ControlPortWriter>>& portWriters() {
    static std::map<LV2UI_Handle, std::unique_ptr<ControlPortWriter>> writers;
    return writers;
}

const LV2UI_Descriptor* frameworkUi() {
    static const LV2UI_Descriptor* d = zarn_framework_lv2ui_descriptor(0);
    return d;
}

LV2UI_Handle uiInstantiate(const LV2UI_Descriptor*, const char* pluginUri, const char* bundle,
                           LV2UI_Write_Function write, LV2UI_Controller controller,
                           LV2UI_Widget* widget, const LV2_Feature* const* features) noexcept {
    return guarded(stderrLog(), "UI instantiate", LV2UI_Handle{nullptr}, [&]() -> LV2UI_Handle {
        std::vector<LV2_Feature> copies;
        for (auto f = features; f != nullptr && *f != nullptr; ++f) copies.push_back(**f);
        juce::AudioProcessor* processor = nullptr;
        for (auto& f : copies)
            if (std::strcmp(f.URI, LV2_INSTANCE_ACCESS_URI) == 0 && f.data != nullptr &&
                static_cast<const Instance*>(f.data)->magic == Instance::kMagic) {
                processor = static_cast<Instance*>(f.data)->processor;
                f.data = static_cast<Instance*>(f.data)->inner;
            }
        std::vector<const LV2_Feature*> list;
        for (const auto& f : copies) list.push_back(&f);
        list.push_back(nullptr);
        LV2UI_Handle ui = frameworkUi()->instantiate(frameworkUi(), pluginUri, bundle, write,
                                                     controller, widget, list.data());
        if (ui != nullptr && processor != nullptr && write != nullptr)
            portWriters()[ui] = std::make_unique<ControlPortWriter>(
                static_cast<ZarnVocoderProcessor&>(*processor), write, controller);
        return ui;
    });
}

void uiCleanup(LV2UI_Handle ui) noexcept {
    guarded(stderrLog(), "UI cleanup", 0, [&] {
        portWriters().erase(ui);
        frameworkUi()->cleanup(ui);
        return 0;
    });
}

void uiPortEvent(LV2UI_Handle ui, std::uint32_t port, std::uint32_t size, std::uint32_t format,
                 const void* buffer) noexcept {
    guarded(stderrLog(), "UI port_event", 0, [&] {
        if (const auto it = portWriters().find(ui); it != portWriters().end())
            it->second->hostWrote(port, size, format, buffer);
        frameworkUi()->port_event(ui, port, size, format, buffer);
        return 0;
    });
}

// The framework UI's interfaces, looked up once.
template <typename Interface> const Interface* frameworkUiInterface(const char* uri) {
    return static_cast<const Interface*>(frameworkUi()->extension_data(uri));
}

const LV2UI_Idle_Interface* uiIdleInner() {
    static const auto* p = frameworkUiInterface<LV2UI_Idle_Interface>(LV2_UI__idleInterface);
    return p;
}
const LV2UI_Resize* uiResizeInner() {
    static const auto* p = frameworkUiInterface<LV2UI_Resize>(LV2_UI__resize);
    return p;
}
const LV2_Options_Interface* uiOptionsInner() {
    static const auto* p = frameworkUiInterface<LV2_Options_Interface>(LV2_OPTIONS__interface);
    return p;
}

int uiIdle(LV2UI_Handle ui) noexcept {
    return guarded(stderrLog(), "UI idle", 1, [&] { return uiIdleInner()->idle(ui); });
}

int uiResize(LV2UI_Feature_Handle ui, int width, int height) noexcept {
    return guarded(stderrLog(), "UI resize", 1,
                   [&] { return uiResizeInner()->ui_resize(ui, width, height); });
}

std::uint32_t uiGetOptions(LV2_Handle ui, LV2_Options_Option* options) noexcept {
    return guarded(stderrLog(), "UI options get", std::uint32_t{LV2_OPTIONS_ERR_UNKNOWN},
                   [&] { return uiOptionsInner()->get(ui, options); });
}

std::uint32_t uiSetOptions(LV2_Handle ui, const LV2_Options_Option* options) noexcept {
    return guarded(stderrLog(), "UI options set", std::uint32_t{LV2_OPTIONS_ERR_UNKNOWN},
                   [&] { return uiOptionsInner()->set(ui, options); });
}

const void* uiExtensionData(const char* uri) noexcept {
    return guarded(stderrLog(), "UI extension_data", static_cast<const void*>(nullptr),
                   [&]() -> const void* {
                       static const LV2UI_Idle_Interface idle{uiIdle};
                       static const LV2UI_Resize resize{nullptr, uiResize};
                       static const LV2_Options_Interface options{uiGetOptions, uiSetOptions};
                       const void* inner = frameworkUi()->extension_data(uri);
                       if (inner == nullptr) return nullptr;
                       if (inner == uiIdleInner()) return &idle;
                       if (inner == uiResizeInner()) return &resize;
                       if (inner == uiOptionsInner()) return &options;
                       return inner; // a marker feature without functions
                   });
}

} // namespace
} // namespace zarn::lv2

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    using namespace zarn::lv2;
    return guarded(stderrLog(), "lv2_descriptor", static_cast<const LV2_Descriptor*>(nullptr),
                   [&]() -> const LV2_Descriptor* {
                       if (index != 0) return nullptr;
                       static const LV2_Descriptor d{framework().URI, instantiate,  connectPort,
                                                     activate,        run,          deactivate,
                                                     cleanup,         extensionData};
                       return &d;
                   });
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    using namespace zarn::lv2;
    return guarded(stderrLog(), "lv2ui_descriptor", static_cast<const LV2UI_Descriptor*>(nullptr),
                   [&]() -> const LV2UI_Descriptor* {
                       if (index != 0 || frameworkUi() == nullptr) return nullptr;
                       static const LV2UI_Descriptor d{frameworkUi()->URI, uiInstantiate, uiCleanup,
                                                       uiPortEvent, uiExtensionData};
                       return &d;
                   });
}
