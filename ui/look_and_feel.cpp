/*
 * Paints buttons, toggles, rotary knobs and the resize corner, and picks the fonts for text
 * buttons, popup menus and labels. Buttons are painted in two calls, background then text or icon,
 * and both take their geometry from faceOf so that they stay aligned. For button faces, toggle
 * lamps and knobs the skin is asked first, and a vector routine from draw takes over when it has
 * no bitmap. Per-widget variations arrive through component properties, whose defaults give a
 * plain widget.
 */
#include "ui/look_and_feel.h"

#include "ui/theme.h"
#include "ui/widgets.h"

#include <algorithm>
#include <cmath>

namespace zarn::ui {

namespace {

// Colours only the vector lamp in drawToggleButton. The editor's hardware LEDs are built with the
// same value, so change them together to keep them matching.
const juce::Colour hardwareGreen{0xFF3CF06Au};

// The drawn face of a button: its bounds inset by the "margin" property.
struct Face {
    // Callers unpack this by position, so reordering the members would silently swap margin and
    // size.
    int m, fw, fh;
};

// A 52 x 46 button with margin 6 has a 40 x 34 face. The clamp gives an empty face, not a negative
// size, when the margins exceed the bounds.
Face faceOf(const juce::Component& c) {
    const int m = static_cast<int>(c.getProperties().getWithDefault("margin", 0));
    return {m, std::max(0, c.getWidth() - 2 * m), std::max(0, c.getHeight() - 2 * m)};
}

float alphaFor(const juce::Component& c) {
    return c.isEnabled() ? 1.0f : 0.4f;
}

juce::Path triangle(juce::Point<float> a, juce::Point<float> b, juce::Point<float> c) {
    juce::Path p;
    p.addTriangle(a, b, c);
    return p;
}

// Builds an icon around (cx, cy), where s is the distance from the centre to an arrow's tip. An
// unknown name returns an empty path, so nothing is filled.
juce::Path iconPath(const juce::String& icon, float cx, float cy, float s) {
    if (icon == "left")
        return triangle({cx - s, cy}, {cx + 0.7f * s, cy - s}, {cx + 0.7f * s, cy + s});
    if (icon == "right")
        return triangle({cx + s, cy}, {cx - 0.7f * s, cy - s}, {cx - 0.7f * s, cy + s});
    if (icon == "up")
        return triangle({cx, cy - s}, {cx - s, cy + 0.7f * s}, {cx + s, cy + 0.7f * s});
    if (icon == "down")
        return triangle({cx, cy + s}, {cx - s, cy - 0.7f * s}, {cx + s, cy - 0.7f * s});
    juce::Path p;
    if (icon == "menu")
        for (int j = -1; j <= 1; ++j)
            p.addRoundedRectangle(cx - 1.2f * s, cy + 0.75f * s * static_cast<float>(j) - 0.13f * s,
                                  2.4f * s, 0.26f * s, 0.1f * s);
    return p;
}

// Radius 37 leaves the ring outside a 64-unit knob, whose own radius is 32. Angles are in radians,
// clockwise from twelve o'clock.
juce::Path arc(float cx, float cy, float from, float to) {
    juce::Path p;
    p.addCentredArc(cx, cy, 37.0f, 37.0f, 0.0f, from, to, true);
    return p;
}

} // namespace

void LookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                       bool highlighted, bool down) {
    const auto [m, fw, fh] = faceOf(button);
    const float mf = static_cast<float>(m);
    const float fwf = static_cast<float>(fw);
    const float fhf = static_cast<float>(fh);

    float s = 1.0f;
    const juce::Image bitmap =
        skin().image(down ? "button-down" : "button-up",
                     g.getInternalContext().getPhysicalPixelScaleFactor(), s);
    if (bitmap.isValid()) {
        // The bitmap's central 40 x 34 covers the face; it shows the pressed look itself.
        const float w = static_cast<float>(bitmap.getWidth()) / s * fwf / 40.0f;
        // Dividing by s turns bitmap pixels into panel units: 88 pixels at scale 2 are 44 units,
        // which a 34-high face keeps and a 68-high face doubles. The surplus spills into the
        // margin.
        const float h = static_cast<float>(bitmap.getHeight()) / s * fhf / 34.0f;
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        // Images are drawn with the current colour's opacity, so this clears what earlier drawing
        // left behind.
        g.setOpacity(1.0f);
        g.drawImage(bitmap,
                    juce::Rectangle<float>(w, h).withCentre({mf + fwf / 2.0f, mf + fhf / 2.0f}));
        return;
    }

    draw::buttonFace(g, {mf, mf, fwf, fhf}, down, highlighted);
}

juce::Font LookAndFeel::getTextButtonFont(juce::TextButton&, int) {
    return font(FontRole::sans, 11.0f);
}

void LookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool down) {
    const auto [m, fw, fh] = faceOf(button);
    // A pressed button's content moves down one unit.
    const int top = down ? m + 1 : m;
    g.setColour(colours::labelText.withMultipliedAlpha(alphaFor(button)));

    // A non-empty icon replaces the text, even if iconPath doesn't know its name.
    const juce::String icon = button.getProperties().getWithDefault("icon", juce::String());
    if (icon.isNotEmpty()) {
        const float cx = static_cast<float>(m) + static_cast<float>(fw) / 2.0f;
        const float cy = static_cast<float>(top) + static_cast<float>(fh) / 2.0f;
        // A 40 x 34 face gives s = 6.8, so an arrow spans 13.6 units across its base.
        const float s = 0.2f * static_cast<float>(std::min(fw, fh));
        g.fillPath(iconPath(icon, cx, cy, s));
        return;
    }
    // Set here without asking getTextButtonFont, so a size change belongs in both places.
    g.setFont(font(FontRole::sans, 11.0f));
    g.drawFittedText(button.getButtonText(), {m, top, fw, fh}, juce::Justification::centred, 1,
                     0.8f);
}

void LookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool, bool) {
    const int w = button.getWidth();
    const int h = button.getHeight();
    // The lamp is centred in a square at the left and the label takes the rest: at 160 x 24, the
    // lamp centre is (12, 12) and the text starts at 24.
    const int q = std::min(w, h);
    const float qf = static_cast<float>(q);
    const float hf = static_cast<float>(h);
    const bool on = button.getToggleState();
    if (!skin().draw(g, on ? "led-green-on" : "led-green-off", {qf / 2.0f, hf / 2.0f}, 0, 1))
        draw::led(g, {(qf - 9.0f) / 2.0f, (hf - 9.0f) / 2.0f, 9.0f, 9.0f}, hardwareGreen, on);

    g.setColour(colours::labelText.withMultipliedAlpha(alphaFor(button)));
    g.setFont(font(FontRole::sans, 12.0f));
    // A minimum scale of 0 selects the framework's default squeeze limit.
    g.drawFittedText(button.getButtonText(), {q, 0, w - q, h}, juce::Justification::centredLeft, 1,
                     0.0f);
}

juce::Font LookAndFeel::getPopupMenuFont() {
    return font(FontRole::sans, 14.0f);
}

juce::Font LookAndFeel::getLabelFont(juce::Label& label) {
    return label.getFont();
}

void LookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                   float position, float startAngle, float endAngle,
                                   juce::Slider& slider) {
    // Designed for a 64-unit knob centred in the slider's bounds.
    const float cx = static_cast<float>(x) + static_cast<float>(width) / 2.0f;
    const float cy = static_cast<float>(y) + static_cast<float>(height) / 2.0f;
    const bool morph = slider.getProperties().getWithDefault("morph", false);
    const bool enabled = slider.isEnabled();

    if (morph) {
        const juce::Path track = arc(cx, cy, startAngle, endAngle);
        g.setColour(juce::Colours::white.withAlpha(enabled ? 0.07f : 0.035f));
        // The light copy, 0.7 lower, goes first so that the dark track covers all but its lower
        // edge, giving a groove.
        draw::strokeRound(g, draw::shifted(track, 0.0f, 0.7f), 1.5f);
        g.setColour(juce::Colours::black.withAlpha(enabled ? 0.42f : 0.2f));
        draw::strokeRound(g, track, 1.5f);
    }

    if (!skin().draw(g, "knob-shadow", {cx, cy}, 0, 1)) draw::knobShadow(g, {cx, cy});

    if (morph && enabled) {
        const double played = slider.getProperties().getWithDefault("played", 0.0);
        // Zero draws no arc, and values above 1 stop at endAngle. This runs after the shadow so
        // that the shadow can't darken the arc.
        if (played > 0.0) {
            const float to =
                startAngle + (endAngle - startAngle) * static_cast<float>(std::min(played, 1.0));
            const juce::Path playedArc = arc(cx, cy, startAngle, to);
            g.setColour(colours::morphArc.withAlpha(juce::uint8{0x38}));
            // The wide translucent stroke comes first, as a glow under the thin solid one.
            draw::strokeRound(g, playedArc, 4.0f);
            g.setColour(colours::morphArc);
            draw::strokeRound(g, playedArc, 1.5f);
        }
    }

    // Frame k shows the knob at k/127 of its travel; halves round to even (0.5 gives 64).
    const int frame = static_cast<int>(std::nearbyint(position * 127.0f));
    if (skin().draw(g, "knob", {cx, cy}, frame, 128)) return;
    // The vector knob turns continuously, without the bitmap's 128 steps.
    draw::knob(g, {cx, cy}, startAngle + position * (endAngle - startAngle));
}

void LookAndFeel::drawCornerResizer(juce::Graphics& g, int width, int height, bool mouseOver,
                                    bool dragging) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float q = std::min(w, h);
    g.setColour(juce::Colours::black.withAlpha(mouseOver || dragging ? 0.55f : 0.3f));
    for (int j = 1; j <= 3; ++j) {
        // With a 16-unit corner, the diagonals cut the bottom and right edges 4, 8 and 12 units
        // from the corner point.
        const float d = static_cast<float>(j) * q * 0.25f;
        g.drawLine(w - d, h, w, h - d, 1.2f);
    }
}

} // namespace zarn::ui
