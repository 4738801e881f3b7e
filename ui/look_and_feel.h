#pragma once

// Draws the framework widgets of the panel and its overlays in the panel's style, from the
// skin's bitmaps where they exist and as vectors otherwise. It holds no state: the skin and
// fonts are process-wide. Buttons read the properties "margin" and "icon", knobs "morph" and
// "played".

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarn::ui {

class LookAndFeel : public juce::LookAndFeel_V4 {
  public:
    void drawButtonBackground(juce::Graphics& g, juce::Button& button,
                              const juce::Colour& background, bool highlighted, bool down) override;
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted,
                        bool down) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                          bool down) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getLabelFont(juce::Label& label) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float position,
                          float startAngle, float endAngle, juce::Slider& slider) override;
    void drawCornerResizer(juce::Graphics& g, int width, int height, bool mouseOver,
                           bool dragging) override;
};

} // namespace zarn::ui
