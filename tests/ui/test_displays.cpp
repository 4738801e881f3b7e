/*
 * Sends made-up drags, clicks and wheel moves straight to the two display components and checks
 * the steps they report, then renders them off screen and reads single pixels to check digits and
 * faces. Drag turns a press and a series of upward distances into mouse events and returns the
 * steps that each one fired. litSegments goes from pixels back to a bit mask, so the digit tests
 * compare masks instead of stored images. Skins are overridden for the length of a scope, so
 * whatever a test wants to see under one skin has to be rendered inside that scope.
 */
#include "support.h"
#include "ui/displays.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarn::ui {
namespace {

using test::mouseEvent;

// Presses at the display's middle and moves up by each distance in turn, collecting the steps.
template <typename Display> struct Drag {
    // The callback captures this, so a Drag has to stay where it was built, and once it is gone
    // its display may fire no step until onStep is replaced. The press is sent from the
    // constructor, so building a Drag starts a gesture.
    explicit Drag(Display& d) : display(d) {
        display.onStep = [this](int step) { steps.push_back(step); };
        display.mouseDown(mouseEvent(display, press, press));
    }
    // Distances count from the press point, not from the previous call: upBy(30) and then upBy(5)
    // drag to y 3 and then to y 28. Clearing first leaves just the steps of this one event in the
    // result.
    std::vector<int> upBy(int units) {
        steps.clear();
        const juce::Point<float> at = press - juce::Point<float>(0.0f, static_cast<float>(units));
        display.mouseDrag(mouseEvent(display, at, press, true));
        return steps;
    }
    // The last flag follows the latest upBy alone. On a PresetDisplay it is false after upBy(7),
    // which fires nothing, and true after upBy(13) and upBy(0), whose second call leaves {-1}.
    void release() { display.mouseUp(mouseEvent(display, press, press, !steps.empty())); }

    Display& display;
    juce::Point<float> press{100.0f, 33.0f};
    std::vector<int> steps;
};

using Steps = std::vector<int>;

// The net count aims at distance / 12, rounded toward zero, and single steps make up the
// difference. 30 aims at 2, so two up; 5 aims at 0, so two down; -23 still aims at -1, so nothing;
// 12 aims at 1, which is two up from -1.
TEST(PresetDisplay, DragStepsKeepTheNetCountOnTarget) {
    PresetDisplay display;
    display.setSize(504, 66);
    Drag drag(display);
    EXPECT_EQ(drag.upBy(11), Steps{});
    EXPECT_EQ(drag.upBy(30), (Steps{1, 1}));
    EXPECT_EQ(drag.upBy(5), (Steps{-1, -1}));
    EXPECT_EQ(drag.upBy(-12), Steps{-1});
    EXPECT_EQ(drag.upBy(-23), Steps{});
    EXPECT_EQ(drag.upBy(12), (Steps{1, 1}));

    Drag fresh(display); // a new press starts from zero
    EXPECT_EQ(fresh.upBy(12), Steps{1});
}

TEST(PresetDisplay, ClickOnlyWhenNothingStepped) {
    PresetDisplay display;
    display.setSize(504, 66);
    int clicks = 0;
    display.onClick = [&] { ++clicks; };
    {
        Drag still(display);
        still.release();
    }
    EXPECT_EQ(clicks, 1);
    {
        Drag small(display); // moved, but less than a step
        small.upBy(7);
        small.release();
    }
    EXPECT_EQ(clicks, 2);
    {
        Drag back(display); // stepped and came back to the press point
        back.upBy(13);
        back.upBy(0);
        back.release();
    }
    // The net count is back at zero here, but the gesture did step, so the release adds no click.
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(display.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
}

TEST(LedDisplay, StepsEverySixUnitsAndReportsPressReleaseAndReset) {
    LedDisplay display;
    display.setSize(82, 62);
    std::vector<juce::String> calls;
    display.onDragStart = [&] { calls.push_back("start"); };
    display.onDragEnd = [&] { calls.push_back("end"); };
    display.onReset = [&] { calls.push_back("reset"); };
    {
        Drag drag(display);
        EXPECT_EQ(drag.upBy(5), Steps{});
        EXPECT_EQ(drag.upBy(6), Steps{1});
        // One step up is already counted and -13 / 6 rounds toward zero to -2, so three steps down
        // are due.
        EXPECT_EQ(drag.upBy(-13), (Steps{-1, -1, -1}));
        drag.release();
    }
    // Sent with no press or release around it, so it adds only "reset" to the calls.
    display.mouseDoubleClick(mouseEvent(display, {40, 30}, {40, 30}, false, 2));
    EXPECT_EQ(calls, (std::vector<juce::String>{"start", "end", "reset"}));
    EXPECT_EQ(display.value, -1);
    EXPECT_EQ(display.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::UpDownResizeCursor));
}

TEST(Displays, WheelCarriesItsRemainderAndReverses) {
    PresetDisplay display;
    Steps steps;
    display.onStep = [&](int step) { steps.push_back(step); };
    const auto wheel = [&](float delta, bool reversed = false) {
        juce::MouseWheelDetails w{};
        w.deltaY = delta;
        w.isReversed = reversed;
        steps.clear();
        display.mouseWheelMove(mouseEvent(display, {10, 10}, {10, 10}), w);
        return steps;
    };
    // One step takes 0.23 of deltaY: 0.1 / 0.23 = 0.4348. Whole steps are taken out and the
    // fraction stays, so three moves of 0.1 reach 1.3043, fire one step and leave 0.3043.
    EXPECT_EQ(wheel(0.1f), Steps{});
    EXPECT_NEAR(display.wheelAccumulator, 0.4348f, 1e-4f);
    EXPECT_EQ(wheel(0.1f), Steps{});
    EXPECT_EQ(wheel(0.1f), Steps{1});
    EXPECT_NEAR(display.wheelAccumulator, 0.3043f, 1e-4f);
    EXPECT_EQ(wheel(0.1f, true), Steps{}); // reversed: 0.3043 - 0.4348
    EXPECT_NEAR(display.wheelAccumulator, -0.1304f, 1e-4f);
    // -0.5 / 0.23 = -2.1739, on top of -0.1304, makes -2.3043: two steps down, and the remainder
    // keeps its sign.
    EXPECT_EQ(wheel(-0.5f), (Steps{-1, -1}));
    EXPECT_NEAR(display.wheelAccumulator, -0.3043f, 1e-4f);

    LedDisplay voices;
    Steps voiceSteps;
    voices.onStep = [&](int step) { voiceSteps.push_back(step); };
    juce::MouseWheelDetails w{};
    w.deltaY = 0.5f;
    voices.mouseWheelMove(mouseEvent(voices, {10, 10}, {10, 10}), w);
    EXPECT_EQ(voiceSteps, (Steps{1, 1}));
}

// Reads which of the seven segments of a digit drawn in r are lit, from the pixel at each
// segment's middle (sheared like the digit). -1 when a middle is neither colour.
int litSegments(const juce::Image& image, float scale, juce::Rectangle<float> r) {
    // Segment middles lie a tenth of the width inside the box. For the 40 x 80 box at (10, 10), t
    // is 4, top is 14, mid is 50 and bottom is 86.
    const float t = 0.1f * r.getWidth();
    const float mid = r.getY() + r.getHeight() / 2;
    const float top = r.getY() + t;
    const float bottom = r.getBottom() - t;
    const float left = r.getX() + t;
    const float right = r.getRight() - t;
    const float cx = r.getCentreX();
    // Entry j becomes bit j of the mask: top, upper right, lower right, bottom, lower left, upper
    // left, centre bar. A 1 lights the two on the right, bits 1 and 2, hence 0b0000110.
    const juce::Point<float> middles[7] = {
        {cx, top},    {right, (top + mid) / 2},   {right, (mid + bottom) / 2},
        {cx, bottom}, {left, (mid + bottom) / 2}, {left, (top + mid) / 2},
        {cx, mid},
    };
    int mask = 0;
    for (int j = 0; j < 7; ++j) {
        const auto p = middles[j];
        // The shear moves points above mid to the right and points below it to the left: by 0.08 *
        // 36 = 2.88 at the top of a 40 x 80 box, and not at all on the centre bar.
        const auto c = test::pixelAt(image, scale, p.x + 0.08f * (mid - p.y), p.y);
        if (c == colours::ledOn)
            mask |= 1 << j;
        else if (c != colours::ledOff)
            return -1;
    }
    return mask;
}

TEST(SevenSegment, LightsTheDigitsSegments) {
    const juce::Rectangle<float> r{10, 10, 40, 80};
    struct Case {
        int digit, mask;
    };
    // 10 and -1 light nothing, yet a mask of 0 still needs all seven segments painted in ledOff,
    // since any third colour gives -1.
    for (const auto& c :
         {Case{0, 0b0111111}, Case{1, 0b0000110}, Case{2, 0b1011011}, Case{4, 0b1100110},
          Case{7, 0b0000111}, Case{8, 0b1111111}, Case{9, 0b1101111}, Case{10, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.digit);
        const auto image = test::renderWith(
            60, 100, 1.0f, [&](juce::Graphics& g) { draw::sevenSegment(g, r, c.digit); });
        EXPECT_EQ(litSegments(image, 1.0f, r), c.mask);
    }
}

TEST(LedDisplay, ShowsTwoDigitsWithALeadingZero) {
    // The digit boxes of an 82 x 62 display: face 66 x 46 at (8, 8).
    const float mx = 0.14f * 66, my = 0.2f * 46, e = 66 - 2 * mx;
    // The inner width e is 47.52. Each digit takes 0.44 of it, about 20.9, and the units start
    // 0.56 of it further right, so they end exactly where e ends.
    const juce::Rectangle<float> tens{8 + mx, 8 + my, 0.44f * e, 46 - 2 * my};
    const auto units = tens.translated(0.56f * e, 0);

    LedDisplay display;
    display.setSize(82, 62);
    const ScopedSkinOverride empty(test::emptySkin());
    struct Case {
        int value, tensMask, unitsMask;
    };
    // -1 leaves both digits unlit, 7 reads as 07, and 150 is held at 99.
    for (const auto& c :
         {Case{-1, 0, 0}, Case{7, 0b0111111, 0b0000111}, Case{8, 0b0111111, 0b1111111},
          Case{42, 0b1100110, 0b1011011}, Case{150, 0b1101111, 0b1101111}}) {
        SCOPED_TRACE(c.value);
        display.setValue(c.value);
        const auto image = test::render(display, 3.0f);
        EXPECT_EQ(litSegments(image, 3.0f, tens), c.tensMask);
        EXPECT_EQ(litSegments(image, 3.0f, units), c.unitsMask);
    }
}

TEST(Displays, SkinFaceReplacesTheVectorFace) {
    PresetDisplay preset;
    preset.setSize(504, 66);
    LedDisplay voices;
    voices.setSize(82, 62);
    // A point of the face that no text or digit covers.
    const auto facePixel = [&](juce::Component& c) {
        return test::pixelAt(test::render(c, 2.0f), 2.0f, 14.0f, c.getHeight() - 14.0f);
    };
    juce::Colour vectorPreset, vectorVoices;
    {
        // An inner scope, so that the empty skin's override has ended before the synthetic one
        // begins.
        const ScopedSkinOverride empty(test::emptySkin());
        vectorPreset = facePixel(preset);
        vectorVoices = facePixel(voices);
    }
    const ScopedSkinOverride synthetic(test::syntheticSkin());
    EXPECT_EQ(facePixel(preset), juce::Colour(0xFF88AACCu));
    EXPECT_EQ(facePixel(voices), juce::Colour(0xFF301030u));
    // If the vector faces already had these colours, the two checks above would pass with no
    // bitmap drawn.
    EXPECT_NE(vectorPreset, juce::Colour(0xFF88AACCu));
    EXPECT_NE(vectorVoices, juce::Colour(0xFF301030u));
    EXPECT_EQ(vectorPreset.getAlpha(), 0xFF);
    EXPECT_EQ(vectorVoices.getAlpha(), 0xFF);
}

} // namespace
} // namespace zarn::ui
