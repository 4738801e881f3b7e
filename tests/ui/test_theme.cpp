/*
 * Exercises the fonts, the embedded resource lookup and the skin bitmaps through small tables of
 * inputs and expected results. The skin tests build a skin from image files held in memory, whose
 * sizes or colours say which one was picked, so a single width or pixel proves the choice. A
 * lookup function stands between the skin and its files, which lets a test leave a file out or
 * swap its bytes. The drawing tests paint into an offscreen image at a given pixel scale and read
 * back single pixels at logical coordinates.
 */
#include "support.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zarn::ui {
namespace {

using test::pixelAt;
using test::renderWith;

TEST(Fonts, EachRoleHasItsEmbeddedTypeface) {
    // The role is a plain int so that the table can hold 7, which the cast hands to font as a role
    // outside 0 to 2. It is expected to get the same typeface as role 2.
    struct Case {
        int role;
        const char* family;
        const char* style;
    };
    const Case cases[] = {
        {0, "Noto Sans", "Bold"},
        {1, "Noto Sans Mono", "Bold"},
        {2, "Noto Sans Mono", "Medium"},
        {7, "Noto Sans Mono", "Medium"}, // any other role
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        const juce::Font f = font(static_cast<FontRole>(c.role), 17.0f);
        EXPECT_EQ(f.getTypefaceName(), c.family);
        EXPECT_EQ(f.getTypefaceStyle(), c.style);
        EXPECT_FLOAT_EQ(f.getHeight(), 17.0f);
        // ASSERT rather than EXPECT, because the next two checks dereference this pointer.
        ASSERT_NE(f.getTypefacePtr(), nullptr);
        EXPECT_EQ(f.getTypefacePtr()->getName(), c.family);
        EXPECT_EQ(f.getTypefacePtr()->getStyle(), c.style);
    }
    // Loaded once: every call shares the typeface.
    EXPECT_EQ(font(FontRole::mono, 9.0f).getTypefacePtr(),
              font(FontRole::mono, 30.0f).getTypefacePtr());
}

TEST(Fonts, AMissingOrBrokenFileGivesTheDefaultFont) {
    const char notAFont[] = "these bytes are not a font file";
    // Stands in for the embedded resources: one name gives bytes that are no font, with a size of
    // 32 that counts the closing zero, and other names give an empty Resource. Both cases must
    // come back from loadTypeface as a null pointer.
    const ResourceLookup lookup = [&](const juce::String& name) -> Resource {
        if (name == "broken.ttf") return {notAFont, static_cast<int>(sizeof notAFont)};
        return {};
    };
    EXPECT_EQ(detail::loadTypeface(lookup, "missing.ttf"), nullptr);
    EXPECT_EQ(detail::loadTypeface(lookup, "broken.ttf"), nullptr);
    EXPECT_NE(detail::loadTypeface(uiResource, "NotoSansMono-Medium.ttf"), nullptr);

    // A null typeface still has to give a usable font: the default typeface, Regular, at the
    // height asked for.
    const juce::Font f = detail::fontFrom(nullptr, 13.0f);
    const juce::Font standard(13.0f);
    EXPECT_EQ(f.getTypefaceName(), standard.getTypefaceName());
    EXPECT_EQ(f.getTypefaceStyle(), "Regular");
    EXPECT_FLOAT_EQ(f.getHeight(), 13.0f);
}

TEST(UiResources, FoundBySourceFileNameOnly) {
    const Resource bold = uiResource("NotoSans-Bold.ttf");
    ASSERT_NE(bold.data, nullptr);
    EXPECT_GT(bold.size, 1000);
    EXPECT_EQ(uiResource("NotoSansBold_ttf").data, nullptr);  // a resource name, not a file name
    EXPECT_EQ(uiResource("notosans-bold.ttf").data, nullptr); // byte for byte
    EXPECT_EQ(uiResource("").data, nullptr);
}

// Each pair tells its densities apart by width: the @2x image is 10 wide, the @3x one 15.
class SkinTable : public ::testing::Test {
  protected:
    // The square's width is the mark that a test reads back, and clearing to red makes it opaque.
    static juce::Image solid(int w) {
        juce::Image image(juce::Image::ARGB, w, w, true);
        image.clear(image.getBounds(), juce::Colours::red);
        return image;
    }

    // The names cover each mix of densities: knob has both, led-red-on only @3x, led-green-on and
    // display-led only @2x. The name not-an-element has a file but must be ignored by the skin.
    void SetUp() override {
        files.add("knob@2x.png", solid(10));
        files.add("knob@3x.png", solid(15));
        files.add("led-red-on@3x.png", solid(15));
        files.add("led-green-on@2x.png", solid(10));
        files.add("not-an-element@2x.png", solid(10));
        files.add("display-led@2x.png", solid(10));
    }

    test::Files files;
};

TEST_F(SkinTable, PicksTheDensityForThePixelScale) {
    const Skin skin(files.lookup());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float pixelScale;
        int width;   // 0: a null image
        float scale; // what imageScale becomes
    };
    // Scales up to 2 take the @2x image and larger ones the @3x image. NaN compares false with
    // every number and is expected to end on @3x. A missing density gives way to the other, and
    // imageScale then tells the density really used: led-green-on at 3.0 is 10 wide with scale 2,
    // so it still measures 5 units.
    const Case cases[] = {
        {"knob", 1.0f, 10, 2.0f},
        {"knob", 2.0f, 10, 2.0f},
        {"knob", 2.5f, 15, 3.0f},
        {"knob", nan, 15, 3.0f},
        {"led-red-on", 1.0f, 15, 3.0f},
        {"led-red-on", 3.0f, 15, 3.0f},
        {"led-green-on", 1.0f, 10, 2.0f},
        {"led-green-on", 3.0f, 10, 2.0f},
        {"led-green-off", 2.0f, 0, -1.0f},
        {"not-an-element", 2.0f, 0, -1.0f},
        {"", 2.0f, 0, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(juce::String(c.name) + " at " + juce::String(c.pixelScale));
        float imageScale = -1.0f; // stays when the name has no bitmap
        const juce::Image image = skin.image(c.name, c.pixelScale, imageScale);
        EXPECT_EQ(image.isValid() ? image.getWidth() : 0, c.width);
        EXPECT_EQ(imageScale, c.scale);
    }
    // The four are knob, led-red-on, led-green-on and display-led. Two densities of one element
    // share an entry.
    EXPECT_EQ(skin.images.size(), 4u); // only the named elements with a bitmap
    EXPECT_FALSE(skin.background.x2.isValid());
    EXPECT_FALSE(skin.background.x3.isValid());
}

TEST_F(SkinTable, DecodesTheJpegBackgroundPair) {
    juce::Image panel(juce::Image::RGB, 90, 67, false);
    panel.clear(panel.getBounds(), juce::Colours::darkred);
    // The second image is 1.5 times the first, with 67 * 1.5 = 100.5 cut to 100, so swapped
    // densities would show in the bounds.
    files.addJpeg("background@2x.jpg", panel);
    files.addJpeg("background@3x.jpg", panel.rescaled(135, 100));
    const Skin skin(files.lookup());
    EXPECT_EQ(skin.background.x2.getBounds(), juce::Rectangle<int>(90, 67));
    EXPECT_EQ(skin.background.x3.getBounds(), juce::Rectangle<int>(135, 100));
    EXPECT_EQ(skin.images.count("background"), 0u); // the panel paints it, not the skin
}

TEST_F(SkinTable, UndecodableBytesLeaveTheImageNull) {
    const char junk[] = "not a png";
    const auto base = files.lookup();
    // Passes other names on to the real table, so the knob keeps a good @2x image beside its
    // broken @3x one.
    const Skin skin([&](const juce::String& name) -> Resource {
        if (name == "knob@3x.png" || name == "background@2x.jpg")
            return {junk, static_cast<int>(sizeof junk)};
        return base(name);
    });
    float imageScale = 0.0f;
    EXPECT_EQ(skin.image("knob", 3.0f, imageScale).getWidth(), 10); // falls back to @2x
    EXPECT_EQ(imageScale, 2.0f);
    EXPECT_FALSE(skin.background.x2.isValid());
}

TEST(SkinDraw, ClampsTheFrameAndDrawsAtLogicalSize) {
    const Skin& skin = test::syntheticSkin();
    // Draws the knob centred on (50, 50) and decodes the pixel there, whose colour carries both
    // the frame and the density.
    const auto frameAt = [&](int frame, int frames, float scale) {
        bool drew = false;
        const auto image = renderWith(100, 100, scale, [&](juce::Graphics& g) {
            drew = skin.draw(g, "knob", {50.0f, 50.0f}, frame, frames);
        });
        EXPECT_TRUE(drew);
        return test::decodeKnobFrame(pixelAt(image, scale, 50.0f, 50.0f));
    };
    struct Case {
        int frame;
        float scale;
        int shown;
        int density;
    };
    const Case cases[] = {
        {0, 2.0f, 0, 2},     {64, 2.0f, 64, 2}, {127, 2.0f, 127, 2},
        {200, 2.0f, 127, 2}, {-5, 2.0f, 0, 2},  {200, 2.5f, 127, 3},
        {-5, 2.5f, 0, 3},    {31, 1.0f, 31, 2}, {31, 3.0f, 31, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(juce::String(c.frame) + " at " + juce::String(c.scale));
        const auto shown = frameAt(c.frame, 128, c.scale);
        EXPECT_EQ(shown.frame, c.shown);
        EXPECT_EQ(shown.density, c.density);
    }

    // The @2x knob at pixel scale 2 covers the 66 x 66 units around the centre.
    const auto image = renderWith(100, 100, 2.0f, [&](juce::Graphics& g) {
        skin.draw(g, "knob", {50.0f, 50.0f}, 0, 128);
    });
    // The edges lie at 50 - 33 = 17 and 50 + 33 = 83. The points sit a quarter unit to either
    // side, half a device pixel at scale 2: 17.25 is the middle of pixel 34, the first one
    // covered, and 16.75 that of pixel 33, the last one clear.
    EXPECT_EQ(pixelAt(image, 2.0f, 17.25f, 17.25f), test::knobFrameColour(0, 2));
    EXPECT_EQ(pixelAt(image, 2.0f, 82.75f, 82.75f), test::knobFrameColour(0, 2));
    EXPECT_EQ(pixelAt(image, 2.0f, 16.75f, 50.0f).getAlpha(), 0);
    EXPECT_EQ(pixelAt(image, 2.0f, 50.0f, 83.25f).getAlpha(), 0);
}

TEST(SkinDraw, ZeroFramesDrawTheWholeBitmap) {
    const Skin& skin = test::syntheticSkin();
    // The whole filmstrip, 66 x 8448 units, centred on (50, 4300): frames 0 and 127 at its ends.
    const auto image = renderWith(100, 8600, 2.0f, [&](juce::Graphics& g) {
        skin.draw(g, "knob", {50.0f, 4300.0f}, 0, 0);
    });
    // The strip runs from 4300 - 4224 = 76 down to 8524, and each frame is 66 units high. So y =
    // 80 falls in the first frame and y = 8520 in the last.
    EXPECT_EQ(test::decodeKnobFrame(pixelAt(image, 2.0f, 20.0f, 80.0f)).frame, 0);
    EXPECT_EQ(test::decodeKnobFrame(pixelAt(image, 2.0f, 20.0f, 8520.0f)).frame, 127);
}

TEST(SkinDraw, NothingWithoutABitmap) {
    // Starts as true so that the false below can only come from draw.
    bool drew = true;
    const auto image = renderWith(20, 20, 2.0f, [&](juce::Graphics& g) {
        drew = test::syntheticSkin().draw(g, "no-such-element", {10.0f, 10.0f}, 0, 1);
    });
    EXPECT_FALSE(drew);
    EXPECT_EQ(pixelAt(image, 2.0f, 10.0f, 10.0f).getAlpha(), 0);
    renderWith(4, 4, 2.0f, [&](juce::Graphics& g) {
        EXPECT_FALSE(test::emptySkin().draw(g, "knob", {2.0f, 2.0f}, 0, 128));
    });
}

TEST(SkinDraw, TheSharedSkinCanBeReplacedForAWhile) {
    // Taken before the first override, as the address to find again at the end. The overrides nest
    // like a stack: each one restores the skin it replaced, so they must end in reverse order.
    const Skin& shared = skin();
    {
        const ScopedSkinOverride synthetic(test::syntheticSkin());
        EXPECT_EQ(&skin(), &test::syntheticSkin());
        {
            const ScopedSkinOverride empty(test::emptySkin());
            EXPECT_EQ(&skin(), &test::emptySkin());
        }
        EXPECT_EQ(&skin(), &test::syntheticSkin());
    }
    EXPECT_EQ(&skin(), &shared);
}

} // namespace
} // namespace zarn::ui
