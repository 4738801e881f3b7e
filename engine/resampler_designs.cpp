// The process's converter designs, one per key. Instances are made and destroyed on
// whatever threads a host uses, so the table is guarded; it is only ever touched while
// a resampler is prepared, never while one runs.
#include "engine/resampler.h"

#include <map>
#include <mutex>

namespace zarn {
namespace {

struct Designs {
    std::mutex lock;
    // Weak: a table is freed with its last holder; its emptied entry goes at the next look-up.
    std::map<ResamplerDesign::Key, std::weak_ptr<const ResamplerDesign>> byKey;

    void dropUnheld() {
        std::erase_if(byKey, [](const auto& entry) { return entry.second.expired(); });
    }
};

Designs& designs() {
    static Designs d;
    return d;
}

} // namespace

std::shared_ptr<const ResamplerDesign> ResamplerDesign::shared(const Key& key) {
    Designs& d = designs();
    const std::lock_guard<std::mutex> guard(d.lock);
    d.dropUnheld();
    std::weak_ptr<const ResamplerDesign>& slot = d.byKey[key];
    if (auto held = slot.lock()) return held;
    // Designed under the lock, so that a rate two threads prepare at once is designed once.
    auto made = std::make_shared<const ResamplerDesign>(key);
    slot = made;
    return made;
}

int ResamplerDesign::held() {
    Designs& d = designs();
    const std::lock_guard<std::mutex> guard(d.lock);
    d.dropUnheld();
    return static_cast<int>(d.byKey.size());
}

} // namespace zarn
