/*
 * Builds the plug-in's editor window: a panel of fixed size that is scaled to the window, with
 * knobs, buttons, two displays and three overlays. User actions go to the processor through
 * parameter attachments, changeVoices and selectAndShow. In the other direction a timer polls the
 * processor's values and refreshes the displays, LEDs, overlays and hover text, so changes made by
 * the host show up as well. Showing a preset and selecting one are separate: showPreset updates
 * the panel alone, while selectAndShow also changes the program and tells the host. The update
 * check starts once the panel is showing and reports a version back to the notice box and the
 * About overlay.
 */
#include "ui/editor.h"

#include "patch/preset.h"
#include "plugin/processor.h"
#include "ui/theme.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>

#ifndef ZARN_MAKER_HOST
#error "ZARN_MAKER_HOST names the maker's web host; the build sets it"
#endif

namespace zarn {

namespace {

using ui::FontRole;
namespace colours = ui::colours;

constexpr const char* kProductKey = "zarn-vocoder";
constexpr const char* kVersion = JucePlugin_VersionString;
constexpr const char* kMakerHost = ZARN_MAKER_HOST;

// The panel's own coordinate space. The bounds set in Panel::resized and the overlays' panelArea
// values are in these units, whatever the window size.
constexpr int kPanelWidth = 900;
constexpr int kPanelHeight = 672;
// The limits passed to setResizeLimits are these scales times the panel size: 0.75 gives 675 x 504
// and 2 gives 1800 x 1344. Change them together.
constexpr float kMinScale = 0.75f;
constexpr float kMaxScale = 2.0f;
// The tick counts below depend on this interval: 15 ticks hold the clip LED for about 0.5 s, and
// 60 ticks delay the missing voice message by about 2 s.
constexpr int kTickMs = 33;
constexpr int kClipHoldTicks = 15;
constexpr int kNoVoiceShowTicks = 60;

namespace layout {
// The two face rectangles exclude the shadow margin, which Panel::resized adds. The caption and
// the notice are used as they are.
const juce::Rectangle<int> lcdFace{50, 30, 488, 50};
const juce::Rectangle<int> ledFace{718, 32, 66, 46};
const juce::Rectangle<int> voicesCaption{797, 31, 60, 12};
const juce::Rectangle<int> updateNotice{50, 116, 294, 60};
} // namespace layout

float clampScale(float s) {
    // std::clamp would pass a NaN through, since comparisons with NaN are false, and the window
    // size is computed from this result.
    if (std::isnan(s)) return 1.0f;
    return std::clamp(s, kMinScale, kMaxScale);
}

// One decimal, independent of the process locale; -0.0 reads as 0.0.
juce::String oneDecimal(double v) {
    double r = std::round(v * 10.0) / 10.0;
    // The comparison is also true for -0.0, so the assignment removes the sign: -0.04 rounds to
    // -0.0 and prints as 0.0.
    if (r == 0.0) r = 0.0;
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, r, std::chars_format::fixed, 1);
    return juce::String(buffer, static_cast<size_t>(result.ptr - buffer));
}

// The sign rules below test this rounded value, not the raw one, so that the sign agrees with the
// digits that oneDecimal prints.
double roundedToTenth(double v) {
    const double r = std::round(v * 10.0) / 10.0;
    return r == 0.0 ? 0.0 : r;
}

// The diagnostics sign rule: "+" from 0 up.
juce::String trimText(double db) {
    // -0.04 rounds to zero and gives "+0.0 dB"; -0.06 gives "-0.1 dB", whose minus comes from the
    // number itself.
    return (roundedToTenth(db) >= 0.0 ? "+" : "") + oneDecimal(db) + " dB";
}

// The hover sign rule: "+" only above 0.
juce::String gainText(double db) {
    // 0.04 rounds to zero and gives "0.0 dB" without a sign; 0.06 gives "+0.1 dB".
    return (roundedToTenth(db) > 0.0 ? "+" : "") + oneDecimal(db) + " dB";
}

juce::String rateText(double rate) {
    std::ostringstream out;
    // The classic locale keeps digit grouping and a decimal comma out of the text, so 44100 reads
    // the same on every system.
    out.imbue(std::locale::classic());
    out << rate; // six significant digits, no fixed decimals
    return out.str();
}

juce::String fromStd(const std::string& s) {
    // Passing the byte count takes the length from the string object, and decoding as UTF-8 keeps
    // accented names intact.
    return juce::String::fromUTF8(s.c_str(), static_cast<int>(s.size()));
}

// "01" .. "09", then the number itself.
juce::String numberPrefix(int n) {
    return n < 10 ? "0" + juce::String(n) : juce::String(n);
}

bool isTryName(const juce::String& name) {
    // The prefix has four characters, the number that presetMenu cuts off with substring(4).
    return name.startsWithIgnoreCase("Try:");
}

// Ties a control to the parameter with this id. For an unknown id the result is null, and the
// control stays usable but unconnected. The returned attachment must live as long as the
// connection is wanted.
template <typename Attachment, typename Control>
std::unique_ptr<Attachment> attach(juce::AudioProcessorValueTreeState& state, const char* id,
                                   Control& control) {
    auto* parameter = state.getParameter(id);
    if (parameter == nullptr) return nullptr;
    return std::make_unique<Attachment>(*parameter, control, state.undoManager);
}

// Text laid out as the overlays' paragraphs, drawn into the top of `area`, which it shortens.
void paragraph(juce::Graphics& g, juce::Rectangle<int>& area, const juce::String& text,
               const juce::Font& f) {
    juce::AttributedString s;
    s.setJustification(juce::Justification::topLeft);
    s.setWordWrap(juce::AttributedString::byWord);
    s.setLineSpacing(2.0f);
    s.append(text, f, colours::labelText);
    juce::TextLayout tl;
    tl.createLayout(s, static_cast<float>(area.getWidth()));
    // The height is rounded up so the last line is not cut, and limited to what is left of the
    // area. A text 30.4 high takes 31 and then 12 of spacing, so the next call starts 43 lower.
    const int h = static_cast<int>(std::ceil(tl.getHeight()));
    const auto box = area.removeFromTop(std::min(h, area.getHeight()));
    tl.draw(g, box.toFloat());
    area.removeFromTop(std::min(12, area.getHeight()));
}

int textWidth(const juce::Font& f, const juce::String& text) {
    // The true in getBoundingBox includes white space in the measure. AboutOverlay::layout relies
    // on that when it appends a space to the version line.
    juce::GlyphArrangement ga;
    ga.addLineOfText(f, text, 0.0f, 0.0f);
    return static_cast<int>(std::ceil(ga.getBoundingBox(0, -1, true).getWidth()));
}

juce::String versionLine() {
    return juce::String("Version ") + kVersion + ", by Quorvane,";
}

// The product page is formed from the constant product key alone, never from feed data.
juce::URL productPageUrl() {
    // This temporary object gets an empty version because it is used for its URL alone; no check
    // is started on it.
    return quorvane::UpdateCheck(kProductKey, {}).productPage();
}

} // namespace

//==============================================================================
// Diagnostics text.

juce::String levelText(float peak) {
    // The test comes before the logarithm, which has no finite result for zero and none at all for
    // negative values. NaN and infinity read as silent too.
    if (!std::isfinite(peak) || peak <= 0.0f) return "silent";
    // A peak of 1 gives 0.0 dBFS and 0.5 gives -6.0 dBFS. Anything quieter than -100 is shown as
    // -100.
    float d = 20.0f * std::log10(peak);
    if (d <= -100.0f) d = -100.0f;
    return oneDecimal(d) + " dBFS";
}

// Works from the collected values alone and touches neither the processor nor a component. The
// caller, updateDiagnostics, gathers the values.
juce::String diagnosticsText(const DiagnosticsValues& v) {
    juce::String t;
    t << "Host: " << v.host << "   Sample rate: " << rateText(v.sampleRate)
      << " Hz   Block: " << v.blockSize << "\n";
    t << "Audio blocks processed: " << juce::String(static_cast<juce::uint64>(v.blocks))
      << "   MIDI events: " << juce::String(static_cast<juce::uint64>(v.midiEvents)) << "\n";
    // Index 0 is the main input and 1 the sidechain, the same numbering voiceSource uses below.
    for (int b = 0; b < 2; ++b) {
        const auto i = static_cast<size_t>(b);
        t << (b == 0 ? "Main input" : "Sidechain") << " (bus " << b
          << "): " << (v.busEnabled[i] ? "enabled" : "DISABLED") << ", " << v.busChannels[i]
          << " ch, " << levelText(v.busPeak[i]) << "\n";
    }
    t << "Output: " << v.outputChannels << " ch\n";
    t << "Voice read from: "
      << (v.voiceSource == 1   ? "Sidechain"
          : v.voiceSource == 0 ? "Main input"
                               : "nothing (no input bus enabled)")
      << "\n";
    t << "Vocoder output: " << levelText(v.outputPeak)
      << "   Hardware: " << (v.hardwareActive ? "Velm" : "Off") << "   Latency: " << v.latency
      << " samples" << (v.rateSupported ? "" : "   SAMPLE RATE NOT SUPPORTED") << "\n";
    t << "Morph as played: " << v.morphPlayed;
    // A null preset skips the preset and trim lines; the rest of the report still appears.
    if (v.preset != nullptr) {
        const Preset& p = *v.preset;
        t << "   Preset: " << fromStd(p.id) << " (" << fromStd(p.status) << ")"
          << "\nLevel trims: input " << trimText(p.inputTrimDb) << ", output "
          << trimText(p.outputTrimDb) << (p.calibrated ? "" : " (not calibrated)");
    }
    if (v.presetErrors.isNotEmpty()) t << "\nPreset errors: " << v.presetErrors;
    return t;
}

//==============================================================================
// Overlays.

ui::Overlay::Overlay() {
    // The overlay does not hide itself. The owner does that in onClose, where it can also record
    // that the user dismissed it.
    closeButton.onClick = [this] {
        if (onClose) onClose();
    };
    addAndMakeVisible(closeButton);
}

// The inner area leaves 24 at the sides and 20 at the top and bottom, then another 40 at the
// bottom for the close button. The 580 x 310 About panel gets 532 x 230. Sizes stop at zero for a
// small panel.
juce::Rectangle<int> ui::Overlay::contentArea() const {
    auto r = panelArea;
    r = {r.getX() + 24, r.getY() + 20, std::max(0, r.getWidth() - 48),
         std::max(0, r.getHeight() - 40)};
    r.setHeight(std::max(0, r.getHeight() - 40));
    return r;
}

void ui::Overlay::paint(juce::Graphics& g) {
    // The overlay covers the whole main panel, so this fill dims everything behind the box.
    g.fillAll(juce::Colour(0x8c000000u));
    juce::Path path;
    path.addRoundedRectangle(panelArea.toFloat(), 6.0f);
    juce::DropShadow(juce::Colour(0x99000000u), 16, {-3, 6}).drawForPath(g, path);
    g.setColour(colours::overlayPanel);
    g.fillPath(path);
    g.setColour(juce::Colour(0x14ffffffu));
    const auto a = panelArea.toFloat();
    // The half pixel offset puts the 1 pixel line on pixel centres, just inside the edge of the
    // box.
    g.drawRoundedRectangle(a.getX() + 0.5f, a.getY() + 0.5f, std::max(0.0f, a.getWidth() - 1.0f),
                           std::max(0.0f, a.getHeight() - 1.0f), 6.0f, 1.0f);
}

void ui::Overlay::resized() {
    closeButton.setBounds(panelArea.getX() + panelArea.getWidth() / 2 - 40,
                          panelArea.getBottom() - 47, 80, 34);
    // Derived overlays place their own children here. showVersion calls resized() directly to run
    // this again after the link text has changed.
    layout();
}

void ui::Overlay::mouseDown(const juce::MouseEvent& e) {
    // Only presses outside the box close the overlay. The overlay lies over the controls, so the
    // press does not reach the one below.
    if (!panelArea.contains(e.getPosition()) && onClose) onClose();
}

LinkButton::LinkButton(const juce::String& text, const juce::URL& url)
    : juce::HyperlinkButton(text, url) {
    setFont(ui::font(FontRole::mono, 14.0f), false, juce::Justification::centredLeft);
}

void LinkButton::paintButton(juce::Graphics& g, bool highlighted, bool) {
    auto colour = colours::morphArc;
    if (highlighted) colour = colour.brighter(0.35f);
    const auto f = ui::font(FontRole::mono, 14.0f);
    g.setFont(f);
    g.setColour(colour);
    g.drawText(getButtonText(), getLocalBounds(), juce::Justification::centredLeft, false);
    // The underline follows the width of the text, not that of the component. Its height is
    // computed from the vertical centre and the ascent because drawText centres the text in the
    // same bounds.
    const float w = f.getStringWidthFloat(getButtonText());
    const float y = static_cast<float>(getHeight()) / 2.0f + f.getAscent() / 2.0f + 0.5f;
    g.fillRect(0.0f, y, w, 1.0f);
}

AboutOverlay::AboutOverlay(const juce::URL& productPage)
    : siteLink(kMakerHost, juce::URL(juce::String("https://") + kMakerHost + "/")),
      downloadLink({}, productPage) {
    panelArea = {160, 181, 580, 310};
    addAndMakeVisible(siteLink);
    // The download link starts hidden and without text; showVersion fills and shows it when a
    // version is known.
    addChildComponent(downloadLink);
    updateToggle.setClickingTogglesState(true);
    updateToggle.onClick = [this] {
        // Clicking has already flipped the state when onClick runs, so this passes on the new
        // setting.
        if (onUpdateToggle) onUpdateToggle(updateToggle.getToggleState());
    };
    addAndMakeVisible(updateToggle);
}

void AboutOverlay::layout() {
    const auto f = ui::font(FontRole::mono, 14.0f);
    // The link continues the version line drawn by paint, so its x is the text margin of 24 plus
    // the width of that line and one space. Its y of 54 is the top inset of 20 plus the title row
    // of 34. Font and rows must stay the same in both methods.
    const int wv = textWidth(f, versionLine() + " ");
    siteLink.setBounds(panelArea.getX() + wv + 24, panelArea.getY() + 54,
                       textWidth(f, siteLink.getButtonText()) + 2, 22);
    updateToggle.setBounds(panelArea.getX() + 20, panelArea.getBottom() - 42, 190, 24);
    const int wd = textWidth(f, downloadLink.getButtonText());
    // Right aligned: in a panel 580 wide the link ends at 532 + 24 = 556, the right edge of the
    // content area. The width is measured from the text, so a new version needs a new layout.
    downloadLink.setBounds(panelArea.getX() + std::max(0, panelArea.getWidth() - 48) + 24 -
                               (wd + 2),
                           panelArea.getBottom() - 41, wd + 2, 22);
}

void AboutOverlay::paint(juce::Graphics& g) {
    Overlay::paint(g);
    // Each row is cut from the top of this area, so the order of the calls below is the order on
    // screen.
    auto area = contentArea();
    g.setColour(colours::labelText);
    g.setFont(ui::font(FontRole::sans, 26.0f));
    g.drawText("Zarn Vocoder", area.removeFromTop(std::min(34, area.getHeight())),
               juce::Justification::centredLeft, true);
    g.setColour(colours::labelDim);
    g.setFont(ui::font(FontRole::mono, 14.0f));
    g.drawText(versionLine(), area.removeFromTop(std::min(22, area.getHeight())),
               juce::Justification::centredLeft, true);
    area.removeFromTop(std::min(14, area.getHeight()));
    const auto f = ui::font(FontRole::mono, 13.5f);
    for (const char* text : {
             "Zarn Vocoder is made by Quorvane, and both names are Quorvane's trademarks. "
             "This instrument is an independent work.",
             "The factory presets were designed for this instrument; each preset names its "
             "author.",
             "This software comes as it is, without warranty; the licence delivered with it "
             "gives the terms of use.",
             "Built with JUCE. Fonts: Noto Sans and Noto Sans Mono, SIL Open Font License 1.1.",
         })
        paragraph(g, area, text, f);
}

DiagOverlay::DiagOverlay(ZarnVocoderProcessor& processor) {
    panelArea = {60, 126, 780, 420};
    diagText.setFont(ui::font(FontRole::mono, 13.0f));
    diagText.setColour(juce::Label::textColourId, juce::Colour(0xff9fe08au));
    diagText.setJustificationType(juce::Justification::topLeft);
    diagText.setBorderSize({0, 0, 0, 0});
    volumeLabel.setText("Velm volume", juce::dontSendNotification);
    volumeLabel.setFont(ui::font(FontRole::sans, 12.0f));
    volumeLabel.setJustificationType(juce::Justification::centredRight);
    noteLabel.setFont(ui::font(FontRole::mono, 12.0f));
    noteLabel.setColour(juce::Label::textColourId, colours::labelDim);
    noteLabel.setText("Velm hardware models the Velm's converters and changes the latency. "
                      "Some hosts apply a new latency only after playback stops.",
                      juce::dontSendNotification);
    volumeSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    // The text box is read-only, so the value changes through the slider itself.
    volumeSlider.setTextBoxStyle(juce::Slider::TextBoxRight, true, 40, 20);
    volumeSlider.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colour(0xff100c0eu));
    volumeSlider.setColour(juce::Slider::textBoxTextColourId, colours::labelText);
    volumeSlider.setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    auto& state = processor.apvts;
    // The main panel attaches its own button to the same "hardware" parameter, so the two controls
    // follow each other through it.
    hardwareAttachment = attach<juce::ButtonParameterAttachment>(state, "hardware", hardwareToggle);
    adcNoiseAttachment = attach<juce::ButtonParameterAttachment>(state, "adcNoise", adcNoiseToggle);
    dryDroopAttachment = attach<juce::ButtonParameterAttachment>(state, "dryDroop", dryDroopToggle);
    volumeAttachment = attach<juce::SliderParameterAttachment>(state, "masterVolume", volumeSlider);
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &diagText, &hardwareToggle, &adcNoiseToggle, &dryDroopToggle, &volumeSlider,
             &volumeLabel, &noteLabel})
        addAndMakeVisible(c);
}

void DiagOverlay::layout() {
    // The 780 x 420 box leaves 340 of height: 30 for the title, 86 at the bottom for the hardware
    // settings and 224 between them for the text.
    auto area = contentArea();
    area.removeFromTop(std::min(30, area.getHeight()));
    auto bottom = area.removeFromBottom(std::min(86, area.getHeight()));
    diagText.setBounds(area);
    // Stored because paint draws this heading as plain text and needs the place computed here.
    hardwareHeading = bottom.removeFromTop(std::min(22, bottom.getHeight()));
    auto row = bottom.removeFromTop(std::min(30, bottom.getHeight()));
    // Cuts the next control's width from the left, never more than the row still has. The five
    // widths add up to 710 of the 732 available.
    const auto take = [&row](int w) { return row.removeFromLeft(std::min(w, row.getWidth())); };
    hardwareToggle.setBounds(take(150));
    adcNoiseToggle.setBounds(take(110));
    dryDroopToggle.setBounds(take(110));
    volumeLabel.setBounds(take(100));
    volumeSlider.setBounds(take(240).reduced(6, 2));
    noteLabel.setBounds(bottom);
}

void DiagOverlay::paint(juce::Graphics& g) {
    Overlay::paint(g);
    const auto area = contentArea();
    g.setColour(colours::labelText);
    g.setFont(ui::font(FontRole::sans, 16.0f));
    g.drawText("Diagnostics", area.withHeight(std::min(24, area.getHeight())),
               juce::Justification::centredLeft, true);
    g.setFont(ui::font(FontRole::sans, 13.0f));
    g.drawText("Hardware", hardwareHeading, juce::Justification::centredLeft, true);
}

NoVoiceOverlay::NoVoiceOverlay() {
    panelArea = {150, 216, 600, 240};
}

void NoVoiceOverlay::paint(juce::Graphics& g) {
    Overlay::paint(g);
    auto area = contentArea();
    g.setColour(colours::labelText);
    g.setFont(ui::font(FontRole::sans, 22.0f));
    g.drawText("No voice input", area.removeFromTop(std::min(32, area.getHeight())),
               juce::Justification::centredLeft, true);
    area.removeFromTop(std::min(8, area.getHeight()));
    const auto f = ui::font(FontRole::mono, 14.0f);
    for (const char* text : {
             "Zarn Vocoder is an instrument. Put it on an instrument (MIDI) track, not on your "
             "vocal track, and send your dry vocal to its sidechain input.",
             "The manual shows how to do this in your host (section 4, Other hosts).",
             "This message closes by itself as soon as your voice comes in.",
         })
        paragraph(g, area, text, f);
}

//==============================================================================
// The editor.

ZarnVocoderEditor::ZarnVocoderEditor(ZarnVocoderProcessor& p)
    : juce::AudioProcessorEditor(p), processor(p) {
    using juce::Colour;
    // These colours are set on the editor's own look and feel, which child components inherit
    // unless they set a colour themselves.
    const struct {
        int id;
        Colour colour;
    } lookColours[] = {
        {juce::PopupMenu::backgroundColourId, Colour(0xff1d181bu)},
        {juce::PopupMenu::textColourId, colours::labelText},
        {juce::PopupMenu::headerTextColourId, colours::labelDim},
        {juce::PopupMenu::highlightedBackgroundColourId, Colour(0xffa01c26u)},
        {juce::PopupMenu::highlightedTextColourId, Colour(0xffffffffu)},
        {juce::TextButton::textColourOffId, colours::labelText},
        {juce::TextButton::textColourOnId, colours::labelText},
        {juce::ToggleButton::textColourId, colours::labelText},
        {juce::Label::textColourId, colours::labelText},
        {juce::Slider::trackColourId, Colour(0xffa01c26u)},
        {juce::Slider::backgroundColourId, Colour(0xff3a3236u)},
        {juce::Slider::thumbColourId, colours::labelText},
        {juce::Slider::textBoxTextColourId, colours::labelText},
        {juce::Slider::textBoxOutlineColourId, Colour(0x00000000u)},
        {juce::Slider::textBoxBackgroundColourId, Colour(0xff100c0eu)},
        {juce::Slider::textBoxHighlightColourId, Colour(0xffa01c26u)},
        {juce::TextEditor::backgroundColourId, Colour(0xff100c0eu)},
        {juce::TextEditor::textColourId, colours::labelText},
        {juce::TextEditor::outlineColourId, Colour(0x00000000u)},
        {juce::TextEditor::focusedOutlineColourId, Colour(0xffa01c26u)},
        {juce::ResizableWindow::backgroundColourId, Colour(0xff1a1418u)},
    };
    for (const auto& c : lookColours) lookAndFeel.setColour(c.id, c.colour);

    // Read before any call that sets the size, because resized() writes the current scale back to
    // editorScale.
    const float scale = clampScale(processor.editorScale.load());
    setLookAndFeel(&lookAndFeel);
    panel = std::make_unique<Panel>(processor);
    addAndMakeVisible(*panel);
    setResizable(true, true);
    setResizeLimits(675, 504, 1800, 1344);
    // The fixed ratio lets resized() derive one scale from the width alone.
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio(static_cast<double>(kPanelWidth) / kPanelHeight);
    // A stored scale of 1.5 opens the window at 1350 x 1008.
    setSize(juce::roundToInt(kPanelWidth * scale), juce::roundToInt(kPanelHeight * scale));
}

ZarnVocoderEditor::~ZarnVocoderEditor() {
    // The panel goes first, while the look and feel it uses still exists. The editor then lets go
    // of the look and feel, which must not be destroyed while a component still refers to it.
    panel.reset();
    setLookAndFeel(nullptr);
}

void ZarnVocoderEditor::paint(juce::Graphics&) {}

void ZarnVocoderEditor::resized() {
    const float s = static_cast<float>(getWidth()) / static_cast<float>(kPanelWidth);
    // The size calls in the constructor can get here, so the panel is tested before it is used.
    if (panel != nullptr) {
        // The panel keeps its own size and the transform does the scaling: a width of 1350 gives
        // 1350 / 900 = 1.5. The child layout therefore does not change with the window.
        panel->setBounds(0, 0, kPanelWidth, kPanelHeight);
        panel->setTransform(juce::AffineTransform::scale(s));
    }
    // Kept in the processor, which outlives this window, so that the next editor opens at the same
    // scale.
    processor.editorScale.exchange(clampScale(s));
}

juce::PopupMenu ZarnVocoderEditor::presetMenu(const juce::StringArray& names, int current) {
    juce::PopupMenu result, tryMenu;
    for (int k = 0; k < names.size(); ++k) {
        // Item ids are the preset index plus 1, because the menu returns 0 when it is dismissed.
        // showMenu subtracts the 1 again.
        const int j = k + 1;
        const auto& name = names[k];
        const bool ticked = j == current + 1;
        // Moving an entry to the submenu changes neither its id nor its number: "Try: Echo" at
        // index 4 appears there as "05  Echo", and the main list goes from 04 to 06.
        if (isTryName(name))
            tryMenu.addItem(j, numberPrefix(j) + "  " + name.substring(4).trim(), true, ticked);
        else
            result.addItem(j, numberPrefix(j) + "  " + name, true, ticked);
    }
    if (tryMenu.getNumItems() > 0) {
        result.addSeparator();
        // Marks the submenu entry itself when the current preset is inside it. The bounds are
        // tested first because current may lie outside the list.
        const bool tryCurrent = current >= 0 && current < names.size() && isTryName(names[current]);
        result.addSubMenu("Try", tryMenu, true, juce::Image(), tryCurrent);
    }
    return result;
}

//==============================================================================
// The panel.

ZarnVocoderEditor::Panel::Panel(ZarnVocoderProcessor& p)
    : processor(p), knobs{std::make_unique<ui::Knob>(false), std::make_unique<ui::Knob>(false),
                          std::make_unique<ui::Knob>(false), std::make_unique<ui::Knob>(false),
                          std::make_unique<ui::Knob>(false), std::make_unique<ui::Knob>(false),
                          std::make_unique<ui::Knob>(false), std::make_unique<ui::Knob>(true)},
      inputAttachment(attach<juce::SliderParameterAttachment>(p.apvts, "input", inputKnob)),
      outputAttachment(attach<juce::SliderParameterAttachment>(p.apvts, "output", outputKnob)),
      hardwareAttachment(
          attach<juce::ButtonParameterAttachment>(p.apvts, "hardware", hardwareButton)),
      aboutOverlay(productPageUrl()), diagOverlay(p) {
    updateNoticeBox.setVisible(false);
    // An opaque component has to paint its whole area. paint() does so with the stretched
    // background image or a plain fill.
    setOpaque(true);

    presetDisplay.onClick = [this] { showMenu(); };
    presetDisplay.onStep = [this](int step) { stepPreset(step); };
    addAndMakeVisible(presetDisplay);
    const auto count = [this] { return static_cast<int>(processor.presets.size()); };
    menuButton.onClick = [this] { showMenu(); };
    previousButton.onClick = [this, count] {
        const int n = count();
        // C++ keeps the sign in a remainder, hence the added n: with 10 presets and the first one
        // current, -1 % 10 is -1, and (10 - 1) % 10 gives index 9. These buttons wrap around,
        // while stepPreset stops at the ends.
        selectAndShow((n + (processor.currentProgram.load() - 1) % n) % n);
    };
    nextButton.onClick = [this, count] {
        const int n = count();
        // With 10 presets, index 9 leads to 10 % 10 = 0, the first one.
        selectAndShow((n + (processor.currentProgram.load() + 1) % n) % n);
    };
    // Holding the button down repeats after 400 ms, then every 150 ms. The voice buttons below
    // repeat faster.
    previousButton.setRepeatSpeed(400, 150);
    nextButton.setRepeatSpeed(400, 150);
    voicesUpButton.onClick = [this] { changeVoices(1, false); };
    voicesDownButton.onClick = [this] { changeVoices(-1, false); };
    voicesUpButton.setRepeatSpeed(400, 80);
    voicesDownButton.setRepeatSpeed(400, 80);
    voicesDisplay.onStep = [this](int step) { changeVoices(step, false); };
    // While this flag is set, changeVoices leaves its host gesture open, so the host sees a drag
    // as one change instead of one per step.
    voicesDisplay.onDragStart = [this] { voicesDragging = true; };
    voicesDisplay.onDragEnd = [this] {
        voicesDragging = false;
        // The gesture is ended only if a step has opened it; a click without movement must not
        // send an unmatched end.
        const bool wasOpen = voicesGestureOpen;
        voicesGestureOpen = false;
        if (wasOpen)
            if (auto* voices = processor.apvts.getParameter("voices")) voices->endChangeGesture();
    };
    voicesDisplay.onReset = [this] { changeVoices(0, true); };

    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &menuButton, &previousButton, &nextButton, &voicesUpButton, &voicesDownButton,
             &voicesDisplay, &voicesLabel})
        addAndMakeVisible(c);
    for (size_t j = 0; j < knobs.size(); ++j) {
        addAndMakeVisible(*knobs[j]);
        addAndMakeVisible(knobLabels[j]);
        // The knobs beyond the list of ids get "morph". This relies on the panel having one knob
        // more than knobIds, with the morph knob last.
        knobAttachments[j] = attach<juce::SliderParameterAttachment>(
            processor.apvts,
            j < ZarnVocoderProcessor::knobIds.size() ? ZarnVocoderProcessor::knobIds[j] : "morph",
            *knobs[j]);
    }
    inputKnob.setDoubleClickReturnValue(true, 0.0);
    outputKnob.setDoubleClickReturnValue(true, 0.0);

    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &inputKnob, &outputKnob, &inputLabel, &clipLabel, &clipLed, &hardwareLabel,
             &hardwareButton, &hardwareOnLed, &hardwareOffLed, &velmText, &offText, &aboutLabel,
             &aboutButton, &diagLabel, &diagButton, &outputLabel})
        addAndMakeVisible(c);

    inputLabel.set("Input", true);
    clipLabel.set("Clip", true);
    hardwareLabel.set("Hardware", true);
    aboutLabel.set("About", true);
    diagLabel.set("Diag", true);
    outputLabel.set("Output", true);
    hardwareButton.setClickingTogglesState(true);

    aboutButton.onClick = [this] { showAbout(); };
    diagButton.onClick = [this] {
        // Made visible first, because updateDiagnostics returns at once while the overlay is
        // hidden.
        diagOverlay.setVisible(true);
        aboutOverlay.setVisible(false);
        updateDiagnostics();
    };
    // Only the constant product page is ever opened.
    updateNoticeBox.onClick = [] { productPageUrl().launchInDefaultBrowser(); };
    addChildComponent(updateNoticeBox);

    aboutOverlay.onUpdateToggle = [this](bool on) { toggleUpdates(on); };
    aboutOverlay.onClose = [this] { aboutOverlay.setVisible(false); };
    diagOverlay.onClose = [this] { diagOverlay.setVisible(false); };
    noVoiceOverlay.onClose = [this] {
        noVoiceOverlay.setVisible(false);
        // Without this flag the next tick would show the message again, since the voice is still
        // missing. timerCallback clears it when the condition ends.
        noVoiceDismissed = true;
    };
    // The overlays are added last so that they lie in front of the other children.
    addChildComponent(aboutOverlay);
    addChildComponent(diagOverlay);
    addChildComponent(noVoiceOverlay);

    // This runs resized(), so it has to follow the creation of the children. The preset and one
    // manual tick then fill the panel before the timer starts.
    setSize(kPanelWidth, kPanelHeight);
    showPreset(processor.currentProgram.load());
    timerCallback();
    startTimer(kTickMs);
}

ZarnVocoderEditor::Panel::~Panel() {
    // Stopped first, so that no tick can run while the members are being destroyed or start a new
    // update check.
    stopTimer();
    updateCheck.reset();
}

void ZarnVocoderEditor::Panel::resized() {
    // Adds the margin that faceOf takes off again: the LCD face at 50, 30 with 488 x 50 becomes a
    // component at 42, 22 with 504 x 66.
    const auto expanded = [](juce::Rectangle<int> r) { return r.expanded(8); };
    presetDisplay.setBounds(expanded(layout::lcdFace));
    menuButton.setBounds(546, 32, 52, 46);
    // The bounds of this button and the next one overlap by 6 pixels, from 644 to 650. The button
    // added later lies in front there. The two voice buttons overlap by 8 in the same way.
    previousButton.setBounds(598, 32, 52, 46);
    nextButton.setBounds(644, 32, 52, 46);
    voicesDisplay.setBounds(expanded(layout::ledFace));
    voicesLabel.setBounds(layout::voicesCaption);
    voicesUpButton.setBounds(792, 41, 36, 34);
    voicesDownButton.setBounds(820, 41, 36, 34);
    for (int j = 0; j < 8; ++j) {
        // The columns are 101 apart, so the last knob starts at 48 + 707 = 755. The input and
        // output knobs below use the x of the first and last column.
        knobLabels[static_cast<size_t>(j)].setBounds(50 + 101 * j, 386, 92, 30);
        knobs[static_cast<size_t>(j)]->setBounds(48 + 101 * j, 410, 96, 96);
    }
    updateNoticeBox.setBounds(layout::updateNotice);
    hardwareLabel.setBounds(555, 116, 92, 22);
    hardwareButton.setBounds(553, 146, 46, 36);
    hardwareOnLed.setBounds(595, 143, 24, 24);
    velmText.setBounds(615, 148, 40, 14);
    hardwareOffLed.setBounds(595, 161, 24, 24);
    offText.setBounds(615, 166, 40, 14);
    aboutLabel.setBounds(656, 116, 92, 22);
    aboutButton.setBounds(679, 146, 46, 36);
    diagLabel.setBounds(757, 116, 92, 22);
    diagButton.setBounds(780, 146, 46, 36);
    inputLabel.setBounds(50, 522, 92, 22);
    inputKnob.setBounds(48, 538, 96, 96);
    clipLabel.setBounds(151, 522, 92, 22);
    clipLed.setBounds(177, 566, 40, 40);
    outputLabel.setBounds(757, 522, 92, 22);
    outputKnob.setBounds(755, 538, 96, 96);
    // Overlays span the whole panel, which their dimming and the click outside the box depend on.
    for (auto* overlay :
         std::initializer_list<juce::Component*>{&aboutOverlay, &diagOverlay, &noVoiceOverlay})
        overlay->setBounds(getLocalBounds());
}

void ZarnVocoderEditor::Panel::paint(juce::Graphics& g) {
    const auto& skin = ui::skin();
    // Physical pixels per panel unit, which includes the editor's scale. Above 2 the larger image
    // is used if it was loaded, otherwise the x2 one.
    const float factor = g.getInternalContext().getPhysicalPixelScaleFactor();
    juce::Image image;
    if (factor > 2.0f && skin.background.x3.isValid())
        image = skin.background.x3;
    else if (skin.background.x2.isValid())
        image = skin.background.x2;
    if (!image.isValid()) {
        g.fillAll(juce::Colour(0xffa01822u));
        return;
    }
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.setOpacity(1.0f);
    g.drawImage(image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

// Also rejects a null entry in the list, so callers may dereference the preset after a true
// result.
bool ZarnVocoderEditor::Panel::validProgram(int index) const {
    return index >= 0 && index < static_cast<int>(processor.presets.size()) &&
           processor.presets[static_cast<size_t>(index)] != nullptr;
}

void ZarnVocoderEditor::Panel::showPreset(int index) {
    // shownPreset stays unchanged for an invalid index, so the timer tries again on each tick
    // until the program is valid.
    if (!validProgram(index)) return;
    shownPreset = index;
    const Preset& preset = *processor.presets[static_cast<size_t>(index)];
    presetLine = numberPrefix(index + 1) + "  " + fromStd(preset.name);
    creditLine = "by " + fromStd(preset.credit);
    for (size_t j = 0; j < knobs.size(); ++j) {
        // The first knobs belong to preset.knobs and the one after them to preset.morph. The test
        // also keeps the index inside preset.knobs.
        const bool isMorph = j == preset.knobs.size();
        const Preset::Knob& k = isMorph ? preset.morph : preset.knobs[j];
        // A knob without targets has no effect in this preset, so it is disabled and dimmed. Its
        // label stays empty, except that the morph knob keeps its name.
        const bool lit = k.targetCount > 0;
        const juce::String label = fromStd(k.label);
        knobLabels[j].set(isMorph ? (lit ? "Morph\n" + label : juce::String("Morph"))
                                  : (lit ? label : juce::String()),
                          lit);
        knobs[j]->setEnabled(lit);
        knobs[j]->setAlpha(lit ? 1.0f : 0.4f);
        // Double-clicking returns to the value stored in this preset, so it has to be set again
        // with each preset.
        knobs[j]->setDoubleClickReturnValue(true, static_cast<double>(k.value));
    }
    presetDisplay.setLines(presetLine, creditLine);
}

void ZarnVocoderEditor::Panel::selectAndShow(int index) {
    if (!validProgram(index)) return;
    // The processor changes first, then the host is told, then the panel follows. showPreset
    // records the index, so the next tick finds nothing left to do.
    processor.setCurrentProgram(index);
    processor.updateHostDisplay(juce::AudioProcessor::ChangeDetails().withProgramChanged(true));
    showPreset(index);
}

void ZarnVocoderEditor::Panel::stepPreset(int step) {
    const int current = processor.currentProgram.load();
    const int last = static_cast<int>(processor.presets.size()) - 1;
    // An empty list makes last -1, and the max keeps the upper bound from falling below the lower
    // one. Stepping back from index 0 gives 0 again, which selects nothing.
    const int target = std::clamp(current + step, 0, std::max(0, last));
    if (target != current) selectAndShow(target);
}

void ZarnVocoderEditor::Panel::showMenu() {
    juce::StringArray names;
    for (const auto& preset : processor.presets)
        names.add(preset != nullptr ? fromStd(preset->name) : juce::String());
    auto menu = presetMenu(names, processor.currentProgram.load());
    // The menu opens in a window of its own, so the editor's colours have to be passed on
    // explicitly.
    menu.setLookAndFeel(&getLookAndFeel());
    // The menu returns at once and its callback may run after the editor has closed. The safe
    // pointer is null by then.
    juce::Component::SafePointer<Panel> safe(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&presetDisplay),
                       [safe](int result) {
                           if (safe == nullptr || result <= 0) return;
                           safe->selectAndShow(result - 1);
                       });
}

void ZarnVocoderEditor::Panel::changeVoices(int step, bool toDefault) {
    auto* voices = processor.apvts.getParameter("voices");
    if (voices == nullptr) return;
    const auto& range = voices->getNormalisableRange();
    // The parameter stores 0 to 1, so the step is added in real voice numbers and converted back
    // afterwards.
    const float current = voices->convertFrom0to1(voices->getValue());
    // With toDefault set, the step is ignored.
    const float wanted = toDefault ? voices->convertFrom0to1(voices->getDefaultValue())
                                   : current + static_cast<float>(step);
    const float target = range.snapToLegalValue(std::clamp(wanted, range.start, range.end));
    // Leaves before a gesture is opened: a step up at the end of the range clamps back to the
    // current value and sends nothing.
    if (juce::approximatelyEqual(target, current)) return;
    // In a drag of three steps, the first one begins the gesture, all three set the value, and
    // onDragEnd ends it. Outside a drag each call begins and ends its own.
    if (!voicesGestureOpen) voices->beginChangeGesture();
    voices->setValueNotifyingHost(voices->convertTo0to1(target));
    if (voicesDragging)
        voicesGestureOpen = true;
    else
        voices->endChangeGesture();
}

void ZarnVocoderEditor::Panel::updateDiagnostics() {
    if (!diagOverlay.isVisible()) return;
    auto& p = processor;
    DiagnosticsValues v;
    v.host = juce::PluginHostType().getHostDescription();
    v.sampleRate = p.preparedSampleRate.load();
    v.blockSize = p.preparedBlockSize.load();
    v.blocks = p.blocksProcessed.load();
    v.midiEvents = p.midiEvents.load();
    for (size_t b = 0; b < 2; ++b) {
        v.busEnabled[b] = p.busEnabled[b].load();
        v.busChannels[b] = p.busChannels[b].load();
        // Reading a peak also resets it, so each report covers the time since the last one.
        // busPeakSeen keeps the value after the reset.
        v.busPeak[b] = busPeakSeen[b] = p.busPeak[b].exchange(0.0f);
    }
    v.outputChannels = p.outputChannels.load();
    v.voiceSource = p.voiceSource.load();
    v.outputPeak = p.outputPeak.exchange(0.0f);
    v.hardwareActive = p.hardwareActive.load();
    v.latency = p.pendingLatency.load();
    v.rateSupported = p.rateSupported.load();
    v.morphPlayed = p.morphPlayed.load();
    const int program = p.currentProgram.load();
    // A borrowed pointer: the preset stays with the processor, and v does not outlive this call.
    if (validProgram(program)) v.preset = p.presets[static_cast<size_t>(program)].get();
    v.presetErrors = p.presetErrors;
    const auto text = diagnosticsText(v);
    // Setting the text only when it differs saves needless repaints, as this runs many times a
    // second.
    if (text != diagOverlay.diagText.getText())
        diagOverlay.diagText.setText(text, juce::dontSendNotification);
}

const juce::Component* ZarnVocoderEditor::Panel::hoveredControl() const {
    // The knobs and the voice display also count while being dragged, so their text stays when the
    // pointer leaves them during a drag. The buttons below count only while the pointer is over
    // them.
    for (const auto& knob : knobs)
        if (knob->isMouseOverOrDragging()) return knob.get();
    for (const juce::Component* c :
         std::initializer_list<const juce::Component*>{&inputKnob, &outputKnob, &voicesDisplay})
        if (c->isMouseOverOrDragging()) return c;
    for (const juce::Component* c : std::initializer_list<const juce::Component*>{
             &hardwareButton, &voicesUpButton, &voicesDownButton, &previousButton, &nextButton,
             &menuButton, &aboutButton, &diagButton, &updateNoticeBox})
        if (c->isMouseOver()) return c;
    return nullptr;
}

juce::String ZarnVocoderEditor::Panel::hoverText(const juce::Component* hovered) const {
    const int program = processor.currentProgram.load();
    const Preset* preset =
        validProgram(program) ? processor.presets[static_cast<size_t>(program)].get() : nullptr;
    // Stops before the last knob, which is the morph knob and has no entry in preset->knobs.
    for (size_t j = 0; j + 1 < knobs.size(); ++j) {
        if (hovered != knobs[j].get()) continue;
        if (preset == nullptr) return {};
        const Preset::Knob& k = preset->knobs[j];
        // Must come before targets[0] is read below, because an unused knob has no target.
        if (k.targetCount == 0) return "Not used in this preset";
        // The rounded position is turned into a value within the range of the first target;
        // further targets do not affect the text.
        const int position = juce::roundToInt(knobs[j]->getValue());
        return fromStd(k.label) + ": " +
               juce::String(knobValue(position, k.targets[0].min, k.targets[0].max));
    }
    if (hovered == knobs.back().get()) {
        if (preset == nullptr) return {};
        juce::String t = "Morph";
        if (preset->morph.targetCount > 0) t << " " << fromStd(preset->morph.label);
        t << ": " << juce::roundToInt(knobs.back()->getValue());
        if (preset->morphMidi == 1) t << " (aftertouch)";
        if (preset->morphMidi == 2) t << " (CC " << preset->morphCc << ")";
        return t;
    }
    if (hovered == &inputKnob) return "Input: " + gainText(inputKnob.getValue());
    if (hovered == &outputKnob) return "Output: " + gainText(outputKnob.getValue());
    if (hovered == &hardwareButton)
        return juce::String("Hardware: ") + (hardwareButton.getToggleState() ? "Velm" : "Off");
    if (hovered == &voicesUpButton || hovered == &voicesDownButton || hovered == &voicesDisplay) {
        const auto* raw = processor.apvts.getRawParameterValue("voices");
        const int v = raw != nullptr ? juce::roundToInt(raw->load()) : 0;
        juce::String t = "Voices: " + juce::String(v);
        // Per-voice synthesis plays at most 16 of the 32 (shared synthesis all of them).
        if (preset != nullptr) {
            // The count set by the user stays as it is, and the text adds what this preset can
            // play: 32 with a limit of 16 reads "Voices: 32 (this preset plays 16)".
            const int limit = maxVoices(preset->patch.archSynthesis);
            if (v > limit) t << " (this preset plays " << limit << ")";
        }
        return t;
    }
    if (hovered == &previousButton) return "Previous preset";
    if (hovered == &nextButton) return "Next preset";
    if (hovered == &menuButton) return "Preset list";
    if (hovered == &aboutButton) return "About Zarn Vocoder";
    if (hovered == &diagButton) return "Diagnostics and hardware settings";
    if (hovered == &updateNoticeBox)
        return "Download version " + updateNoticeBox.version + " from " + kMakerHost;
    // With nothing hovered, the second display line shows the preset's credit.
    return creditLine;
}

void ZarnVocoderEditor::Panel::timerCallback() {
    auto& p = processor;
    const int program = p.currentProgram.load();
    // Catches program changes that did not come from this panel, such as one made by the host.
    if (program != shownPreset) showPreset(program);

    // Waits until the panel is on screen. startUpdateCheck sets the pointer, so later ticks do not
    // start it again.
    if (updateCheck == nullptr && isShowing()) startUpdateCheck();

    presetDisplay.setLines(presetLine, hoverText(hoveredControl()));

    if (const auto* raw = p.apvts.getRawParameterValue("voices"))
        voicesDisplay.setValue(juce::roundToInt(raw->load()));

    bool lit = clipHold > 0;
    // The exchange reads and clears the flag in one operation, so a clip reported between two
    // ticks is kept for the next one. A new clip restarts the hold.
    if (p.inputClipped.exchange(false)) {
        clipHold = kClipHoldTicks;
        lit = true;
    }
    clipLed.setOn(lit);
    // A single clip lights the LED for 15 ticks: the hold goes from 15 to 14 on the first tick and
    // reaches 0 at the end of the fifteenth, about 495 ms in all.
    clipHold = std::max(0, clipHold - 1);

    const bool on = hardwareButton.getToggleState();
    hardwareOnLed.setOn(on);
    hardwareOffLed.setOn(!on);

    const int m = p.morphPlayed.load();
    // Repaints the morph knob only when the played value changes. It is passed as a fraction, so
    // 64 becomes 64 / 127 = 0.504.
    if (m != lastMorphPlayed) {
        lastMorphPlayed = m;
        knobs.back()->getProperties().set("played", static_cast<double>(m) / 127.0);
        knobs.back()->repaint();
    }

    // The counter advances only while the overlay is visible, and the text is refreshed on every
    // second tick, about every 66 ms.
    if (diagOverlay.isVisible() && ++diagTick % 2 == 0) updateDiagnostics();

    bool show = false;
    // Counts only while audio has been processed and no input supplies the voice. The count goes
    // on while another overlay is open, so the message can appear as soon as that one closes.
    if (p.blocksProcessed.load() > 0 && p.voiceSource.load() < 0) {
        ++noVoiceTicks;
        show = noVoiceTicks >= kNoVoiceShowTicks && !noVoiceDismissed &&
               !aboutOverlay.isVisible() && !diagOverlay.isVisible();
    } else {
        // As soon as a source is found the wait starts afresh, and an earlier dismissal no longer
        // applies.
        noVoiceTicks = 0;
        noVoiceDismissed = false;
    }
    if (show != noVoiceOverlay.isVisible()) noVoiceOverlay.setVisible(show);
}

//==============================================================================
// Update check.

void ZarnVocoderEditor::Panel::showVersion(const juce::String& version) {
    updateNoticeBox.setVersion(version);
    const auto text = "Download version " + version;
    if (aboutOverlay.downloadLink.getButtonText() != text)
        aboutOverlay.downloadLink.setButtonText(text);
    // An empty version hides the link, which is how startUpdateCheck clears the previous result.
    aboutOverlay.downloadLink.setVisible(version.isNotEmpty());
    // Comes after the new button text, because the layout measures it to set the link's width and
    // position.
    aboutOverlay.resized();
}

void ZarnVocoderEditor::Panel::startUpdateCheck() {
    showVersion({});
    // Replaces any earlier check. The object is created even if it is not started below, which
    // keeps the timer from calling this again.
    updateCheck = std::make_unique<quorvane::UpdateCheck>(kProductKey, kVersion);
    // Without a plug-in wrapper, as when the processor is created directly, no request is made.
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Undefined) return;
    // The answer may arrive after the editor has closed, so the callback tests the panel before
    // using it.
    juce::Component::SafePointer<Panel> safe(this);
    updateCheck->start([safe](const juce::String& version) {
        if (safe != nullptr) safe->showVersion(version);
    });
}

void ZarnVocoderEditor::Panel::showAbout() {
    bool enabled = true;
    {
        // The lock is held just for reading the stored state and released before the overlay is
        // touched.
        const juce::ScopedLock lock(quorvane::stateLock());
        enabled = quorvane::load().enabled;
    }
    // Set without a notification, so that showing the stored setting does not run toggleUpdates
    // and save it again.
    aboutOverlay.updateToggle.setToggleState(enabled, juce::dontSendNotification);
    aboutOverlay.setVisible(true);
    diagOverlay.setVisible(false);
}

void ZarnVocoderEditor::Panel::toggleUpdates(bool on) {
    {
        // One lock covers loading, changing and saving, so another user of this lock cannot write
        // in between and have its change overwritten.
        const juce::ScopedLock lock(quorvane::stateLock());
        auto state = quorvane::load();
        state.enabled = on;
        if (on) state.nextCheck = 0;
        quorvane::save(state);
    }
    // Runs after the lock is released. It clears the version shown and makes a new check object
    // with the saved setting in place.
    startUpdateCheck();
}

} // namespace zarn
