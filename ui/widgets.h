#pragma once

// The small components of the panel's face. Knobs and buttons are drawn by the
// look-and-feel from the properties set here; the others paint themselves. Sizes are in the
// panel's logical units.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zarn::ui {

class Knob : public juce::Slider {
  public:
    // The morph knob also shows its track and the "played" arc.
    explicit Knob(bool isMorph);

    // Round: only the 40 units around the centre take the mouse.
    bool hitTest(int x, int y) override;
};

class PanelButton : public juce::TextButton {
  public:
    // icon: "left", "right", "up", "down", "menu" or empty for a text button; margin: the
    // inset between the bounds and the drawn face, which alone takes the mouse.
    PanelButton(const juce::String& name, const juce::String& icon, int margin);

    bool hitTest(int x, int y) override;
};

// A caption box under a knob or above a control; dim for a knob the preset does not use.
class LabelBox : public juce::Component {
  public:
    LabelBox();

    void set(const juce::String& newText, bool newLit);
    void paint(juce::Graphics& g) override;

    juce::String text;
    bool lit = true;
};

// A small caption with a one-unit drop shadow.
class PanelText : public juce::Component {
  public:
    explicit PanelText(const juce::String& text);

    void paint(juce::Graphics& g) override;

    juce::String text;
};

// A lamp from the skin ("led-red" or "led-green" with "-on" or "-off"), or drawn as a vector
// lamp of `diameter` in `colour` without the bitmap.
class Led : public juce::Component {
  public:
    Led(const juce::String& name, juce::Colour colour, float diameter);

    void setOn(bool newOn);
    void paint(juce::Graphics& g) override;

    juce::String name;
    juce::Colour colour;
    float diameter;
    bool on = false;
};

// The clickable notice of a newer version; hidden while `version` is empty.
class UpdateNotice : public juce::Component {
  public:
    UpdateNotice();

    void setVersion(const juce::String& v);
    void paint(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    std::function<void()> onClick;
    juce::String version;
};

// The vector painters of the panel's parts. The look-and-feel draws them where a skin bitmap
// is missing, and the skin's bitmaps are drawn from them, so both agree in geometry.
namespace draw {
// A round lamp inside `r`, glowing when on.
void led(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, bool on);
// A knob of 64 units across centred on `centre`, its pointer at `angle` (radians clockwise
// from twelve o'clock). No shadow.
void knob(juce::Graphics& g, juce::Point<float> centre, float angle);
// The soft shadow that a knob casts, reaching about 45 units from its centre.
void knobShadow(juce::Graphics& g, juce::Point<float> centre);
// A button's face filling `face`; a raised face casts a shadow about 8 units below it, a
// pressed one sinks by one unit.
void buttonFace(juce::Graphics& g, juce::Rectangle<float> face, bool down, bool highlighted);
// Strokes `p` with round joints and ends.
void strokeRound(juce::Graphics& g, const juce::Path& p, float thickness);
// `p` moved by (dx, dy).
juce::Path shifted(juce::Path p, float dx, float dy);
} // namespace draw

} // namespace zarn::ui
