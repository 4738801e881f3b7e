#include "ui/widgets.h"

#include "ui/theme.h"

#include <algorithm>
#include <cmath>

namespace zarn::ui {

namespace {

constexpr float pi = juce::MathConstants<float>::pi;

int marginOf(const juce::Component& c) {
    return static_cast<int>(c.getProperties().getWithDefault("margin", 0));
}

} // namespace

Knob::Knob(bool isMorph) {
    setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    setRotaryParameters(7.0f * pi / 6.0f, 17.0f * pi / 6.0f, true); // 300 degrees
    setMouseDragSensitivity(200);
    setScrollWheelEnabled(true);
    getProperties().set("morph", isMorph);
}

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
    const int fw = std::max(0, getWidth() - 2 * m);
    const int fh = std::max(0, getHeight() - 2 * m);
    return x >= m && y >= m && x < m + fw && y < m + fh;
}

LabelBox::LabelBox() {
    setInterceptsMouseClicks(false, false);
}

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
    g.drawRoundedRectangle(0.5f, 0.5f, std::max(0.0f, b.getWidth() - 1.0f),
                           std::max(0.0f, b.getHeight() - 1.0f), 3.0f, 0.8f);
    if (text.isEmpty()) return;
    g.setColour(lit ? colours::labelText : colours::labelDim);
    g.setFont(font(FontRole::sans, 12.5f));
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
    if (skin().draw(g, name + (on ? "-on" : "-off"), centre, 0, 1)) return;
    draw::led(g, juce::Rectangle<float>(diameter, diameter).withCentre(centre), colour, on);
}

UpdateNotice::UpdateNotice() {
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

void UpdateNotice::mouseEnter(const juce::MouseEvent&) {
    repaint();
}

void UpdateNotice::mouseExit(const juce::MouseEvent&) {
    repaint();
}

void UpdateNotice::mouseUp(const juce::MouseEvent& e) {
    if (getLocalBounds().contains(e.getPosition()) && !e.mouseWasDraggedSinceMouseDown() && onClick)
        onClick();
}

namespace draw {

void led(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, bool on) {
    const auto centre = r.getCentre();
    const float cx = centre.x;
    const float cy = centre.y;
    const float h = 0.5f * r.getWidth();
    if (on) {
        g.setGradientFill(juce::ColourGradient(colour.withAlpha(juce::uint8{0x73}), cx, cy,
                                               colour.withAlpha(juce::uint8{0}), cx + 2.6f * h, cy,
                                               true));
        g.fillEllipse(r.expanded(1.6f * h));
    }
    g.setColour(juce::Colour(0xB2000000u));
    g.fillEllipse(r.expanded(1.4f));

    const juce::Colour body =
        on ? colour : colour.withMultipliedBrightness(0.28f).withMultipliedSaturation(0.8f);
    g.setGradientFill(juce::ColourGradient(body.brighter(on ? 0.8f : 0.3f), cx + 0.3f * h,
                                           cy - 0.35f * h, body.darker(0.4f), cx - 0.6f * h,
                                           cy + 0.7f * h, true));
    g.fillEllipse(r);

    g.setColour(juce::Colours::white.withAlpha(on ? 0.7f : 0.25f));
    g.fillEllipse(
        juce::Rectangle<float>(0.6f * h, 0.45f * h).withCentre({cx + 0.25f * h, cy - 0.4f * h}));
}

} // namespace draw

} // namespace zarn::ui
