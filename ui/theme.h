#pragma once

// The editor's look in one place: its colours, its three embedded typefaces and the skin of
// bitmaps that the widgets draw from. Every bitmap exists at two densities, @2x and @3x of
// the 900 x 672 logical panel; a missing bitmap makes its caller draw a vector fallback.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

namespace zarn::ui {

namespace colours {
inline const juce::Colour labelBox{0xE0201A20u};
inline const juce::Colour labelText{0xFFF2ECE8u};
inline const juce::Colour labelDim{0x80F2ECE8u};
inline const juce::Colour lcdGlass{0xFFB4CF86u};
inline const juce::Colour lcdText{0xFF1B2312u};
inline const juce::Colour lcdTextDim{0xFF4C5C38u};
inline const juce::Colour ledOn{0xFFFF3A24u};
inline const juce::Colour ledOff{0xFF3A0E0Cu};
inline const juce::Colour morphArc{0xFFFFB02Eu};
inline const juce::Colour overlayPanel{0xF0181316u};
} // namespace colours

enum class FontRole : int {
    sans = 0,     // Noto Sans Bold
    monoBold = 1, // Noto Sans Mono Bold
    mono = 2,     // Noto Sans Mono Medium; any other value too
};

// A font of the role's embedded typeface at `height` (the font height, not a point size), or
// the default font at that height when the typeface is missing.
juce::Font font(FontRole role, float height);

// The bytes of one embedded file; null data when there is none.
struct Resource {
    const void* data = nullptr;
    int size = 0;
};

// Finds an embedded file by its source file name, e.g. "knob@2x.png".
using ResourceLookup = std::function<Resource(const juce::String& fileName)>;

// The editor's own embedded set.
Resource uiResource(const juce::String& fileName);

class Skin {
  public:
    struct Pair {
        juce::Image x2; // @2x, may be null
        juce::Image x3; // @3x, may be null
    };

    Skin(); // from the editor's embedded set
    explicit Skin(const ResourceLookup& lookup);

    // The element's bitmap for a display of this physical pixel scale; `imageScale` becomes
    // 2 or 3. A name with no bitmap gives a null image and leaves `imageScale` alone.
    juce::Image image(const juce::String& name, float pixelScale, float& imageScale) const;

    // Draws frame `frame` (clamped) of a bitmap of `frames` frames stacked vertically, at its
    // logical size centred on `centre`. False, drawing nothing, without a bitmap.
    bool draw(juce::Graphics& g, const juce::String& name, juce::Point<float> centre, int frame,
              int frames) const;

    std::map<juce::String, Pair> images; // only elements with at least one bitmap
    Pair background;                     // painted by the panel itself
};

// The one process-wide skin, built on first use.
const Skin& skin();

// While it lives, skin() gives `replacement` instead (tests draw with synthetic bitmaps).
class ScopedSkinOverride {
  public:
    explicit ScopedSkinOverride(const Skin& replacement);
    ~ScopedSkinOverride();
    ScopedSkinOverride(const ScopedSkinOverride&) = delete;
    ScopedSkinOverride& operator=(const ScopedSkinOverride&) = delete;

  private:
    const Skin* previous;
};

namespace detail {
// The typeface of one embedded font file, or null when it is missing or is not a font.
juce::Typeface::Ptr loadTypeface(const ResourceLookup& lookup, const juce::String& fileName);
// The font built from a typeface, or the default font when it is null.
juce::Font fontFrom(const juce::Typeface::Ptr& typeface, float height);
} // namespace detail

} // namespace zarn::ui
