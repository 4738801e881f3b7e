#pragma once

// Shared fixtures of the editor kit's tests: rendering a component off screen, synthetic skin
// bitmaps and hand-made mouse events.

#include "ui/theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarn::ui::test {

// Paints the component and its children into a fresh ARGB image at `scale` device pixels per
// logical unit, so that the context reports that physical pixel scale.
juce::Image render(juce::Component& component, float scale);

// Runs a drawing call on a w x h logical canvas at `scale`.
juce::Image renderWith(int w, int h, float scale, const std::function<void(juce::Graphics&)>& draw);

// The device pixel under the logical point (x, y) of an image rendered at `scale`.
juce::Colour pixelAt(const juce::Image& image, float scale, float x, float y);

// Frame k of the synthetic knob filmstrip is filled with a colour that names k and the
// bitmap's density (2 or 3), except for a pointer line that keeps away from the centre.
juce::Colour knobFrameColour(int frame, int density);
struct KnobFrame {
    int frame = -1;
    int density = 0;
};
KnobFrame decodeKnobFrame(juce::Colour c);

// PNG files in memory, served by file name the way the embedded set serves them.
class Files {
  public:
    void add(const juce::String& fileName, const juce::Image& image); // as PNG
    void addJpeg(const juce::String& fileName, const juce::Image& image);
    ResourceLookup lookup() const;

  private:
    std::map<juce::String, juce::MemoryBlock> files;
};

// Every skin element at both densities, drawn as simple recognisable shapes.
const Files& syntheticSkinFiles();
const Skin& syntheticSkin();
const Skin& emptySkin();

// A mouse event on `c` at `position`, pressed at `down`.
juce::MouseEvent mouseEvent(juce::Component& c, juce::Point<float> position,
                            juce::Point<float> down, bool dragged = false, int clicks = 1);

} // namespace zarn::ui::test
