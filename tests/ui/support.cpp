/*
 * Renders components and drawing calls off screen at a chosen pixel scale, and paints the bitmaps
 * of a synthetic skin in memory. The bitmaps go through the same renderWith as the components, are
 * encoded as PNG and kept in a Files object, whose lookup serves them to a Skin by file name. Knob
 * frames carry their index and density in their colour, so a test can tell from a rendered pixel
 * which frame was drawn. The shared files and skins are built at first use and live until the
 * program ends.
 */
#include "support.h"

#include <cmath>

namespace zarn::ui::test {

// The image starts transparent and is at least 1 x 1 pixel, even for an empty canvas. A 66 x 66
// canvas at scale 3 gives 198 x 198 pixels.
juce::Image renderWith(int w, int h, float scale,
                       const std::function<void(juce::Graphics&)>& draw) {
    juce::Image image(juce::Image::ARGB,
                      std::max(1, juce::roundToInt(static_cast<float>(w) * scale)),
                      std::max(1, juce::roundToInt(static_cast<float>(h) * scale)), true);
    {
        // The context lives in its own scope so that it has finished writing before the image is
        // returned.
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        draw(g);
    }
    return image;
}

juce::Image render(juce::Component& component, float scale) {
    return renderWith(component.getWidth(), component.getHeight(), scale,
                      [&](juce::Graphics& g) { component.paintEntireComponent(g, true); });
}

// Rounds down, so x = 33.3 at scale 3 (99.9) reads pixel 99. Negative points fall outside the
// image instead of being cut to pixel 0.
juce::Colour pixelAt(const juce::Image& image, float scale, float x, float y) {
    return image.getPixelAt(static_cast<int>(std::floor(x * scale)),
                            static_cast<int>(std::floor(y * scale)));
}

// Doubling the frame keeps red even and within a byte: frame 127 gives 254, while 128 would wrap
// to 0. Frame 64 at density 3 is red 128, green 0xC0, blue 0x80.
juce::Colour knobFrameColour(int frame, int density) {
    return juce::Colour(static_cast<juce::uint8>(2 * frame),
                        static_cast<juce::uint8>(density == 3 ? 0xC0 : 0x30), juce::uint8{0x80});
}

// Reverses knobFrameColour: red 128 with green 0xC0 is frame 64 at density 3. The white pointer
// line fails on its blue, and a rejected colour gives frame -1, density 0.
KnobFrame decodeKnobFrame(juce::Colour c) {
    if (c.getAlpha() != 0xFF || c.getBlue() != 0x80 || c.getRed() % 2 != 0) return {};
    if (c.getGreen() == 0x30) return {c.getRed() / 2, 2};
    if (c.getGreen() == 0xC0) return {c.getRed() / 2, 3};
    return {};
}

// Adding a name again replaces its bytes, so memory served earlier for that name must no longer be
// in use.
void Files::add(const juce::String& fileName, const juce::Image& image) {
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    files[fileName] = out.getMemoryBlock();
}

void Files::addJpeg(const juce::String& fileName, const juce::Image& image) {
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream(image, out);
    files[fileName] = out.getMemoryBlock();
}

// The returned function keeps a pointer to this object and serves the stored bytes in place, so
// the Files must outlive it. An unknown name gives an empty Resource.
ResourceLookup Files::lookup() const {
    return [this](const juce::String& fileName) -> Resource {
        const auto found = files.find(fileName);
        if (found == files.end()) return {};
        return {found->second.getData(), static_cast<int>(found->second.getSize())};
    };
}

namespace {

constexpr float pi = juce::MathConstants<float>::pi;

// One element at one density: w x h logical units, drawn in logical coordinates.
juce::Image element(int w, int h, int density, const std::function<void(juce::Graphics&)>& draw) {
    return renderWith(w, h, static_cast<float>(density), draw);
}

juce::Image knobStrip(int density) {
    return element(66, 66 * 128, density, [density](juce::Graphics& g) {
        for (int k = 0; k < 128; ++k) {
            const float top = 66.0f * static_cast<float>(k);
            g.setColour(knobFrameColour(k, density));
            g.fillRect(0.0f, top, 66.0f, 66.0f);
            // The pointer sweeps 300 degrees clockwise from 210 degrees, measured from the top:
            // frame 0 points down left, frame 127 down right, and the middle of the range straight
            // up.
            const float a = 7.0f * pi / 6.0f + static_cast<float>(k) / 127.0f * (5.0f * pi / 3.0f);
            const juce::Point<float> c{33.0f, top + 33.0f};
            const juce::Point<float> dir{std::sin(a), -std::cos(a)};
            g.setColour(juce::Colours::white);
            g.drawLine({c + dir * 12.0f, c + dir * 28.0f}, 3.0f);
        }
    });
}

void lamp(juce::Graphics& g, float size, float radius, juce::Colour colour) {
    g.setColour(colour);
    g.fillEllipse(juce::Rectangle<float>(2 * radius, 2 * radius).withCentre({size / 2, size / 2}));
}

void plate(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour fill) {
    g.setColour(fill);
    g.fillRoundedRectangle(r, 4.0f);
    g.setColour(fill.contrasting(0.6f));
    // Inset by half the line's thickness, so that the 2 unit outline stays inside r.
    g.drawRoundedRectangle(r.reduced(1.0f), 4.0f, 2.0f);
}

Files makeSyntheticSkin() {
    Files files;
    for (int d : {2, 3}) {
        const juce::String at = "@" + juce::String(d) + "x.png";
        files.add("knob" + at, knobStrip(d));
        files.add("knob-shadow" + at, element(96, 96, d, [](juce::Graphics& g) {
                      g.setGradientFill(juce::ColourGradient(juce::Colour(0xA0000000u), 46, 50,
                                                             juce::Colours::transparentBlack, 94,
                                                             50, true));
                      g.fillEllipse(0, 0, 96, 96);
                  }));
        files.add("button-up" + at, element(52, 46, d, [](juce::Graphics& g) {
                      plate(g, {6, 6, 40, 34}, juce::Colour(0xFF4A6FA5u));
                  }));
        files.add("button-down" + at, element(52, 46, d, [](juce::Graphics& g) {
                      // One unit lower than the raised button, besides being darker, so a press
                      // also shows as movement.
                      plate(g, {6, 7, 40, 34}, juce::Colour(0xFF2A3F60u));
                  }));
        files.add("led-red-off" + at, element(40, 40, d, [](juce::Graphics& g) {
                      lamp(g, 40, 8, juce::Colour(0xFF501010u));
                  }));
        files.add("led-red-on" + at, element(40, 40, d, [](juce::Graphics& g) {
                      lamp(g, 40, 14, juce::Colour(0x60FF4040u));
                      lamp(g, 40, 8, juce::Colour(0xFFFF4040u));
                  }));
        files.add("led-green-off" + at, element(24, 24, d, [](juce::Graphics& g) {
                      lamp(g, 24, 5, juce::Colour(0xFF104010u));
                  }));
        files.add("led-green-on" + at, element(24, 24, d, [](juce::Graphics& g) {
                      lamp(g, 24, 9, juce::Colour(0x6040FF60u));
                      lamp(g, 24, 5, juce::Colour(0xFF40FF60u));
                  }));
        files.add("display-preset" + at, element(504, 66, d, [](juce::Graphics& g) {
                      plate(g, {8, 8, 488, 50}, juce::Colour(0xFF88AACCu));
                  }));
        files.add("display-led" + at, element(82, 62, d, [](juce::Graphics& g) {
                      plate(g, {8, 8, 66, 46}, juce::Colour(0xFF301030u));
                  }));
    }
    return files;
}

} // namespace

const Files& syntheticSkinFiles() {
    static const Files files = makeSyntheticSkin();
    return files;
}

const Skin& syntheticSkin() {
    // The lookup points into the static files, which are complete before this skin is and
    // therefore outlive it.
    static const Skin skin(syntheticSkinFiles().lookup());
    return skin;
}

const Skin& emptySkin() {
    static const Skin skin([](const juce::String&) { return Resource{}; });
    return skin;
}

// `c` is both the event's component and its originator. Press and event share one time, so no
// holding time passes, and no modifier or button flags are set.
juce::MouseEvent mouseEvent(juce::Component& c, juce::Point<float> position,
                            juce::Point<float> down, bool dragged, int clicks) {
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &c, &c, now, down, now, clicks, dragged);
}

} // namespace zarn::ui::test
