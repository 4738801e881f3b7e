#pragma once

// The panel's two displays: the two-line preset LCD and the two-digit voice count. Both only
// report steps and clicks; what a step means is the panel's business.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zarn::ui {

class PresetDisplay : public juce::Component {
  public:
    PresetDisplay();

    void setLines(const juce::String& first, const juce::String& second);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    std::function<void()> onClick;   // press and release without a step
    std::function<void(int)> onStep; // +1 or -1, once per step
    juce::String firstLine, secondLine;
    int pixelsPerStep = 12;
    int stepsSent = 0;
    bool dragged = false;
    float wheelAccumulator = 0.0f;
};

class LedDisplay : public juce::Component {
  public:
    LedDisplay();

    void setValue(int v); // negative: two dark digits; above 99 shows 99

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    std::function<void(int)> onStep;
    std::function<void()> onDragStart, onDragEnd, onReset;
    int value = -1;
    int pixelsPerStep = 6;
    int stepsSent = 0;
    float wheelAccumulator = 0.0f;
};

namespace draw {
// The window of a display without its bitmap: a dark bezel filling `face` with its shadow, and
// the glass inside it (green for the preset display, dark red for the voice count).
void presetWindow(juce::Graphics& g, juce::Rectangle<float> face);
void ledWindow(juce::Graphics& g, juce::Rectangle<float> face);
// One slanted seven-segment digit filling `r`; outside 0..9 every segment is unlit.
void sevenSegment(juce::Graphics& g, juce::Rectangle<float> r, int digit);
} // namespace draw

} // namespace zarn::ui
