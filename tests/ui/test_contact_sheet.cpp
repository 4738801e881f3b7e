// Draws every widget of the kit three times, with the vector fallback (empty skin), with the
// synthetic skin and with the embedded skin, side by side into one PNG for a person to look at. The
// file goes next to the test binary unless ZARN_CONTACT_SHEET_OUT names another path.

#include "support.h"
#include "ui/displays.h"
#include "ui/look_and_feel.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zarn::ui {
namespace {

constexpr float sheetScale = 2.0f;
constexpr int columnWidth = 600;
constexpr int leftColumn = 20;
// 20 + 3 * 600 = 1820 logical units, which is 3640 pixels at the sheet's scale.
constexpr int sheetWidth = leftColumn + 3 * columnWidth;

// One row of widgets under a caption; each widget keeps its own size and sits left to right.
struct Row {
    juce::String caption;
    // Not owned: the Sheet that made the widgets keeps them alive.
    std::vector<juce::Component*> widgets;
    int height = 0;
};

// Owns the widgets and lays them out in captioned rows. Widgets are made and sized first, then
// grouped with row(), and draw() paints the same objects once for each skin, so a difference
// between columns comes from the skin and not from the widgets' settings.
class Sheet {
  public:
    // The returned reference stays valid for the sheet's whole life: when `owned` grows, it moves
    // the pointers and not the widgets.
    template <typename Widget, typename... Args> Widget& make(Args&&... args) {
        auto w = std::make_unique<Widget>(std::forward<Args>(args)...);
        w->setLookAndFeel(&lnf);
        auto& ref = *w;
        owned.push_back(std::move(w));
        return ref;
    }

    // JUCE expects that no component still uses a look and feel when that is destroyed, so the
    // widgets let go of it first. As the first member, lnf is also destroyed after them.
    ~Sheet() {
        for (auto& c : owned) c->setLookAndFeel(nullptr);
    }

    // The row's height is taken here from its tallest widget, so sizes must be set before this
    // call. Widths aren't checked: a row should stay within its 600 unit column, counting the 8
    // units after each widget.
    void row(const juce::String& caption, std::vector<juce::Component*> widgets) {
        int h = 0;
        for (auto* w : widgets) h = std::max(h, w->getHeight());
        rows.push_back({caption, std::move(widgets), h});
    }

    // A fixed-size box for a free drawing call, such as one digit or the resizer.
    juce::Component& drawing(int w, int h, std::function<void(juce::Graphics&)> paint) {
        struct Drawing : juce::Component {
            std::function<void(juce::Graphics&)> body;
            void paint(juce::Graphics& g) override { body(g); }
        };
        // The box is made without a body, so the body has to be in place before anything paints
        // it. Whatever the drawing call captures by reference must live until draw() has run.
        auto& d = make<Drawing>();
        d.body = std::move(paint);
        d.setSize(w, h);
        return d;
    }

    juce::Image draw() {
        int height = 40;
        // These are the same steps by which y advances below: 22 for the caption, the widgets,
        // then a gap of 14. A row of 96 unit knobs takes 132. The two places must change together,
        // or the last rows are cut off.
        for (const auto& r : rows) height += 22 + r.height + 14;
        return test::renderWith(sheetWidth, height, sheetScale, [&](juce::Graphics& g) {
            g.fillAll(juce::Colour(0xFFA01822u)); // the panel's colour without its background
            g.setColour(juce::Colour(0x40000000u));
            // The dividers stand 10 units left of the second and third columns, at x = 610 and
            // 1210.
            g.fillRect(leftColumn + columnWidth - 10, 0, 2, height);
            g.fillRect(leftColumn + 2 * columnWidth - 10, 0, 2, height);
            g.setColour(colours::labelText);
            g.setFont(font(FontRole::sans, 16.0f));
            g.drawText("VECTOR FALLBACK (NO SKIN)", leftColumn, 10, columnWidth, 20,
                       juce::Justification::centredLeft);
            g.drawText("SYNTHETIC SKIN (@2X BITMAPS)", leftColumn + columnWidth, 10, columnWidth,
                       20, juce::Justification::centredLeft);
            g.drawText("EMBEDDED SKIN", leftColumn + 2 * columnWidth, 10, columnWidth, 20,
                       juce::Justification::centredLeft);
            // skin() is called here, before the loop puts any override in force, so that the third
            // entry is the program's own skin.
            const Skin* skins[] = {&test::emptySkin(), &test::syntheticSkin(), &skin()};
            for (int column = 0; column < 3; ++column) {
                // Lasts for one column and ends before the next override begins.
                const ScopedSkinOverride use(*skins[column]);
                const int x0 = leftColumn + column * columnWidth;
                int y = 40;
                for (const auto& r : rows) {
                    g.setColour(colours::labelText);
                    g.setFont(font(FontRole::mono, 13.0f));
                    g.drawText(r.caption, x0, y, columnWidth - 20, 18,
                               juce::Justification::centredLeft);
                    y += 22;
                    int x = x0;
                    for (auto* w : r.widgets) {
                        // Undoes the origin and clip after each widget. Without it the offsets
                        // would add up, and the next widget would be clipped to this one's area.
                        juce::Graphics::ScopedSaveState saved(g);
                        g.setOrigin(x, y);
                        // The widget is painted directly and not by a parent, so its drawing is
                        // held to its bounds here.
                        g.reduceClipRegion(w->getLocalBounds());
                        w->paintEntireComponent(g, true);
                        x += w->getWidth() + 8;
                    }
                    y += r.height + 14;
                }
            }
        });
    }

  private:
    LookAndFeel lnf;
    std::vector<std::unique_ptr<juce::Component>> owned;
    std::vector<Row> rows;
};

// Builds a row for each kind of widget and state, draws the sheet, writes it as a PNG and reads it
// back. The automatic checks are few: the file decodes at the expected width, and the first two
// columns differ clearly. The rest is for the eye.
TEST(ContactSheet, EveryWidgetFallbackAndSkinned) {
    Sheet sheet;

    std::vector<juce::Component*> knobs;
    for (const double position : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        auto& k = sheet.make<Knob>(false);
        k.setRange(0.0, 1.0);
        k.setValue(position, juce::dontSendNotification);
        k.setSize(96, 96);
        knobs.push_back(&k);
    }
    sheet.row("Knob at 0, 0.25, 0.5, 0.75, 1", knobs);

    std::vector<juce::Component*> morphs;
    for (const double played : {-1.0, 0.0, 0.6, 1.7}) {
        auto& k = sheet.make<Knob>(true);
        k.setRange(0.0, 1.0);
        k.setValue(0.4, juce::dontSendNotification);
        k.setSize(96, 96);
        // -1 marks the knob that doesn't get the property at all, which is a different case from a
        // played value of 0. The 1.7 lies beyond the knob's range of 0 to 1 on purpose.
        if (played >= 0.0) k.getProperties().set("played", played);
        morphs.push_back(&k);
    }
    auto& disabledMorph = sheet.make<Knob>(true);
    disabledMorph.setRange(0.0, 1.0);
    disabledMorph.setValue(0.4, juce::dontSendNotification);
    disabledMorph.getProperties().set("played", 0.6);
    // Has the same value and played position as the enabled 0.6 knob, so the two can be compared
    // directly.
    disabledMorph.setEnabled(false);
    disabledMorph.setSize(96, 96);
    morphs.push_back(&disabledMorph);
    sheet.row("Morph knob: played absent, 0, 0.6, 1.7; disabled", morphs);

    for (const bool down : {false, true}) {
        std::vector<juce::Component*> buttons;
        for (const char* icon : {"menu", "left", "right"}) {
            auto& b = sheet.make<PanelButton>("", icon, 6);
            b.setSize(52, 46);
            buttons.push_back(&b);
        }
        for (const char* icon : {"up", "down"}) {
            auto& b = sheet.make<PanelButton>("", icon, 6);
            b.setSize(36, 34);
            buttons.push_back(&b);
        }
        auto& text = sheet.make<PanelButton>("CLOSE", "", 4);
        text.setSize(80, 32);
        buttons.push_back(&text);
        auto& hardware = sheet.make<PanelButton>("", "", 6);
        hardware.setSize(46, 36);
        buttons.push_back(&hardware);
        // The state is forced, as there is no mouse to press the buttons. The cast is unchecked,
        // so this vector may hold nothing but buttons.
        for (auto* b : buttons)
            static_cast<juce::Button*>(b)->setState(down ? juce::Button::buttonDown
                                                         : juce::Button::buttonNormal);
        sheet.row(down ? "PanelButton pressed"
                       : "PanelButton: menu, left, right, up, down, "
                         "text, plain",
                  buttons);
    }

    auto& over = sheet.make<PanelButton>("", "right", 6);
    over.setSize(52, 46);
    over.setState(juce::Button::buttonOver);
    auto& disabled = sheet.make<PanelButton>("OFF", "", 4);
    disabled.setSize(80, 32);
    disabled.setEnabled(false);
    sheet.row("PanelButton highlighted; disabled text button", {&over, &disabled});

    auto& toggleOn = sheet.make<juce::ToggleButton>("Check for updates");
    toggleOn.setToggleState(true, juce::dontSendNotification);
    toggleOn.setSize(180, 24);
    auto& toggleOff = sheet.make<juce::ToggleButton>("Check for updates");
    toggleOff.setSize(180, 24);
    sheet.row("Toggle button on, off", {&toggleOn, &toggleOff});

    auto& lit = sheet.make<LabelBox>();
    lit.set("Formant shift", true);
    lit.setSize(92, 30);
    auto& dim = sheet.make<LabelBox>();
    dim.set("Unused", false);
    dim.setSize(92, 30);
    // Too long for one line at this width, which makes the box break its text.
    auto& twoLines = sheet.make<LabelBox>();
    twoLines.set("Carrier brightness and air", true);
    twoLines.setSize(92, 30);
    // Never given a text, so it shows how a new box looks.
    auto& empty = sheet.make<LabelBox>();
    empty.setSize(92, 22);
    auto& velm = sheet.make<PanelText>("VELM");
    velm.setSize(40, 14);
    auto& voices = sheet.make<PanelText>("VOICES");
    voices.setSize(60, 12);
    sheet.row("LabelBox lit, dim, two lines, empty; PanelText",
              {&lit, &dim, &twoLines, &empty, &velm, &voices});

    std::vector<juce::Component*> leds;
    for (const bool on : {false, true}) {
        auto& red = sheet.make<Led>("led-red", juce::Colour(0xFFFF3020u), 11.0f);
        red.setOn(on);
        // The LEDs are sized like their synthetic bitmaps, 40 x 40 for red and 24 x 24 for green,
        // halo included.
        red.setSize(40, 40);
        leds.push_back(&red);
    }
    for (const bool on : {false, true}) {
        auto& green = sheet.make<Led>("led-green", juce::Colour(0xFF3CF06Au), 8.0f);
        green.setOn(on);
        green.setSize(24, 24);
        leds.push_back(&green);
    }
    sheet.row("Led red off, on; green off, on", leds);

    auto& notice = sheet.make<UpdateNotice>();
    notice.setSize(294, 60);
    notice.setVersion("1.2.0");
    sheet.row("UpdateNotice", {&notice});

    auto& preset = sheet.make<PresetDisplay>();
    preset.setSize(504, 66);
    // Both lines are long on purpose, to show how the display fits text into its width.
    preset.setLines("Robot Choir Deluxe With A Very Long Name That Squeezes",
                    "Drag or turn the wheel to step through the presets");
    sheet.row("PresetDisplay", {&preset});

    std::vector<juce::Component*> counts;
    // Covers a negative number and one, two and three digits, for a display drawn with room for
    // few.
    for (const int v : {-1, 7, 42, 150}) {
        auto& d = sheet.make<LedDisplay>();
        d.setSize(82, 62);
        d.setValue(v);
        counts.push_back(&d);
    }
    sheet.row("LedDisplay -1, 7, 42, 150", counts);

    std::vector<juce::Component*> digits;
    // Runs one step past the digits at either end, so -1 and 10 show what is drawn for a value
    // that is no digit. The value is captured by copy, because painting happens after the loop.
    // The twelve boxes take 12 * 38 = 456 units.
    for (int digit = -1; digit <= 10; ++digit)
        digits.push_back(&sheet.drawing(30, 50, [digit](juce::Graphics& g) {
            g.fillAll(juce::Colour(0xFF120404u));
            draw::sevenSegment(g, {5, 5, 20, 40}, digit);
        }));
    sheet.row("draw::sevenSegment -1, 0..9, 10", digits);

    std::vector<juce::Component*> lamps;
    for (const bool on : {false, true})
        lamps.push_back(&sheet.drawing(30, 30, [on](juce::Graphics& g) {
            draw::led(g, {10, 10, 10, 10}, colours::morphArc, on);
        }));
    // Captured by reference in the boxes below, so it has to stay alive until sheet.draw() has
    // painted them.
    LookAndFeel gripLnf;
    for (const bool hot : {false, true})
        lamps.push_back(&sheet.drawing(30, 30, [&gripLnf, hot](juce::Graphics& g) {
            g.fillAll(juce::Colour(0xFF1A1418u).withAlpha(0.3f));
            gripLnf.drawCornerResizer(g, 30, 30, hot, false);
        }));
    sheet.row("draw::led off, on; corner resizer, hovered", lamps);

    const juce::Image image = sheet.draw();

    const char* const chosen = std::getenv("ZARN_CONTACT_SHEET_OUT");
    const juce::File out(chosen != nullptr ? juce::String(chosen)
                                           : juce::String(ZARN_CONTACT_SHEET));
    // JUCE's FileOutputStream appends to a file that exists. Without this the new PNG would follow
    // the old one's bytes, and reading back would find the old picture.
    out.deleteFile();
    {
        // The scope closes the stream, so that the file is complete before it is loaded again.
        juce::FileOutputStream stream(out);
        ASSERT_TRUE(stream.openedOk());
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));
    }
    const juce::Image back = juce::ImageFileFormat::loadFrom(out);
    ASSERT_TRUE(back.isValid());
    EXPECT_EQ(back.getWidth(), juce::roundToInt(sheetWidth * sheetScale));

    // The two columns differ: the skinned one really drew bitmaps.
    const auto column = [&](int c) {
        const int top = juce::roundToInt(40 * sheetScale); // below the column titles
        // Takes 500 of the column's 600 units, which leaves out the divider. Columns are 1200
        // whole pixels apart, so captions land on the same pixels of both cuts and don't count as
        // differences: column 0 starts at pixel 40, column 1 at 1240.
        return image.getClippedImage({juce::roundToInt((leftColumn + c * columnWidth) * sheetScale),
                                      top, juce::roundToInt(500 * sheetScale),
                                      image.getHeight() - top});
    };
    const juce::Image fallback = column(0);
    const juce::Image skinned = column(1);
    // Samples every fourth pixel both ways, one in sixteen. More than 1000 differing samples stand
    // for roughly 16000 pixels, far more than a few stray edge pixels would give. The embedded
    // skin's column isn't compared.
    int differing = 0;
    for (int y = 0; y < fallback.getHeight(); y += 4)
        for (int x = 0; x < fallback.getWidth(); x += 4)
            if (fallback.getPixelAt(x, y) != skinned.getPixelAt(x, y)) ++differing;
    EXPECT_GT(differing, 1000);
    std::printf("contact sheet: %s\n", out.getFullPathName().toRawUTF8());
}

// The whole panel as the editor lays it out, drawn with the embedded skin at @2x and @3x, for a
// person to judge the artwork in place. The files go next to the contact sheet.
class PanelPreview : public juce::Component {
  public:
    // Places the widgets at fixed logical positions on a 900 x 672 panel. The order of the calls
    // matters where bounds overlap, since a later child is painted over an earlier one: `previous`
    // ends at x = 650 and `next` starts at 644.
    PanelPreview() {
        setLookAndFeel(&lnf);
        setSize(900, 672);
        preset.setLines("Robot Choir", "Factory 04 - drag or click for the menu");
        place(preset, {42, 22, 504, 66});
        place(menu, {546, 32, 52, 46});
        place(previous, {598, 32, 52, 46});
        place(next, {644, 32, 52, 46});
        voices.setValue(8);
        place(voices, {710, 24, 82, 62});
        place(voicesLabel, {797, 31, 60, 12});
        place(voicesUp, {792, 41, 36, 34});
        place(voicesDown, {820, 41, 36, 34});
        const char* captions[] = {"Formant", "Carrier", "Bands", "Release",
                                  "Noise",   "Unused",  "Drive", "Morph"};
        // Knobs stand 101 units apart, from x = 48 to 48 + 7 * 101 = 755. Each label is 92 wide
        // and starts 2 units further right, which centres it on its 96 unit knob; it reaches 6
        // units into the knob's top.
        for (int j = 0; j < 8; ++j) {
            knobs[j] = std::make_unique<Knob>(j == 7);
            knobs[j]->setRange(0.0, 1.0);
            // Values rise from 0.12 to 0.96, so the eight knobs show different frames.
            knobs[j]->setValue(0.12 * (j + 1), juce::dontSendNotification);
            // Differs from this knob's own value of 0.96, so that both positions can be seen at
            // once.
            if (j == 7) knobs[j]->getProperties().set("played", 0.6);
            place(*knobs[j], {48 + 101 * j, 410, 96, 96});
            // The label at index 5 stays dim, to show an unused knob among the lit ones.
            labels[j].set(captions[j], j != 5);
            place(labels[j], {50 + 101 * j, 386, 92, 30});
        }
        for (auto* k : {&input, &output}) {
            k->setRange(0.0, 1.0);
            k->setValue(0.5, juce::dontSendNotification);
        }
        // Input and output line up with the first and last knobs of the row above.
        place(input, {48, 538, 96, 96});
        place(output, {755, 538, 96, 96});
        const std::pair<LabelBox*, const char*> boxes[] = {
            {&inputLabel, "Input"}, {&clipLabel, "Clip"}, {&hardwareLabel, "Hardware"},
            {&aboutLabel, "About"}, {&diagLabel, "Diag"}, {&outputLabel, "Output"}};
        for (const auto& [box, text] : boxes) box->set(text, true);
        place(inputLabel, {50, 522, 92, 22});
        place(clipLabel, {151, 522, 92, 22});
        clip.setOn(true);
        place(clip, {177, 566, 40, 40});
        place(hardwareLabel, {555, 116, 92, 22});
        place(hardware, {553, 146, 46, 36});
        hardwareOn.setOn(true);
        place(hardwareOn, {595, 143, 24, 24});
        place(velm, {615, 148, 40, 14});
        place(hardwareOff, {595, 161, 24, 24});
        place(off, {615, 166, 40, 14});
        place(aboutLabel, {656, 116, 92, 22});
        place(about, {679, 146, 46, 36});
        place(diagLabel, {757, 116, 92, 22});
        place(diag, {780, 146, 46, 36});
        place(outputLabel, {757, 522, 92, 22});
        notice.setVersion("1.2.0");
        place(notice, {50, 116, 294, 60});
    }

    // The panel itself must let go of lnf too: lnf is a member, and the Component base is
    // destroyed after the members.
    ~PanelPreview() override {
        for (auto* c : getChildren()) c->setLookAndFeel(nullptr);
        setLookAndFeel(nullptr);
    }

    void paint(juce::Graphics& g) override {
        const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const Skin::Pair& bg = skin().background;
        // Scale 3 takes the x3 bitmap, or an enlarged x2 if there is no x3. Scale 2 takes x2
        // alone, and if that is missing the panel is filled with a plain colour.
        const juce::Image& image = pixelScale > 2.0f && bg.x3.isValid() ? bg.x3 : bg.x2;
        if (!image.isValid()) {
            g.fillAll(juce::Colour(0xFFA01822u));
            return;
        }
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        // Fills the whole panel whatever the bitmap's proportions, so the artwork lines up with
        // the widgets only if it has the panel's shape.
        g.drawImage(image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

  private:
    // Adding a child doesn't pass ownership in JUCE: the widgets stay members of the panel. The
    // order of calls sets which child lies on top.
    void place(juce::Component& c, juce::Rectangle<int> bounds) {
        addAndMakeVisible(c);
        c.setBounds(bounds);
    }

    // Declared before the widgets, so it is destroyed after them.
    LookAndFeel lnf;
    PresetDisplay preset;
    PanelButton menu{"", "menu", 6}, previous{"", "left", 6}, next{"", "right", 6};
    PanelButton voicesUp{"", "up", 6}, voicesDown{"", "down", 6};
    LedDisplay voices;
    PanelText voicesLabel{"VOICES"}, velm{"VELM"}, off{"OFF"};
    // Held by pointer because the constructor argument depends on the index; the entries are null
    // until the constructor's loop fills them.
    std::unique_ptr<Knob> knobs[8];
    LabelBox labels[8];
    Knob input{false}, output{false};
    LabelBox inputLabel, clipLabel, hardwareLabel, aboutLabel, diagLabel, outputLabel;
    Led clip{"led-red", juce::Colour(0xFFFF3020u), 11.0f};
    Led hardwareOn{"led-green", juce::Colour(0xFF3CF06Au), 8.0f};
    Led hardwareOff{"led-green", juce::Colour(0xFF3CF06Au), 8.0f};
    PanelButton hardware{"", "", 6}, about{"", "", 6}, diag{"", "", 6};
    UpdateNotice notice;
};

// Paints one panel at both scales, giving images of 1800 x 1344 and 2700 x 2016 pixels, so the two
// files differ by density alone.
TEST(ContactSheet, TheSkinnedPanelAtBothDensities) {
    PanelPreview panel;
    // Uses the built-in path, so the previews stay there even when ZARN_CONTACT_SHEET_OUT sends
    // the contact sheet elsewhere.
    const juce::File sheet(juce::String(ZARN_CONTACT_SHEET));
    for (const int scale : {2, 3}) {
        const juce::Image image = test::render(panel, static_cast<float>(scale));
        // The knob's centre shows the knob, not the panel.
        const juce::Colour centre = test::pixelAt(image, static_cast<float>(scale), 96.0f, 458.0f);
        // The point (96, 458) is the middle of the first knob: 48 + 48 across, 410 + 48 down. The
        // plain fill colour has a brightness of about 0.63, so a panel drawn without its
        // background and knob bitmaps can't pass by showing that fill here.
        EXPECT_LT(centre.getBrightness(), 0.3f);
        const juce::File out = sheet.getSiblingFile("ui-panel@" + juce::String(scale) + "x.png");
        // Removes an earlier preview, as the stream would otherwise append to it.
        out.deleteFile();
        juce::FileOutputStream stream(out);
        ASSERT_TRUE(stream.openedOk());
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));
        std::printf("panel preview: %s\n", out.getFullPathName().toRawUTF8());
    }
}

} // namespace
} // namespace zarn::ui
