/*
 * Implements the panel's controls and the vector shapes they can be drawn with. Knob and
 * PanelButton only set up behaviour, mouse areas and properties, which the look-and-feel reads
 * when it draws them. The other components hold a little state, and their setters repaint only
 * when it changes. Led asks the skin for a bitmap first and falls back to the painters in the draw
 * namespace, which keep no state of their own and paint in layers from back to front.
 */
#include "ui/widgets.h"

#include "ui/theme.h"

#include <algorithm>
#include <cmath>

namespace zarn::ui {

namespace {

constexpr float pi = juce::MathConstants<float>::pi;

// Reads what the PanelButton constructor stored; a component without the property counts as having
// no margin.
int marginOf(const juce::Component& c) {
    return static_cast<int>(c.getProperties().getWithDefault("margin", 0));
}

} // namespace

Knob::Knob(bool isMorph) {
    setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // Angles run clockwise from twelve o'clock: 7/6 pi is 210 degrees, at seven o'clock, and 17/6
    // pi is 510, one turn past 150, at five o'clock. The end is above 2 pi so that the sweep runs
    // over the top. True stops a drag at either end instead of wrapping round.
    setRotaryParameters(7.0f * pi / 6.0f, 17.0f * pi / 6.0f, true); // 300 degrees
    // A drag of 200 pixels covers the whole range.
    setMouseDragSensitivity(200);
    setScrollWheelEnabled(true);
    getProperties().set("morph", isMorph);
}

// The limit is a fixed distance, whatever the size of the component, and includes the edge: in one
// of 100 x 100, the point (90, 50) hits and (91, 50) misses. It leaves 8 units of slack around the
// 32-unit radius that draw::knob paints.
bool Knob::hitTest(int x, int y) {
    const float dx = static_cast<float>(x) - static_cast<float>(getWidth()) * 0.5f;
    const float dy = static_cast<float>(y) - static_cast<float>(getHeight()) * 0.5f;
    return std::hypot(dx, dy) <= 40.0f;
}

PanelButton::PanelButton(const juce::String& name, const juce::String& icon, int margin)
    : juce::TextButton(name) {
    getProperties().set("icon", icon);
    getProperties().set("margin", margin);
}

bool PanelButton::hitTest(int x, int y) {
    const int m = marginOf(*this);
    // A button narrower than its two margins gets a face of zero width and takes no clicks. At a
    // width of 40 and a margin of 5 the face is 30 wide and x hits from 5 to 34.
    const int fw = std::max(0, getWidth() - 2 * m);
    const int fh = std::max(0, getHeight() - 2 * m);
    return x >= m && y >= m && x < m + fw && y < m + fh;
}

LabelBox::LabelBox() {
    // Neither this box nor its children take the mouse, so clicks reach what lies beneath.
    setInterceptsMouseClicks(false, false);
}

// The way to change `text` and `lit`: both are public, but assigning them directly does not
// repaint.
void LabelBox::set(const juce::String& newText, bool newLit) {
    if (newText == text && newLit == lit) return;
    text = newText;
    lit = newLit;
    repaint();
}

void LabelBox::paint(juce::Graphics& g) {
    const auto b = getLocalBounds().toFloat();
    g.setColour(colours::labelBox.withMultipliedAlpha(lit ? 1.0f : 0.55f));
    g.fillRoundedRectangle(b, 3.0f);
    g.setColour(juce::Colour(0x0DFFFFFFu));
    // The half-unit inset keeps the 0.8 stroke, which is centred on its path, inside the bounds.
    // The sizes are held at zero for a box less than one unit across.
    g.drawRoundedRectangle(0.5f, 0.5f, std::max(0.0f, b.getWidth() - 1.0f),
                           std::max(0.0f, b.getHeight() - 1.0f), 3.0f, 0.8f);
    // The empty box stays visible; only the caption is left out.
    if (text.isEmpty()) return;
    g.setColour(lit ? colours::labelText : colours::labelDim);
    g.setFont(font(FontRole::sans, 12.5f));
    // Up to two lines, squeezed to no less than 80% of their width before the text is cut short.
    g.drawFittedText(text.toUpperCase(),
                     {7, 2, std::max(0, getWidth() - 14), std::max(0, getHeight() - 4)},
                     juce::Justification::centredLeft, 2, 0.8f);
}

PanelText::PanelText(const juce::String& t) : text(t) {
    setInterceptsMouseClicks(false, false);
}

void PanelText::paint(juce::Graphics& g) {
    g.setFont(font(FontRole::sans, 11.5f));
    g.setColour(juce::Colour(0x59000000u));
    // The shadow goes first, one unit lower, so that the caption covers it.
    g.drawText(text, 0, 1, getWidth(), getHeight(), juce::Justification::centredLeft, false);
    g.setColour(colours::labelText);
    g.drawText(text, 0, 0, getWidth(), getHeight(), juce::Justification::centredLeft, false);
}

Led::Led(const juce::String& n, juce::Colour c, float d) : name(n), colour(c), diameter(d) {
    setInterceptsMouseClicks(false, false);
}

void Led::setOn(bool newOn) {
    if (newOn == on) return;
    on = newOn;
    repaint();
}

void Led::paint(juce::Graphics& g) {
    const juce::Point<float> centre{static_cast<float>(getWidth()) * 0.5f,
                                    static_cast<float>(getHeight()) * 0.5f};
    // The suffix completes the skin's element name, as in "led-red" + "-on". Frame 0 of 1 is the
    // whole bitmap, shown at its own logical size; `diameter` and `colour` count only in the
    // fallback.
    if (skin().draw(g, name + (on ? "-on" : "-off"), centre, 0, 1)) return;
    draw::led(g, juce::Rectangle<float>(diameter, diameter).withCentre(centre), colour, on);
}

UpdateNotice::UpdateNotice() {
    // Hidden here because `version` starts empty, so setVersion("") on a new notice returns early
    // and would not hide it.
    setVisible(false);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void UpdateNotice::setVersion(const juce::String& v) {
    if (v == version) return;
    version = v;
    setVisible(v.isNotEmpty());
    repaint();
}

void UpdateNotice::paint(juce::Graphics& g) {
    const bool hovered = isMouseOver(false);
    const juce::Rectangle<float> box{0.5f, 0.5f, std::max(0.0f, getWidth() - 1.0f),
                                     std::max(0.0f, getHeight() - 1.0f)};
    g.setColour(colours::labelBox);
    g.fillRoundedRectangle(box, 3.0f);
    g.setColour(colours::morphArc.withAlpha(hovered ? 0.9f : 0.45f));
    g.drawRoundedRectangle(box, 3.0f, 1.0f);
    // The lamp spans 12 to 22 in both directions. Its centre at y = 17 is also the middle of the
    // title row, which runs from 7 to 27, so the two should move together.
    draw::led(g, {12.0f, 12.0f, 10.0f, 10.0f}, colours::morphArc, true);

    auto area = getLocalBounds().reduced(12, 7);
    area.removeFromLeft(20); // the lamp's column
    const auto title = area.removeFromTop(20);
    g.setColour(hovered ? colours::morphArc.brighter(0.35f) : colours::morphArc);
    g.setFont(font(FontRole::sans, 13.0f));
    g.drawText("UPDATE AVAILABLE", title, juce::Justification::centredLeft, false);
    g.setColour(colours::labelText);
    g.setFont(font(FontRole::mono, 13.0f));
    g.drawFittedText("Version " + version + ": click to download", area,
                     juce::Justification::centredLeft, 1, 0.85f);
}

// paint() reads the hover state itself, so entering and leaving only have to ask for a new
// painting.
void UpdateNotice::mouseEnter(const juce::MouseEvent&) {
    repaint();
}

void UpdateNotice::mouseExit(const juce::MouseEvent&) {
    repaint();
}

void UpdateNotice::mouseUp(const juce::MouseEvent& e) {
    // Counts as a click only when released inside the bounds without a drag. An unset `onClick` is
    // skipped, since calling an empty std::function throws.
    if (getLocalBounds().contains(e.getPosition()) && !e.mouseWasDraggedSinceMouseDown() && onClick)
        onClick();
}

namespace draw {

void strokeRound(juce::Graphics& g, const juce::Path& p, float thickness) {
    g.strokePath(p, juce::PathStrokeType(thickness, juce::PathStrokeType::curved,
                                         juce::PathStrokeType::rounded));
}

// `p` is taken by value, so the caller's path stays where it was; knob() strokes it again after
// its shadow.
juce::Path shifted(juce::Path p, float dx, float dy) {
    p.applyTransform(juce::AffineTransform::translation(dx, dy));
    return p;
}

void led(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, bool on) {
    const auto centre = r.getCentre();
    const float cx = centre.x;
    const float cy = centre.y;
    // Half the width serves as the radius in both directions, so `r` is expected to be square.
    const float h = 0.5f * r.getWidth();
    if (on) {
        // The halo's gradient ends at 2.6 h, which is also the radius of the ellipse below (h +
        // 1.6 h), so it fades out exactly at the edge. A lamp 10 across has h = 5 and a halo of
        // radius 13, well outside `r`. The uint8 values select the 0 to 255 overload of withAlpha;
        // a float would be read as 0 to 1.
        g.setGradientFill(juce::ColourGradient(colour.withAlpha(juce::uint8{0x73}), cx, cy,
                                               colour.withAlpha(juce::uint8{0}), cx + 2.6f * h, cy,
                                               true));
        g.fillEllipse(r.expanded(1.6f * h));
    }
    // A dark disc 1.4 units larger than the lamp; the body painted over it leaves only a rim.
    g.setColour(juce::Colour(0xB2000000u));
    g.fillEllipse(r.expanded(1.4f));

    const juce::Colour body =
        on ? colour : colour.withMultipliedBrightness(0.28f).withMultipliedSaturation(0.8f);
    // The bright point sits up and to the right of the centre, the side from which the knob and
    // the buttons are lit too.
    g.setGradientFill(juce::ColourGradient(body.brighter(on ? 0.8f : 0.3f), cx + 0.3f * h,
                                           cy - 0.35f * h, body.darker(0.4f), cx - 0.6f * h,
                                           cy + 0.7f * h, true));
    g.fillEllipse(r);

    g.setColour(juce::Colours::white.withAlpha(on ? 0.7f : 0.25f));
    g.fillEllipse(
        juce::Rectangle<float>(0.6f * h, 0.45f * h).withCentre({cx + 0.25f * h, cy - 0.4f * h}));
}

void knob(juce::Graphics& g, juce::Point<float> centre, float angle) {
    const float cx = centre.x;
    const float cy = centre.y;
    const float x0 = cx - 32.0f;
    const float y0 = cy - 32.0f;
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xFF3B3537u), cx + 22.4f, cy - 22.4f,
                                           juce::Colour(0xFF070607u), cx - 22.4f, cy + 22.4f,
                                           false));
    g.fillEllipse(x0, y0, 64.0f, 64.0f);

    // Inset by 4.16 on each side of the 64-unit body: 64 - 2 x 4.16 = 55.68. The light ring
    // further down lies 0.8 inside the cap's edge. Changing one of these numbers means changing
    // its partner.
    const juce::Rectangle<float> cap{x0 + 4.16f, y0 + 4.16f, 55.68f, 55.68f};
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xFF2C2729u), cx + 14.4f, cy - 17.6f,
                                           juce::Colour(0xFF121012u), cx - 16.0f, cy + 19.2f,
                                           true));
    g.fillEllipse(cap);
    g.setColour(juce::Colour(0x99000000u));
    g.drawEllipse(cap, 0.8f);
    g.setColour(juce::Colour(0x1AFFFFFFu));
    g.drawEllipse(x0 + 4.96f, y0 + 4.96f, 54.08f, 54.08f, 0.6f);

    const float a = angle;
    // The y axis points down, hence the minus: angle 0 gives (0, -1), straight up, and pi / 2
    // gives (1, 0), to the right.
    const juce::Point<float> dir{std::sin(a), -std::cos(a)};
    juce::Path pointer;
    pointer.startNewSubPath(centre + dir * 7.68f);
    // The round end adds half the stroke of 3.2, so the pointer reaches 26.24 + 1.6 = 27.84,
    // exactly the cap's radius.
    pointer.lineTo(centre + dir * 26.24f);
    g.setColour(juce::Colour(0x59000000u));
    // The pointer's shadow is wider and shifted down and to the left, away from the light. It must
    // be stroked first or it would darken the pointer.
    strokeRound(g, shifted(pointer, -0.5f, 0.8f), 4.16f);
    g.setColour(juce::Colour(0xFFF4F1EEu));
    strokeRound(g, pointer, 3.2f);
}

void knobShadow(juce::Graphics& g, juce::Point<float> centre) {
    juce::Path disc;
    // One unit smaller in radius than the knob, whose body then hides the inner part of the
    // shadow. That works only if the shadow is painted before the knob.
    disc.addEllipse(centre.x - 31.0f, centre.y - 31.0f, 62.0f, 62.0f);
    // Two layers: a wide, soft one for depth and a tight one for contact. drawForPath paints the
    // shadow alone, not the disc.
    juce::DropShadow(juce::Colour(0x8C000000u), 9, {-3, 5}).drawForPath(g, disc);
    juce::DropShadow(juce::Colour(0x59000000u), 3, {-1, 2}).drawForPath(g, disc);
}

void buttonFace(juce::Graphics& g, juce::Rectangle<float> face, bool down, bool highlighted) {
    const float mf = face.getX();
    const float fwf = face.getWidth();
    const float fhf = face.getHeight();
    const float top = down ? face.getY() + 1.0f : face.getY(); // a pressed face sinks one unit
    if (!down) {
        juce::Path outline;
        outline.addRoundedRectangle(face, 4.0f);
        juce::DropShadow(juce::Colour(0x80000000u), 5, {-1, 3}).drawForPath(g, outline);
    }
    g.setColour(juce::Colour(0xFF070506u));
    // The height does not shrink when the face sinks, so a pressed button ends one unit below
    // `face` and needs that room inside the component.
    g.fillRoundedRectangle(mf, top, fwf, fhf, 4.0f);

    // Leaves a dark rim of 1.5 units all round; the limits keep a tiny face from getting a
    // negative size.
    const juce::Rectangle<float> inner{mf + 1.5f, top + 1.5f, std::max(0.0f, fwf - 3.0f),
                                       std::max(0.0f, fhf - 3.0f)};
    g.setGradientFill(juce::ColourGradient(
        juce::Colour(down ? 0xFF1C181Au : 0xFF383134u), inner.getTopRight(),
        juce::Colour(down ? 0xFF121011u : 0xFF1A1618u), inner.getBottomLeft(), false));
    g.fillRoundedRectangle(inner, 3.0f);
    // The hover tint is left out while pressed, so the pressed look is the same with or without
    // `highlighted`.
    if (highlighted && !down) {
        g.setColour(juce::Colour(0x0FFFFFFFu));
        g.fillRoundedRectangle(inner, 3.0f);
    }
    g.setColour(juce::Colours::white.withAlpha(down ? 0.04f : 0.12f));
    g.drawRoundedRectangle(inner.getX() + 0.5f, inner.getY() + 0.5f,
                           std::max(0.0f, inner.getWidth() - 1.0f),
                           std::max(0.0f, inner.getHeight() - 1.0f), 3.0f, 0.8f);
}

} // namespace draw

} // namespace zarn::ui
