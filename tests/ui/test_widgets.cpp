#include "support.h"
#include "ui/displays.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <gtest/gtest.h>

namespace zarn::ui {
namespace {

using test::pixelAt;
using test::render;

// Counts the repaints a visible component asks for, without a window. The component owns
// the counter.
int& repaintCounter(juce::Component& component) {
    // JUCE reports a repaint of the whole component through invalidateAll and one of a part
    // through invalidate, so both add to the same count. Returning true lets the repaint carry on
    // as usual.
    struct Counter : juce::CachedComponentImage {
        void paint(juce::Graphics&) override {}
        bool invalidateAll() override { return ++count, true; }
        bool invalidate(const juce::Rectangle<int>&) override { return ++count, true; }
        void releaseResources() override {}
        int count = 0;
    };
    // JUCE drops the repaints of an invisible component before they reach the cached image, so the
    // count would stay at 0.
    component.setVisible(true);
    auto* counter = new Counter;
    component.setCachedComponentImage(counter);
    counter->count = 0; // installing it repaints once
    // The reference lives inside the counter and is valid only as long as the component keeps it.
    return counter->count;
}

TEST(Setters, RepaintOnlyOnAChange) {
    struct Case {
        const char* what;
        std::unique_ptr<juce::Component> component;
        // The first function sets what a fresh widget already holds, the second something else.
        // Both get the base class and cast back to the type created in the same entry.
        std::function<void(juce::Component&)> same, change;
    };
    std::vector<Case> cases;
    cases.push_back({"label box text", std::make_unique<LabelBox>(),
                     [](auto& c) { static_cast<LabelBox&>(c).set("", true); },
                     [](auto& c) { static_cast<LabelBox&>(c).set("Knob", true); }});
    cases.push_back({"label box flag", std::make_unique<LabelBox>(),
                     [](auto& c) { static_cast<LabelBox&>(c).set("", true); },
                     [](auto& c) { static_cast<LabelBox&>(c).set("", false); }});
    cases.push_back({"led", std::make_unique<Led>("led-red", juce::Colours::red, 11.0f),
                     [](auto& c) { static_cast<Led&>(c).setOn(false); },
                     [](auto& c) { static_cast<Led&>(c).setOn(true); }});
    cases.push_back({"preset display", std::make_unique<PresetDisplay>(),
                     [](auto& c) { static_cast<PresetDisplay&>(c).setLines("", ""); },
                     [](auto& c) { static_cast<PresetDisplay&>(c).setLines("", "help"); }});
    cases.push_back({"voice display", std::make_unique<LedDisplay>(),
                     [](auto& c) { static_cast<LedDisplay&>(c).setValue(-1); },
                     [](auto& c) { static_cast<LedDisplay&>(c).setValue(8); }});
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sized before the counter goes in, so that resizing can't add to the count.
        c.component->setSize(80, 40);
        int& repaints = repaintCounter(*c.component);
        c.same(*c.component);
        EXPECT_EQ(repaints, 0);
        c.change(*c.component);
        EXPECT_EQ(repaints, 1);
        // Repeats the value just set, so the total has to stay at 1.
        c.change(*c.component);
        EXPECT_EQ(repaints, 1);
    }
}

TEST(UpdateNotice, ShownExactlyWhileItHasAVersion) {
    UpdateNotice notice;
    notice.setSize(294, 60);
    EXPECT_FALSE(notice.isVisible());
    EXPECT_EQ(notice.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    notice.setVersion("1.2.0");
    EXPECT_TRUE(notice.isVisible());
    EXPECT_EQ(notice.version, "1.2.0");
    // Installed only now, after the notice became visible, so the count covers just the repeated
    // version below.
    int& repaints = repaintCounter(notice);
    notice.setVersion("1.2.0");
    EXPECT_EQ(repaints, 0);
    notice.setVersion("");
    EXPECT_FALSE(notice.isVisible());
}

TEST(UpdateNotice, OnlyAClickInsideWithoutDragOpens) {
    UpdateNotice notice;
    notice.setSize(294, 60);
    int clicks = 0;
    notice.onClick = [&] { ++clicks; };
    // The first point is where the button is released and the second where it was pressed. The
    // notice is 294 x 60, so x = 300 lies beyond its right edge and y = -1 above its top.
    notice.mouseUp(test::mouseEvent(notice, {100, 30}, {100, 30}));
    EXPECT_EQ(clicks, 1);
    notice.mouseUp(test::mouseEvent(notice, {120, 40}, {100, 30}, true)); // dragged inside
    notice.mouseUp(test::mouseEvent(notice, {300, 30}, {100, 30}));       // released outside
    notice.mouseUp(test::mouseEvent(notice, {100, -1}, {100, 30}));
    EXPECT_EQ(clicks, 1);
    notice.onClick = nullptr;
    // With no callback set, a valid click must do nothing, whereas calling an empty std::function
    // would throw.
    notice.mouseUp(test::mouseEvent(notice, {100, 30}, {100, 30}));
}

TEST(HitTests, KnobIsRoundAndButtonsTakeOnlyTheirFace) {
    Knob knob(false);
    knob.setSize(96, 96);
    struct Point {
        int x, y;
        bool hit;
    };
    // The round area has radius 40 about (48, 48). Straight up, y = 8 is exactly 40 away and hits,
    // while y = 7 misses. On the diagonal, (20, 20) is 28 * 1.414 = 39.6 away and hits, while (19,
    // 19) is 41.0 away and misses.
    for (const auto& p :
         {Point{48, 8, true}, Point{48, 7, false}, Point{48, 48, true}, Point{88, 48, true},
          Point{89, 48, false}, Point{20, 20, true}, Point{19, 19, false}}) {
        SCOPED_TRACE(juce::String(p.x) + "," + juce::String(p.y));
        EXPECT_EQ(knob.hitTest(p.x, p.y), p.hit);
    }

    PanelButton button("", "", 6);
    button.setSize(52, 46);
    // A margin of 6 leaves a face of 40 x 34 in the 52 x 46 button: x from 6 to 45 and y from 6 to
    // 39. The right and bottom limits, 46 and 40, are already outside.
    for (const auto& p : {Point{6, 6, true}, Point{5, 20, false}, Point{46, 20, false},
                          Point{45, 39, true}, Point{45, 40, false}, Point{20, 5, false}}) {
        SCOPED_TRACE(juce::String(p.x) + "," + juce::String(p.y));
        EXPECT_EQ(button.hitTest(p.x, p.y), p.hit);
    }
    button.getProperties().remove("margin"); // no margin: the whole bounds
    EXPECT_TRUE(button.hitTest(0, 0));
    // Taking 30 from each side of 52 x 46 leaves a negative size, so even the point at the margin
    // itself must miss.
    button.getProperties().set("margin", 30); // a face of no size takes nothing
    EXPECT_FALSE(button.hitTest(30, 30));
}

TEST(Knob, IsSetUpAsThePanelsRotaryControl) {
    const Knob plain(false);
    const Knob morph(true);
    EXPECT_FALSE(static_cast<bool>(plain.getProperties()["morph"]));
    EXPECT_TRUE(static_cast<bool>(morph.getProperties()["morph"]));
    EXPECT_FALSE(plain.getProperties().contains("played"));
    const auto rotary = plain.getRotaryParameters();
    // The angles are 210 and 510 degrees. JUCE measures them clockwise from the top, so the sweep
    // of 300 degrees has its middle, 360, pointing straight up.
    EXPECT_FLOAT_EQ(rotary.startAngleRadians, 3.6651914f);
    EXPECT_FLOAT_EQ(rotary.endAngleRadians, 8.9011793f);
    EXPECT_TRUE(rotary.stopAtEnd);
    EXPECT_EQ(plain.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ(plain.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ(plain.getMouseDragSensitivity(), 200);
    EXPECT_TRUE(plain.isScrollWheelEnabled());
}

TEST(Led, FallbackLampDiffersOnAndOffAndTheSkinReplacesIt) {
    Led led("led-green", juce::Colour(0xFF3CF06Au), 8.0f);
    led.setSize(24, 24);
    const ScopedSkinOverride empty(test::emptySkin());
    const auto off = pixelAt(render(led, 2.0f), 2.0f, 12.0f, 12.5f);
    led.setOn(true);
    const auto on = pixelAt(render(led, 2.0f), 2.0f, 12.0f, 12.5f);
    EXPECT_GT(on.getBrightness(), off.getBrightness() + 0.3f);
    EXPECT_GT(on.getGreen(), on.getRed());

    // Replaces the empty skin while that override is still in scope. The two end in reverse order,
    // which restores each in turn.
    const ScopedSkinOverride synthetic(test::syntheticSkin());
    EXPECT_EQ(pixelAt(render(led, 2.0f), 2.0f, 12.0f, 12.0f), juce::Colour(0xFF40FF60u));
    led.setOn(false);
    EXPECT_EQ(pixelAt(render(led, 2.0f), 2.0f, 12.0f, 12.0f), juce::Colour(0xFF104010u));
}

TEST(DrawLed, GlowsOnlyWhenOn) {
    const auto lamp = [](bool on) {
        return test::renderWith(40, 40, 1.0f, [on](juce::Graphics& g) {
            draw::led(g, {15, 15, 10, 10}, juce::Colours::red, on);
        });
    };
    // Beyond the bezel (radius 5 + 1.4) only the glow reaches.
    EXPECT_GT(lamp(true).getPixelAt(20, 9).getAlpha(), 0);
    EXPECT_EQ(lamp(false).getPixelAt(20, 9).getAlpha(), 0);
}

TEST(LabelBox, DimBoxIsFainterAndTakesNoClicks) {
    LabelBox box;
    box.setSize(92, 30);
    // Both start as true, so the call itself has to clear them.
    bool self = true, children = true;
    box.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    // A new box is lit and has no text, so this point near the lower left corner shows only the
    // box's own paint.
    const auto lit = pixelAt(render(box, 1.0f), 1.0f, 4.0f, 26.0f);
    box.set("", false);
    const auto dim = pixelAt(render(box, 1.0f), 1.0f, 4.0f, 26.0f);
    EXPECT_LT(dim.getAlpha(), lit.getAlpha());
}

} // namespace
} // namespace zarn::ui
