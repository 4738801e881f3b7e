#pragma once

// The plug-in's editor: a resizable window that draws one fixed 900 x 672 panel through a
// scale transform. The panel holds the instrument's face, its three overlays and the update
// check; it polls the processor on a 33 ms timer and never calls into the audio path.

#include "ui/displays.h"
#include "ui/look_and_feel.h"
#include "ui/widgets.h"
#include "update/update_check.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace zarn {

class ZarnVocoderProcessor;
struct Preset;

namespace ui {

// The base of the overlays: dims the whole panel, draws a floating panel with a shadow and a
// CLOSE button, and closes on a press outside the drawn panel.
class Overlay : public juce::Component {
  public:
    Overlay();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    virtual void layout() {}

    // panelArea without its margins and the CLOSE button's row.
    juce::Rectangle<int> contentArea() const;

    std::function<void()> onClose;
    juce::Rectangle<int> panelArea;
    PanelButton closeButton{"CLOSE", {}, 4};
};

} // namespace ui

// A hyperlink in the panel's monospaced font, underlined by hand.
class LinkButton : public juce::HyperlinkButton {
  public:
    LinkButton(const juce::String& text, const juce::URL& url);

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
};

class AboutOverlay : public ui::Overlay {
  public:
    explicit AboutOverlay(const juce::URL& productPage);

    void layout() override;
    void paint(juce::Graphics& g) override;

    std::function<void(bool)> onUpdateToggle;
    LinkButton siteLink;
    LinkButton downloadLink;
    juce::ToggleButton updateToggle{"Check for updates"};
};

class DiagOverlay : public ui::Overlay {
  public:
    explicit DiagOverlay(ZarnVocoderProcessor& processor);

    void layout() override;
    void paint(juce::Graphics& g) override;

    juce::Label diagText;
    juce::Label volumeLabel;
    juce::Label noteLabel;
    juce::ToggleButton hardwareToggle{"Velm hardware"};
    juce::ToggleButton adcNoiseToggle{"ADC noise"};
    juce::ToggleButton dryDroopToggle{"DAC droop"};
    juce::Slider volumeSlider;
    std::unique_ptr<juce::ButtonParameterAttachment> hardwareAttachment, adcNoiseAttachment,
        dryDroopAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> volumeAttachment;
    juce::Rectangle<int> hardwareHeading;
};

class NoVoiceOverlay : public ui::Overlay {
  public:
    NoVoiceOverlay();

    void paint(juce::Graphics& g) override;
};

// The processor values that the diagnostics text shows, read once per refresh.
struct DiagnosticsValues {
    juce::String host;
    double sampleRate = 0.0;
    int blockSize = 0;
    std::uint64_t blocks = 0;
    std::uint64_t midiEvents = 0;
    std::array<bool, 2> busEnabled{};
    std::array<int, 2> busChannels{};
    std::array<float, 2> busPeak{};
    int outputChannels = 0;
    int voiceSource = -1;
    float outputPeak = 0.0f;
    bool hardwareActive = false;
    int latency = 0;
    bool rateSupported = false;
    int morphPlayed = 0;
    const Preset* preset = nullptr; // null when the current program is not valid
    juce::String presetErrors;
};

juce::String diagnosticsText(const DiagnosticsValues& v);

// A peak as a level: "silent" for nothing (or a non-finite value), else dBFS with one
// decimal, floored at -100.
juce::String levelText(float peak);

class ZarnVocoderEditor : public juce::AudioProcessorEditor {
  public:
    class Panel;

    explicit ZarnVocoderEditor(ZarnVocoderProcessor& processor);
    ~ZarnVocoderEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // The preset list: names starting with "Try:" go to a "Try" submenu.
    static juce::PopupMenu presetMenu(const juce::StringArray& names, int current);

    Panel& getPanel() { return *panel; }

  private:
    ZarnVocoderProcessor& processor;
    ui::LookAndFeel lookAndFeel;
    std::unique_ptr<Panel> panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZarnVocoderEditor)
};

class ZarnVocoderEditor::Panel : public juce::Component, public juce::Timer {
  public:
    explicit Panel(ZarnVocoderProcessor& processor);
    ~Panel() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    void showPreset(int index);
    void showMenu();
    void updateDiagnostics();
    void startUpdateCheck();

    // The second line of the preset display while `hovered` is under the pointer (null:
    // nothing is), and the control that is hovered now.
    juce::String hoverText(const juce::Component* hovered) const;
    const juce::Component* hoveredControl() const;

    ZarnVocoderProcessor& processor;
    int shownPreset = -1;
    int clipHold = 0;
    int lastMorphPlayed = -1;
    int diagTick = 0;
    juce::String presetLine;
    juce::String creditLine;
    float busPeakSeen[2] = {0.0f, 0.0f};
    ui::PresetDisplay presetDisplay;
    ui::PanelButton menuButton{{}, "menu", 6};
    ui::PanelButton previousButton{{}, "left", 6};
    ui::PanelButton nextButton{{}, "right", 6};
    ui::PanelButton voicesUpButton{{}, "up", 6};
    ui::PanelButton voicesDownButton{{}, "down", 6};
    ui::LedDisplay voicesDisplay;
    bool voicesDragging = false;
    bool voicesGestureOpen = false;
    ui::PanelText voicesLabel{"VOICES"};
    std::array<std::unique_ptr<ui::Knob>, 8> knobs;
    std::array<ui::LabelBox, 8> knobLabels;
    std::array<std::unique_ptr<juce::SliderParameterAttachment>, 8> knobAttachments;
    ui::Knob inputKnob{false};
    ui::Knob outputKnob{false};
    ui::LabelBox inputLabel, clipLabel, hardwareLabel, aboutLabel, diagLabel;
    ui::LabelBox outputLabel;
    ui::Led clipLed{"led-red", juce::Colour(0xffff3020u), 11.0f};
    ui::PanelButton hardwareButton{{}, {}, 6};
    ui::PanelButton aboutButton{{}, {}, 6};
    ui::PanelButton diagButton{{}, {}, 6};
    ui::Led hardwareOnLed{"led-green", juce::Colour(0xff3cf06au), 8.0f};
    ui::Led hardwareOffLed{"led-green", juce::Colour(0xff3cf06au), 8.0f};
    ui::PanelText velmText{"VELM"};
    ui::PanelText offText{"OFF"};
    std::unique_ptr<juce::SliderParameterAttachment> inputAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> outputAttachment;
    std::unique_ptr<juce::ButtonParameterAttachment> hardwareAttachment;
    ui::UpdateNotice updateNoticeBox;
    AboutOverlay aboutOverlay;
    DiagOverlay diagOverlay;
    NoVoiceOverlay noVoiceOverlay;
    int noVoiceTicks = 0;
    bool noVoiceDismissed = false;
    std::unique_ptr<quorvane::UpdateCheck> updateCheck;

  private:
    bool validProgram(int index) const;
    void selectAndShow(int index);
    void stepPreset(int step);
    void changeVoices(int step, bool toDefault);
    void showVersion(const juce::String& version);
    void showAbout();
    void toggleUpdates(bool on);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Panel)
};

} // namespace zarn
