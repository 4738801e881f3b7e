/*
 * Turns files embedded in the binary into fonts and images, and copes with those that are absent
 * or unreadable. The bytes come through a lookup function: fonts use uiResource, while a Skin can
 * be given another source. Typefaces and the shared skin are loaded on first use and then kept,
 * the typefaces until JUCE shuts down. A failure travels as a null typeface or image, which font()
 * turns into the default font and Skin::draw into false.
 */
#include "ui/theme.h"

#include "UiData.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarn::ui {

namespace {

// The skin's elements; each is looked for as name + "@2x.png" and name + "@3x.png".
const char* const controlNames[] = {
    "knob",       "knob-shadow",   "button-up",    "button-down",    "led-red-off",
    "led-red-on", "led-green-off", "led-green-on", "display-preset", "display-led",
};

// Gives a null image when the file is absent, empty or in no format JUCE can read. The size check
// comes before the cast, since a negative int would become a huge size_t.
juce::Image decode(const ResourceLookup& lookup, const juce::String& fileName) {
    const Resource r = lookup(fileName);
    if (r.data == nullptr || r.size <= 0) return {};
    return juce::ImageFileFormat::loadFrom(r.data, static_cast<size_t>(r.size));
}

// Null means that skin() gives the shared skin. Not owned: ScopedSkinOverride stores the address
// of its caller's object here.
const Skin* replacement = nullptr;

// This JUCE dereferences a null face when FreeType rejects the bytes, so they are tried here
// first.
bool isFont(const Resource& r) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face = nullptr;
    const bool ok = FT_New_Memory_Face(library, static_cast<const FT_Byte*>(r.data),
                                       static_cast<FT_Long>(r.size), 0, &face) == 0;
    // A face exists only if the call succeeded, and it must go before the library that made it.
    if (ok) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

} // namespace

Resource uiResource(const juce::String& fileName) {
    const char* const wanted = fileName.toRawUTF8();
    for (int i = 0; i < UiData::namedResourceListSize; ++i) {
        const char* const original =
            UiData::getNamedResourceOriginalFilename(UiData::namedResourceList[i]);
        if (original == nullptr || std::strcmp(original, wanted) != 0) continue;
        int size = 0;
        const char* const data = UiData::getNamedResource(UiData::namedResourceList[i], size);
        if (data == nullptr) return {};
        return {data, size};
    }
    return {};
}

namespace detail {

juce::Typeface::Ptr loadTypeface(const ResourceLookup& lookup, const juce::String& fileName) {
    const Resource r = lookup(fileName);
    // The order matters: isFont hands the bytes straight to FreeType, so null and empty data are
    // turned away first.
    if (r.data == nullptr || r.size <= 0 || !isFont(r)) return nullptr;
    auto typeface = juce::Typeface::createSystemTypefaceFor(r.data, static_cast<size_t>(r.size));
    // A face without a family name is no use either.
    if (typeface == nullptr || typeface->getName().isEmpty()) return nullptr;
    return typeface;
}

juce::Font fontFrom(const juce::Typeface::Ptr& typeface, float height) {
    if (typeface == nullptr) return juce::Font(height);
    return juce::Font(typeface).withHeight(height);
}

} // namespace detail

namespace {

// The three embedded typefaces, loaded together on first use. They go when JUCE shuts down,
// while its leak checks still count them, and load again if JUCE starts once more (a host
// may unload every instance of the plug-in and then make a new one).
class EmbeddedTypefaces : public juce::DeletedAtShutdown {
  public:
    EmbeddedTypefaces()
        : sans(detail::loadTypeface(uiResource, "NotoSans-Bold.ttf")),
          monoBold(detail::loadTypeface(uiResource, "NotoSansMono-Bold.ttf")),
          mono(detail::loadTypeface(uiResource, "NotoSansMono-Medium.ttf")) {}
    // Without this the singleton pointer would still name the deleted object, and the next
    // getInstance() would return it.
    ~EmbeddedTypefaces() override { clearSingletonInstance(); }

    const juce::Typeface::Ptr sans, monoBold, mono;

    // False allows the instance to be created again after it was deleted, which the reload after a
    // restart of JUCE needs.
    JUCE_DECLARE_SINGLETON(EmbeddedTypefaces, false)
};

} // namespace

JUCE_IMPLEMENT_SINGLETON(EmbeddedTypefaces)

juce::Font font(FontRole role, float height) {
    const auto& faces = *EmbeddedTypefaces::getInstance();
    // Switching on the int sends a value outside the enumerators to the default branch as well.
    switch (static_cast<int>(role)) {
    case static_cast<int>(FontRole::sans):
        return detail::fontFrom(faces.sans, height);
    case static_cast<int>(FontRole::monoBold):
        return detail::fontFrom(faces.monoBold, height);
    default:
        return detail::fontFrom(faces.mono, height);
    }
}

Skin::Skin() : Skin(uiResource) {}

Skin::Skin(const ResourceLookup& lookup) {
    background.x2 = decode(lookup, "background@2x.jpg");
    background.x3 = decode(lookup, "background@3x.jpg");
    for (const char* name : controlNames) {
        Pair pair{decode(lookup, juce::String(name) + "@2x.png"),
                  decode(lookup, juce::String(name) + "@3x.png")};
        // An element with neither density gets no entry, so image() treats it like an unknown
        // name.
        if (pair.x2.isValid() || pair.x3.isValid()) images.emplace(name, std::move(pair));
    }
}

// Prefers the density that suits the display and falls back to the other one. With both present, a
// scale of 1.5 gives x2 and 2.5 gives x3; with only x3, a scale of 1.5 gives x3 and sets
// `imageScale` to 3, so the logical size still comes out right.
juce::Image Skin::image(const juce::String& name, float pixelScale, float& imageScale) const {
    const auto found = images.find(name);
    if (found == images.end()) return {};
    const Pair& pair = found->second;
    if (pixelScale <= 2.0f) { // false for NaN, which takes the sharper image
        if (pair.x2.isValid()) {
            imageScale = 2.0f;
            return pair.x2;
        }
        if (pair.x3.isValid()) {
            imageScale = 3.0f;
            return pair.x3;
        }
        imageScale = 2.0f;
        return {};
    }
    if (pair.x3.isValid()) {
        imageScale = 3.0f;
        return pair.x3;
    }
    imageScale = 2.0f;
    return pair.x2;
}

bool Skin::draw(juce::Graphics& g, const juce::String& name, juce::Point<float> centre, int frame,
                int frames) const {
    float scale = 1.0f;
    const juce::Image bitmap =
        image(name, g.getInternalContext().getPhysicalPixelScaleFactor(), scale);
    if (!bitmap.isValid()) return false;

    // At least one frame, so the division below cannot be by zero and the clamp's upper bound is
    // not under its lower one.
    const int n = std::max(1, frames);
    const int frameHeight = bitmap.getHeight() / n;
    // For example, a 128 x 1280 bitmap of 10 frames has frames 128 high; frame 12 clamps to 9 and
    // starts at row 1152. At scale 2 it covers 64 x 64 units.
    const int index = std::clamp(frame, 0, n - 1);
    // Refers to the bitmap's own pixels instead of copying them.
    const juce::Image sub =
        bitmap.getClippedImage({0, frameHeight * index, bitmap.getWidth(), frameHeight});

    const juce::Point<float> size{static_cast<float>(bitmap.getWidth()) / scale,
                                  static_cast<float>(frameHeight) / scale};
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    // drawImage applies the context's current opacity, so a translucent colour set earlier would
    // fade the bitmap.
    g.setOpacity(1.0f);
    g.drawImage(sub, juce::Rectangle<float>(centre - size * 0.5f, centre + size * 0.5f));
    return true;
}

const Skin& skin() {
    // Tested before the static, so the embedded bitmaps are not decoded while an override is in
    // force.
    if (replacement != nullptr) return *replacement;
    static const Skin shared;
    return shared;
}

// Saves the current override before replacing it, so that overrides can nest. They must end in
// reverse order of creation, and the given skin must outlive this object because only its address
// is kept.
ScopedSkinOverride::ScopedSkinOverride(const Skin& replacementSkin) : previous(replacement) {
    replacement = &replacementSkin;
}

ScopedSkinOverride::~ScopedSkinOverride() {
    replacement = previous;
}

} // namespace zarn::ui
