/*
 * Turns mouse drags and wheel turns into single +1 and -1 steps, and paints the preset text and
 * the voice count. Both components share the same helpers: mouseDown clears stepsSent, each
 * mouseDrag sends the steps still missing for the distance from the press point, and wheel
 * movement is summed in a separate accumulator. The owner sets the callbacks and pushes new
 * contents through setLines and setValue, which repaint on a change. Painting tries the skin's
 * bitmap first, falls back to the window functions in draw, and then puts the text or digits on
 * top.
 */
#include "ui/displays.h"

#include "ui/theme.h"

#include <algorithm>
#include <cmath>

namespace zarn::ui {

namespace {

// Bit j lights segment j: 0 top, 1 upper right, 2 lower right, 3 bottom, 4 lower left,
// 5 upper left, 6 middle.
constexpr unsigned char masks[10] = {63, 6, 91, 79, 102, 109, 125, 7, 127, 111};

// A wheel delta of 0.5 gives 0.5 / 0.23 = 2.17, so two steps go out and 0.17 stays in the
// accumulator.
constexpr float wheelUnitsPerStep = 0.23f;

const juce::Colour faceColour{0xFF0B0909u};

// The net number of steps sent during one drag always equals what the distance from the
// press point asks for, so dragging back sends the opposite steps.
bool stepTowards(int& stepsSent, int target, const std::function<void(int)>& onStep) {
    bool sent = false;
    // An empty onStep ends the loop and leaves stepsSent as it was. Going from a target of 3 back
    // to 1 calls onStep(-1) twice.
    while (stepsSent != target && onStep) {
        const int step = stepsSent < target ? 1 : -1;
        onStep(step);
        sent = true;
        stepsSent += step;
    }
    return sent;
}

// The result counts from the press point, not from the last event: 30 pixels up at 12 per step
// gives 2. The lower bound of 1 keeps the divisor from being zero.
int dragTarget(const juce::MouseEvent& e, int pixelsPerStep) {
    // Up is positive; the division truncates towards zero.
    return -e.getDistanceFromDragStartY() / std::max(1, pixelsPerStep);
}

// The fraction left over stays for the next wheel event.
void wheelSteps(float& accumulator, const juce::MouseWheelDetails& wheel,
                const std::function<void(int)>& onStep) {
    // A reversed wheel reports the opposite sign, so it is negated before it is summed.
    const float d = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    accumulator += d / wheelUnitsPerStep;
    while (std::abs(accumulator) >= 1.0f && onStep) {
        if (accumulator > 0.0f) {
            onStep(+1);
            accumulator -= 1.0f;
        } else {
            onStep(-1);
            accumulator += 1.0f;
        }
    }
}

// The 8 pixel margin on each side leaves room for the bezel's shadow. Panel::resized expands the
// face rectangles by the same 8, so both numbers must change together.
juce::Rectangle<int> faceOf(const juce::Component& c) {
    return {8, 8, std::max(0, c.getWidth() - 16), std::max(0, c.getHeight() - 16)};
}

// The dark bezel of a display without its bitmap.
void fillBezel(juce::Graphics& g, juce::Rectangle<float> face, float corner) {
    juce::Path path;
    path.addRoundedRectangle(face, corner);
    // The shadow goes down first so that the opaque face covers its inner part.
    juce::DropShadow(juce::Colour(0x80000000u), 6, {-1, 3}).drawForPath(g, path);
    g.setColour(faceColour);
    g.fillPath(path);
}

void fillDiagonal(juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour topRight,
                  juce::Colour bottomLeft) {
    g.setGradientFill(
        juce::ColourGradient(topRight, r.getTopRight(), bottomLeft, r.getBottomLeft(), false));
    g.fillRoundedRectangle(r, corner);
}

} // namespace

PresetDisplay::PresetDisplay() {
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void PresetDisplay::setLines(const juce::String& first, const juce::String& second) {
    // The panel's timer calls this on every tick, so the comparison avoids a repaint when neither
    // line changed.
    if (first == firstLine && second == secondLine) return;
    firstLine = first;
    secondLine = second;
    repaint();
}

void PresetDisplay::paint(juce::Graphics& g) {
    const auto face = faceOf(*this);
    if (!skin().draw(g, "display-preset", face.toFloat().getCentre(), 0, 1))
        draw::presetWindow(g, face.toFloat());

    const int hh = face.getHeight() - 12;
    // The first line gets 54% of the height inside the 6 pixel insets and the second the rest: a
    // face 50 high leaves 38, split into 20.52 and 17.48. The row origin 22, 14 is the 8 pixel
    // margin plus insets of 14 and 6.
    const float firstHeight = hh > 0 ? 0.54f * static_cast<float>(hh) : 0.0f;
    const float secondHeight = hh > 0 ? static_cast<float>(hh) - firstHeight : 0.0f;
    const float width = static_cast<float>(std::max(0, face.getWidth() - 28));
    const auto firstRow = juce::Rectangle<float>(22.0f, 14.0f, width, firstHeight).toNearestInt();
    const auto secondRow =
        juce::Rectangle<float>(22.0f, 14.0f + firstHeight, width, secondHeight).toNearestInt();

    g.setColour(colours::lcdText);
    g.setFont(font(FontRole::monoBold, 20.0f));
    g.drawFittedText(firstLine, firstRow, juce::Justification::bottomLeft, 1, 0.85f);
    g.setColour(colours::lcdTextDim);
    g.setFont(font(FontRole::mono, 15.0f));
    g.drawFittedText(secondLine, secondRow, juce::Justification::centredLeft, 1, 0.85f);
}

void PresetDisplay::mouseDown(const juce::MouseEvent&) {
    stepsSent = 0;
    dragged = false;
}

void PresetDisplay::mouseDrag(const juce::MouseEvent& e) {
    if (stepTowards(stepsSent, dragTarget(e, pixelsPerStep), onStep)) dragged = true;
}

void PresetDisplay::mouseUp(const juce::MouseEvent&) {
    // dragged stays true once a step has gone out, so dragging back to the press point does not
    // count as a click.
    if (!dragged && onClick) onClick();
}

void PresetDisplay::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) {
    wheelSteps(wheelAccumulator, wheel, onStep);
}

LedDisplay::LedDisplay() {
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
}

void LedDisplay::setValue(int v) {
    if (v == value) return;
    value = v;
    repaint();
}

void LedDisplay::paint(juce::Graphics& g) {
    const auto face = faceOf(*this).toFloat();
    if (!skin().draw(g, "display-led", face.getCentre(), 0, 1)) draw::ledWindow(g, face);

    // The digits and the gap share the inner width as 0.44 + 0.12 + 0.44 = 1. A face 66 wide has
    // margins of 9.24, leaving 47.52: two digits of 20.9 with 5.7 between them.
    const float mx = 0.14f * face.getWidth();
    const float my = 0.2f * face.getHeight();
    const float e = face.getWidth() - 2.0f * mx;
    const float gap = e > 0.0f ? 0.12f * e : 0.0f;
    const float dw = e > 0.0f ? 0.44f * e : 0.0f;
    const float dh = std::max(0.0f, face.getHeight() - 2.0f * my);
    const float x0 = 8.0f + mx;
    const float y0 = 8.0f + my;
    const juce::Rectangle<float> tens{x0, y0, std::min(dw, std::max(0.0f, e)), dh};
    const juce::Rectangle<float> units{x0 + dw + gap, y0,
                                       std::min(dw, std::max(0.0f, e - dw - gap)), dh};

    if (value < 0) {
        draw::sevenSegment(g, tens, -1);
        draw::sevenSegment(g, units, -1);
        return;
    }
    const int v = std::min(99, value);
    draw::sevenSegment(g, tens, v / 10); // a leading 0 shows: 8 voices read 08
    draw::sevenSegment(g, units, v % 10);
}

void LedDisplay::mouseDown(const juce::MouseEvent&) {
    stepsSent = 0;
    // onDragStart comes before any step of the drag, which lets the panel group the changes into
    // one host gesture.
    if (onDragStart) onDragStart();
}

void LedDisplay::mouseDrag(const juce::MouseEvent& e) {
    stepTowards(stepsSent, dragTarget(e, pixelsPerStep), onStep);
}

void LedDisplay::mouseUp(const juce::MouseEvent&) {
    // Runs on release even when the press sent no step, so the receiver has to cope with an end
    // without changes.
    if (onDragEnd) onDragEnd();
}

void LedDisplay::mouseDoubleClick(const juce::MouseEvent&) {
    if (onReset) onReset();
}

void LedDisplay::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) {
    wheelSteps(wheelAccumulator, wheel, onStep);
}

namespace draw {

void presetWindow(juce::Graphics& g, juce::Rectangle<float> face) {
    fillBezel(g, face, 5.0f);
    const juce::Rectangle<float> glass{face.getX() + 3.5f, face.getY() + 3.5f,
                                       std::max(0.0f, face.getWidth() - 7.0f),
                                       std::max(0.0f, face.getHeight() - 7.0f)};
    fillDiagonal(g, glass, 2.5f, colours::lcdGlass.brighter(0.12f),
                 colours::lcdGlass.darker(0.12f));
    // A shadow under the top edge of the glass.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0x47000000u), glass.getX(), glass.getY(),
                                           juce::Colours::transparentBlack, glass.getX(),
                                           glass.getY() + 6.0f, false));
    g.fillRoundedRectangle(glass, 2.5f);
}

void ledWindow(juce::Graphics& g, juce::Rectangle<float> face) {
    fillBezel(g, face, 4.0f);
    const juce::Rectangle<float> glass{face.getX() + 3.0f, face.getY() + 3.0f,
                                       std::max(0.0f, face.getWidth() - 6.0f),
                                       std::max(0.0f, face.getHeight() - 6.0f)};
    fillDiagonal(g, glass, 2.0f, juce::Colour(0xFF2A0A0Au), juce::Colour(0xFF120404u));
}

void sevenSegment(juce::Graphics& g, juce::Rectangle<float> r, int digit) {
    // The range test comes before the table lookup, so -1 from LedDisplay::paint gives an empty
    // mask and seven unlit segments.
    const int mask = digit >= 0 && digit <= 9 ? masks[digit] : 0;
    const float x = r.getX();
    const float y = r.getY();
    const float w = r.getWidth();
    const float h = r.getHeight();
    const float t = 0.1f * w;     // half a segment's thickness
    const float gap = 0.032f * w; // between neighbouring segments
    const float mid = y + h / 2.0f;
    // These are the centre lines of the outer segments. Each lies t inside r, so a segment's outer
    // edge touches the border of r before the slant is applied.
    const float top = y + t;
    const float bottom = y + h - t;
    const float left = x + t;
    const float right = x + w - t;

    // A flat hexagon around the height Y, with its two points at left + gap and right - gap.
    const auto horizontal = [&](float Y) {
        juce::Path p;
        p.startNewSubPath(x + gap + t, Y);
        p.lineTo(x + gap + 2 * t, Y - t);
        p.lineTo(x + w - gap - 2 * t, Y - t);
        p.lineTo(x + w - gap - t, Y);
        p.lineTo(x + w - gap - 2 * t, Y + t);
        p.lineTo(x + gap + 2 * t, Y + t);
        p.closeSubPath();
        return p;
    };
    // The upright counterpart, with its points at y0 and y1. Together with the horizontal ones the
    // points leave a slanted gap at each corner.
    const auto vertical = [&](float X, float y0, float y1) {
        juce::Path p;
        p.startNewSubPath(X, y0);
        p.lineTo(X + t, y0 + t);
        p.lineTo(X + t, y1 - t);
        p.lineTo(X, y1);
        p.lineTo(X - t, y1 - t);
        p.lineTo(X - t, y0 + t);
        p.closeSubPath();
        return p;
    };
    // The order must match the bit numbers of the masks, because the loop below tests bit j for
    // segments[j].
    juce::Path segments[7] = {
        horizontal(top),
        vertical(right, top + gap, mid - gap),
        vertical(right, mid + gap, bottom - gap),
        horizontal(bottom),
        vertical(left, mid + gap, bottom - gap),
        vertical(left, top + gap, mid - gap),
        horizontal(mid),
    };

    // x' = x + 0.08 (mid - y): the digit leans right about its vertical middle.
    const juce::AffineTransform shear{1.0f, -0.08f, 0.08f * mid, 0.0f, 1.0f, 0.0f};
    const juce::PathStrokeType glow{t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt};
    for (int j = 0; j < 7; ++j) {
        juce::Path& segment = segments[j];
        segment.applyTransform(shear);
        if ((mask >> j) & 1) {
            // The translucent glow is stroked before the solid fill, which then covers the half of
            // the stroke that lies inside the segment.
            g.setColour(colours::ledOn.withAlpha(juce::uint8{0x38}));
            g.strokePath(segment, glow);
            g.setColour(colours::ledOn);
        } else {
            g.setColour(colours::ledOff);
        }
        g.fillPath(segment);
    }
}

} // namespace draw

} // namespace zarn::ui
