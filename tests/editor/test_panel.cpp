/*
 * Drives the panel through its own handlers, such as onClick, onStep and mouseDown, and reads the
 * result back from its components and the processor. Component work runs inside onMessageThread,
 * and a failed ASSERT there leaves only the lambda, not the whole test. With the timer stopped,
 * the LEDs and the preset display follow a change made on the processor only once a test calls
 * timerCallback(). Bounds are in the panel's unscaled 900 by 672 space, so they hold whatever size
 * the editor has.
 */
#include "editor_test.h"

#include "patch/preset.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zarn::test {
namespace {

using Panel = ZarnVocoderEditor::Panel;

TEST(Editor, OpensAtTheStoredScaleClampedAndKeepsTheAspectWhenResized) {
    // Expected sizes are 900 by 672 times the clamped scale: 0.5 is raised to 0.75 (675 by 504)
    // and 3.0 lowered to 2 (1800 by 1344). NaN compares false with both limits, so it needs its
    // own case and opens at 1.
    const struct {
        float stored;
        int width, height;
    } cases[] = {
        {0.5f, 675, 504},
        {1.0f, 900, 672},
        {3.0f, 1800, 1344},
        {std::numeric_limits<float>::quiet_NaN(), 900, 672},
    };
    for (const auto& c : cases) {
        Editor e(c.stored);
        onMessageThread([&] {
            EXPECT_EQ(e.editor->getWidth(), c.width) << c.stored;
            EXPECT_EQ(e.editor->getHeight(), c.height) << c.stored;
            // getBounds() leaves out the component's transform, so the panel reports 900 by 672 at
            // each scale.
            EXPECT_EQ(e.panel().getBounds(), juce::Rectangle<int>(0, 0, 900, 672));
        });
    }

    Editor e;
    onMessageThread([&] {
        auto* constrainer = e.editor->getConstrainer();
        ASSERT_NE(constrainer, nullptr);
        // A drag of the right edge to 1350 wide, as the corner resizer does it.
        constrainer->setBoundsForComponent(e.editor.get(), {0, 0, 1350, 672}, false, false, false,
                                           true);
        // The drag passes the old height of 672, so the constrainer has to derive the new one:
        // 1350 / 900 = 1.5, and 672 * 1.5 = 1008.
        EXPECT_EQ(e.editor->getWidth(), 1350);
        EXPECT_EQ(e.editor->getHeight(), 1008);
        // Resizing writes the scale back to the processor, which outlives the editor, so the next
        // editor can open at this size.
        EXPECT_FLOAT_EQ(e.processor->editorScale.load(), 1.5f);
        EXPECT_EQ(e.panel().getBounds(), juce::Rectangle<int>(0, 0, 900, 672));
        // Knob 7 stays at 48 + 101 * 7 = 755: children are not laid out again when the editor
        // grows.
        EXPECT_EQ(e.panel().knobs[7]->getBounds(), juce::Rectangle<int>(755, 410, 96, 96));
        // getBoundsInParent() does apply the transform, so this is where the scaling shows.
        const auto onScreen = e.panel().getBoundsInParent();
        EXPECT_EQ(onScreen, juce::Rectangle<int>(0, 0, 1350, 1008));
    });
}

// JUCE paints children in index order and gives the mouse to the topmost, so the three full-size
// overlays have to come last to cover the other controls. A child added to the panel needs an
// entry at the same place here.
TEST(Panel, HoldsItsChildrenInPaintOrderWithTheirBounds) {
    Editor e;
    onMessageThread([&] {
        Panel& p = e.panel();
        using R = juce::Rectangle<int>;
        struct Child {
            juce::Component* c;
            R bounds;
            // This is the component's own flag, which isVisible() returns whether or not a window
            // is on screen. The update notice and the overlays start hidden.
            bool visible = true;
        };
        std::vector<Child> expected = {
            {&p.presetDisplay, {42, 22, 504, 66}},  {&p.menuButton, {546, 32, 52, 46}},
            {&p.previousButton, {598, 32, 52, 46}}, {&p.nextButton, {644, 32, 52, 46}},
            {&p.voicesUpButton, {792, 41, 36, 34}}, {&p.voicesDownButton, {820, 41, 36, 34}},
            {&p.voicesDisplay, {710, 24, 82, 62}},  {&p.voicesLabel, {797, 31, 60, 12}},
        };
        for (int j = 0; j < 8; ++j) {
            // Knobs step by 101 pixels. Each label shares its knob's centre: for j = 0, 48 + 96 /
            // 2 and 50 + 92 / 2 are both 96.
            expected.push_back({p.knobs[size_t(j)].get(), {48 + 101 * j, 410, 96, 96}});
            expected.push_back({&p.knobLabels[size_t(j)], {50 + 101 * j, 386, 92, 30}});
        }
        const std::vector<Child> rest = {
            {&p.inputKnob, {48, 538, 96, 96}},
            {&p.outputKnob, {755, 538, 96, 96}},
            {&p.inputLabel, {50, 522, 92, 22}},
            {&p.clipLabel, {151, 522, 92, 22}},
            {&p.clipLed, {177, 566, 40, 40}},
            {&p.hardwareLabel, {555, 116, 92, 22}},
            {&p.hardwareButton, {553, 146, 46, 36}},
            {&p.hardwareOnLed, {595, 143, 24, 24}},
            {&p.hardwareOffLed, {595, 161, 24, 24}},
            {&p.velmText, {615, 148, 40, 14}},
            {&p.offText, {615, 166, 40, 14}},
            {&p.aboutLabel, {656, 116, 92, 22}},
            {&p.aboutButton, {679, 146, 46, 36}},
            {&p.diagLabel, {757, 116, 92, 22}},
            {&p.diagButton, {780, 146, 46, 36}},
            {&p.outputLabel, {757, 522, 92, 22}},
            {&p.updateNoticeBox, {50, 116, 294, 60}, false},
            {&p.aboutOverlay, {0, 0, 900, 672}, false},
            {&p.diagOverlay, {0, 0, 900, 672}, false},
            {&p.noVoiceOverlay, {0, 0, 900, 672}, false},
        };
        expected.insert(expected.end(), rest.begin(), rest.end());
        // Comparing the counts first catches an extra child, which the loop would miss, and stops
        // before a missing one shifts the later indices.
        ASSERT_EQ(p.getNumChildComponents(), int(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(p.getChildComponent(int(i)), expected[i].c) << "child " << i;
            EXPECT_EQ(expected[i].c->getBounds(), expected[i].bounds) << "child " << i;
            EXPECT_EQ(expected[i].c->isVisible(), expected[i].visible) << "child " << i;
        }
        EXPECT_EQ(p.inputLabel.text, "Input");
        EXPECT_EQ(p.hardwareLabel.text, "Hardware");
        EXPECT_EQ(p.diagLabel.text, "Diag");
        EXPECT_TRUE(p.hardwareButton.getClickingTogglesState());
    });
}

// Two rules for the ends of the bank meet here: the buttons wrap, so previous at 0 gives 20 and
// next at 20 gives 0, while steps from dragging the display stop at 0 and 20.
TEST(Panel, ShowsPresetsAndWrapsAndClampsTheSelection) {
    Editor e;
    onMessageThread([&] {
        Panel& p = e.panel();
        auto& proc = *e.processor;
        ASSERT_EQ(proc.presets.size(), 21u);
        EXPECT_EQ(p.presetDisplay.firstLine, "01  Deep Vocoder");
        EXPECT_EQ(p.presetDisplay.secondLine, "by Quorvane");

        const auto shown = [&] { return p.presetDisplay.firstLine; };
        p.previousButton.onClick();
        EXPECT_EQ(proc.currentProgram.load(), 20);
        EXPECT_EQ(shown(), "21  WierdAccent");
        p.presetDisplay.onStep(1); // dragging up at the last preset stops there
        EXPECT_EQ(proc.currentProgram.load(), 20);
        p.nextButton.onClick();
        EXPECT_EQ(shown(), "01  Deep Vocoder");
        p.presetDisplay.onStep(-1);
        EXPECT_EQ(proc.currentProgram.load(), 0);
        p.presetDisplay.onStep(2);
        EXPECT_EQ(shown(), "03  BasicVocoder");

        // Another road to the program (the host): the tick shows it.
        proc.setCurrentProgram(9);
        p.timerCallback();
        EXPECT_EQ(shown(), "10  Noise Choir");
        // Indices outside 0 to 20 are ignored, one past each end here, and the preset shown stays
        // 9.
        p.showPreset(21);
        p.showPreset(-1);
        EXPECT_EQ(p.shownPreset, 9);

        // The knob labels follow the preset; an unused knob is dim, off and translucent.
        auto& preset = *proc.presets[9];
        // These edits change the preset held by this test's processor, so labels and target counts
        // are known whatever the bank holds. The last knob takes its state from preset.morph, not
        // from preset.knobs.
        preset.knobs[1].targetCount = 0;
        preset.morph.targetCount = 0;
        preset.knobs[0].label = "Bright";
        preset.knobs[0].targetCount = 1;
        preset.knobs[0].value = 77;
        p.shownPreset = -1;
        p.showPreset(9);
        EXPECT_EQ(p.knobLabels[0].text, "Bright");
        EXPECT_TRUE(p.knobLabels[0].lit);
        EXPECT_TRUE(p.knobs[0]->isEnabled());
        // A double click returns the knob to the value stored in the preset, not to a fixed
        // default.
        EXPECT_DOUBLE_EQ(p.knobs[0]->getDoubleClickReturnValue(), 77.0);
        EXPECT_EQ(p.knobLabels[1].text, "");
        EXPECT_FALSE(p.knobLabels[1].lit);
        EXPECT_FALSE(p.knobs[1]->isEnabled());
        EXPECT_FLOAT_EQ(p.knobs[1]->getAlpha(), 0.4f);
        EXPECT_EQ(p.knobLabels[7].text, "Morph");
        preset.morph.targetCount = 1;
        preset.morph.label = "Vowel";
        // Preset 9 is already the one shown, yet its labels and knob states must be rebuilt, so
        // showPreset() cannot return early on an equal index.
        p.showPreset(9);
        EXPECT_EQ(p.knobLabels[7].text, "Morph\nVowel");
        EXPECT_FLOAT_EQ(p.knobs[7]->getAlpha(), 1.0f);
    });
}

// What the tests compare of a menu entry. It copies the text and flags, so a list of these
// outlives a temporary menu.
struct MenuItem {
    juce::String text;
    bool ticked;
    bool sub;
};

// Lists one level of a menu in order: a separator becomes "-", and a submenu is flagged but not
// entered. The iterator starts before the first entry, so next() has to succeed before getItem()
// is called.
std::vector<MenuItem> items(const juce::PopupMenu& menu) {
    std::vector<MenuItem> out;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto& item = it.getItem();
        if (item.isSeparator)
            out.push_back({"-", false, false});
        else
            out.push_back({item.text, item.isTicked, item.subMenu != nullptr});
    }
    return out;
}

TEST(PresetMenu, ListsTheBankAndGathersTryPresetsInASubmenu) {
    juce::StringArray names;
    Editor e;
    onMessageThread([&] {
        for (const auto& preset : e.processor->presets) names.add(preset->name);
    });
    const auto factory = items(ZarnVocoderEditor::presetMenu(names, 2));
    ASSERT_EQ(factory.size(), 21u);
    EXPECT_EQ(factory.front().text, "01  Deep Vocoder");
    EXPECT_EQ(factory.back().text, "21  WierdAccent");
    for (size_t i = 0; i < factory.size(); ++i) {
        EXPECT_EQ(factory[i].ticked, i == 2) << i;
        EXPECT_FALSE(factory[i].sub);
    }

    // The prefix matches in either case, with or without a space after the colon, and the rest is
    // trimmed. "Tryst" has no colon and stays at the top level. Entries keep their bank numbers,
    // so the top level shows 01 and 04 and the submenu 02 and 03.
    const juce::StringArray mixed{"Alpha", "try: Choir", "TRY:Bells  ", "Tryst"};
    // Kept in a variable because the iterator below refers to the menu's entries and their
    // submenu. Index 1 is "try: Choir", so both that entry and the "Try" entry leading to it are
    // ticked.
    const auto withTry = ZarnVocoderEditor::presetMenu(mixed, 1);
    const auto top = items(withTry);
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[0].text, "01  Alpha");
    EXPECT_EQ(top[1].text, "04  Tryst");
    EXPECT_EQ(top[2].text, "-");
    EXPECT_EQ(top[3].text, "Try");
    EXPECT_TRUE(top[3].sub);
    EXPECT_TRUE(top[3].ticked);
    juce::PopupMenu::MenuItemIterator it(withTry);
    while (it.next() && it.getItem().subMenu == nullptr) {
    }
    const auto sub = items(*it.getItem().subMenu);
    ASSERT_EQ(sub.size(), 2u);
    EXPECT_EQ(sub[0].text, "02  Choir");
    EXPECT_TRUE(sub[0].ticked);
    EXPECT_EQ(sub[1].text, "03  Bells");
    EXPECT_FALSE(sub[1].ticked);
    EXPECT_FALSE(items(ZarnVocoderEditor::presetMenu(mixed, 0))[3].ticked);
}

// Counts the host change gestures of one parameter.
struct Gestures : juce::AudioProcessorParameter::Listener {
    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begun : ended); }
    int begun = 0, ended = 0;
};

TEST(Panel, VoiceChangesAreOneHostGesturePerDragOrClickAndNoneAtTheLimits) {
    Editor e;
    onMessageThread([&] {
        Panel& p = e.panel();
        auto& proc = *e.processor;
        auto* voices = proc.apvts.getParameter("voices");
        Gestures g;
        voices->addListener(&g);
        ASSERT_FLOAT_EQ(value(proc, "voices"), 4.0f);

        auto& d = p.voicesDisplay;
        d.mouseDown(mouseEvent(d, {40, 40}, {40, 40}));
        // Six drag events move the mouse up 30 pixels in all. At 6 pixels a voice that is 5 steps,
        // from 4 to 9, and the whole drag has to stay one gesture, or a host would record several
        // edits.
        for (float y = 35; y >= 10; y -= 5) d.mouseDrag(mouseEvent(d, {40, y}, {40, 40}));
        d.mouseUp(mouseEvent(d, {40, 10}, {40, 40}));
        EXPECT_FLOAT_EQ(value(proc, "voices"), 9.0f);
        EXPECT_EQ(g.begun, 1);
        EXPECT_EQ(g.ended, 1);

        p.voicesDisplay.onReset();
        EXPECT_FLOAT_EQ(value(proc, "voices"), 4.0f);
        EXPECT_EQ(g.begun, 2);
        EXPECT_EQ(g.ended, 2);
        p.voicesUpButton.onClick();
        EXPECT_FLOAT_EQ(value(proc, "voices"), 5.0f);
        EXPECT_EQ(g.begun, 3);
        EXPECT_EQ(g.ended, 3);

        set(proc, "voices", 32.0f);
        // At 32 up does nothing, and at 1 neither down nor a downward drag does. No gesture may
        // open for a change that does not happen, so the counts stay at 3. set() sends a value
        // without a gesture and leaves them alone too.
        p.voicesUpButton.onClick();
        set(proc, "voices", 1.0f);
        p.voicesDownButton.onClick();
        d.mouseDown(mouseEvent(d, {40, 40}, {40, 40}));
        d.mouseDrag(mouseEvent(d, {40, 52}, {40, 40})); // down two steps, at the bottom
        d.mouseUp(mouseEvent(d, {40, 52}, {40, 40}));
        EXPECT_EQ(g.begun, 3);
        EXPECT_EQ(g.ended, 3);
        EXPECT_FLOAT_EQ(value(proc, "voices"), 1.0f);
        EXPECT_FALSE(p.voicesDragging);
        EXPECT_FALSE(p.voicesGestureOpen);
        // The parameter keeps a plain pointer to the listener, so g has to be removed before it
        // goes out of scope.
        voices->removeListener(&g);
    });
}

TEST(Overlays, PlaceTheirControlsAndCloseOnAPressOutside) {
    Editor e;
    onMessageThread([&] {
        Panel& p = e.panel();
        using R = juce::Rectangle<int>;
        EXPECT_EQ(p.aboutOverlay.closeButton.getBounds(), R(410, 444, 80, 34));
        EXPECT_EQ(p.diagOverlay.closeButton.getBounds(), R(410, 499, 80, 34));
        EXPECT_EQ(p.noVoiceOverlay.closeButton.getBounds(), R(410, 409, 80, 34));
        EXPECT_EQ(p.aboutOverlay.contentArea(), R(184, 201, 532, 230));
        EXPECT_EQ(p.noVoiceOverlay.contentArea(), R(174, 236, 552, 160));

        const auto& d = p.diagOverlay;
        // The rows of this overlay stack without gaps: 176 + 224 = 400, 400 + 22 = 422 and 422 +
        // 30 = 452. Changing one height moves each row below it.
        EXPECT_EQ(d.diagText.getBounds(), R(84, 176, 732, 224));
        EXPECT_EQ(d.hardwareHeading, R(84, 400, 732, 22));
        EXPECT_EQ(d.hardwareToggle.getBounds(), R(84, 422, 150, 30));
        EXPECT_EQ(d.adcNoiseToggle.getBounds(), R(234, 422, 110, 30));
        EXPECT_EQ(d.dryDroopToggle.getBounds(), R(344, 422, 110, 30));
        EXPECT_EQ(d.volumeLabel.getBounds(), R(454, 422, 100, 30));
        EXPECT_EQ(d.volumeSlider.getBounds(), R(560, 424, 228, 26));
        EXPECT_EQ(d.noteLabel.getBounds(), R(84, 452, 732, 34));

        auto& about = p.aboutOverlay;
        about.downloadLink.setButtonText("Download version 1.2.0");
        // The link's width depends on its text, so a new text needs a new layout. The right edge
        // stays on the content area's, at 184 + 532 = 716, and the link grows to the left.
        about.resized();
        EXPECT_EQ(about.downloadLink.getRight(), 716);
        EXPECT_EQ(about.downloadLink.getY(), 450);
        EXPECT_EQ(about.updateToggle.getBounds(), R(180, 449, 190, 24));
        EXPECT_GT(about.siteLink.getX(), 184);
        EXPECT_EQ(about.siteLink.getY(), 235);

        p.aboutButton.onClick();
        ASSERT_TRUE(about.isVisible());
        // The box reaches 24 pixels left of and 20 above the content area, so (160, 181) is its
        // corner and still inside. One pixel further left, x = 159 is outside and closes the
        // overlay.
        about.mouseDown(mouseEvent(about, {160, 181}, {160, 181}));
        EXPECT_TRUE(about.isVisible());
        about.mouseDown(mouseEvent(about, {159, 200}, {159, 200}));
        EXPECT_FALSE(about.isVisible());

        // The Diag overlay's toggle and the panel's button drive one parameter.
        p.diagButton.onClick();
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(p.hardwareButton.getToggleState());
        EXPECT_TRUE(d.hardwareToggle.getToggleState());
        set(*e.processor, "hardware", 0.0f);
        // The toggle follows the parameter at once, while the two LEDs wait for the tick below.
        EXPECT_FALSE(d.hardwareToggle.getToggleState());
        p.timerCallback();
        EXPECT_FALSE(p.hardwareOnLed.on);
        EXPECT_TRUE(p.hardwareOffLed.on);
        p.aboutButton.onClick(); // About replaces Diag
        EXPECT_FALSE(d.isVisible());
        EXPECT_TRUE(about.isVisible());
        d.closeButton.onClick();
        about.closeButton.onClick();
        EXPECT_FALSE(about.isVisible());
    });
}

juce::Image flat(juce::Colour c, int density) {
    juce::Image image(juce::Image::RGB, 900 * density, 672 * density, false);
    image.clear(image.getBounds(), c);
    return image;
}

juce::MemoryBlock jpeg(const juce::Image& image) {
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream(image, out);
    return out.getMemoryBlock();
}

// The panel painted at a device scale, read at a spot that no control covers.
juce::Colour backgroundAt(Panel& panel, float scale) {
    // The image starts transparent, so a paint that draws nothing reads as black and matches none
    // of the expected colours.
    juce::Image image(juce::Image::ARGB, juce::roundToInt(900 * scale),
                      juce::roundToInt(672 * scale), true);
    {
        // Only the panel's own paint() runs, not its children's. The scale set on g is how paint()
        // can tell the device's density. The block ends g before the pixel is read, since a
        // graphics context may hold drawing back until it is destroyed.
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        panel.paint(g);
    }
    return image.getPixelAt(juce::roundToInt(300 * scale), juce::roundToInt(300 * scale));
}

TEST(Panel, PaintsTheBackgroundOfTheDisplaysDensity) {
    const juce::Colour at2(0xff2040c0u), at3(0xffc04020u), fill(0xffa01822u);
    const auto x2 = jpeg(flat(at2, 2)), x3 = jpeg(flat(at3, 3));
    const auto skinWith = [&](bool has2, bool has3) {
        // has2 and has3 are captured by value because they are parameters of skinWith, gone by the
        // time the skin asks for a resource. The resources point into x2 and x3, which therefore
        // have to outlive the skin.
        return ui::Skin([&, has2, has3](const juce::String& name) -> ui::Resource {
            if (has2 && name == "background@2x.jpg") return {x2.getData(), int(x2.getSize())};
            if (has3 && name == "background@3x.jpg") return {x3.getData(), int(x3.getSize())};
            return {};
        });
    };
    // JPEG is lossy, so a flat colour comes back slightly changed, and each channel may differ by
    // up to 7.
    const auto near = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) < 8 && std::abs(a.getGreen() - b.getGreen()) < 8 &&
               std::abs(a.getBlue() - b.getBlue()) < 8;
    };
    Editor e;
    onMessageThread([&] {
        // The 3x picture serves 3.0 and 2.5 but not 2.0, where the plain fill is used if the 2x
        // one is missing. The other way round, 2x does stand in for a missing 3x.
        const struct {
            bool has2, has3;
            float scale;
            juce::Colour expected;
        } cases[] = {
            {true, true, 3.0f, at3},   {true, true, 2.0f, at2},  {true, false, 3.0f, at2},
            {false, true, 2.0f, fill}, {false, true, 2.5f, at3}, {false, false, 1.0f, fill},
        };
        for (const auto& c : cases) {
            const auto skin = skinWith(c.has2, c.has3);
            // Declared after skin and so destroyed before it, at the end of each case.
            const ui::ScopedSkinOverride use(skin);
            const auto seen = backgroundAt(e.panel(), c.scale);
            EXPECT_TRUE(near(seen, c.expected))
                << c.has2 << c.has3 << " at " << c.scale << ": " << seen.toDisplayString(true);
        }
    });
}

} // namespace
} // namespace zarn::test
