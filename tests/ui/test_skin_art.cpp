// The embedded artwork: the set's names and order, each file's format and pixel size, the knob
// strip's frames, and (when the generator has just been rerun) that it redraws the committed
// pixels.

#include "ui/theme.h"

#include <UiData.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

namespace zarn::ui {
namespace {

constexpr float pi = juce::MathConstants<float>::pi;

// The order matters: it is compared with the resource list index by index, so a new file goes in
// at the same position here, and the count of 25 changes with it. The generator test walks this
// list too.
const char* const embeddedFiles[] = {
    "background@2x.jpg",
    "background@3x.jpg",
    "NotoSans-Bold.ttf",
    "NotoSansMono-Bold.ttf",
    "NotoSansMono-Medium.ttf",
    "button-down@2x.png",
    "button-down@3x.png",
    "button-up@2x.png",
    "button-up@3x.png",
    "display-led@2x.png",
    "display-led@3x.png",
    "display-preset@2x.png",
    "display-preset@3x.png",
    "knob-shadow@2x.png",
    "knob-shadow@3x.png",
    "knob@2x.png",
    "knob@3x.png",
    "led-green-off@2x.png",
    "led-green-off@3x.png",
    "led-green-on@2x.png",
    "led-green-on@3x.png",
    "led-red-off@2x.png",
    "led-red-off@3x.png",
    "led-red-on@2x.png",
    "led-red-on@3x.png",
};

// Logical sizes; the knob's height is that of its 128 stacked frames.
struct Element {
    const char* name;
    int width, height;
};
const Element elements[] = {
    {"button-down", 52, 46},     {"button-up", 52, 46},    {"display-led", 82, 62},
    {"display-preset", 504, 66}, {"knob-shadow", 96, 96},  {"knob", 66, 66 * 128},
    {"led-green-off", 24, 24},   {"led-green-on", 24, 24}, {"led-red-off", 40, 40},
    {"led-red-on", 40, 40},
};

// An unknown name gives an empty block, so a missing file shows up in the size checks before any
// header byte is read.
juce::MemoryBlock embedded(const juce::String& fileName) {
    const Resource r = uiResource(fileName);
    return r.data != nullptr ? juce::MemoryBlock(r.data, static_cast<size_t>(r.size))
                             : juce::MemoryBlock();
}

// Bytes that can't be decoded give an invalid image, not an exception.
juce::Image decode(const juce::MemoryBlock& bytes) {
    return juce::ImageFileFormat::loadFrom(bytes.getData(), bytes.getSize());
}

// Reads four bytes with no range check, so the caller has to know that the block is long enough.
// Each byte is widened before its shift, which keeps the top one out of an int's sign bit. 00 00
// 00 84 reads as 132, the width of the knob strip at 2x.
std::uint32_t bigEndian(const juce::MemoryBlock& b, size_t at) {
    const auto* p = static_cast<const juce::uint8*>(b.getData()) + at;
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

TEST(SkinArt, TheEmbeddedSetListsItsFilesInOrder) {
    // This has to be an ASSERT: the loop indexes embeddedFiles by the resource count and would run
    // past its end if the count were larger.
    ASSERT_EQ(UiData::namedResourceListSize, 25);
    for (int i = 0; i < UiData::namedResourceListSize; ++i) {
        SCOPED_TRACE(embeddedFiles[i]);
        EXPECT_STREQ(UiData::originalFilenames[i], embeddedFiles[i]);
        EXPECT_STREQ(UiData::getNamedResourceOriginalFilename(UiData::namedResourceList[i]),
                     embeddedFiles[i]);
    }
    // Resource names lose the @ and turn the dot into an underscore. Index 15 comes after two
    // backgrounds, three fonts, four button files, four display files and two knob shadows.
    EXPECT_STREQ(UiData::namedResourceList[0], "background2x_jpg");
    EXPECT_STREQ(UiData::namedResourceList[15], "knob2x_png");
}

TEST(SkinArt, FormatsSizesAndClearCorners) {
    for (const Element& e : elements)
        for (const int scale : {2, 3}) {
            const juce::String file = juce::String(e.name) + "@" + juce::String(scale) + "x.png";
            SCOPED_TRACE(file);
            const juce::MemoryBlock bytes = embedded(file);
            // 33 bytes are the 8 of the signature and the 25 of the IHDR chunk: length, type, 13
            // bytes of data and a checksum. The header reads below stay within them.
            ASSERT_GT(bytes.getSize(), 33u);
            EXPECT_EQ(bigEndian(bytes, 0), 0x89504E47u);  // the PNG signature
            EXPECT_EQ(bigEndian(bytes, 12), 0x49484452u); // IHDR first
            // IHDR data starts at 16 with the width, then the height at 20, the bit depth at 24
            // and the colour type at 25.
            EXPECT_EQ(bigEndian(bytes, 16), static_cast<std::uint32_t>(e.width * scale));
            EXPECT_EQ(bigEndian(bytes, 20), static_cast<std::uint32_t>(e.height * scale));
            const int colourType = static_cast<const juce::uint8*>(bytes.getData())[25];
            // Only the knob strip is stored with a palette. Its transparency still has to decode
            // to an alpha channel, or the corner checks below would mean nothing.
            EXPECT_EQ(colourType, juce::String(e.name) == "knob" ? 3 : 6); // palette, RGBA

            const juce::Image image = decode(bytes);
            ASSERT_TRUE(image.isValid());
            ASSERT_TRUE(image.hasAlphaChannel());
            // Every frame's corners are clear; the knob strip stacks 128 frames.
            const int frames = e.height / e.width == 128 ? 128 : 1;
            const int w = image.getWidth();
            // For the strip 8448 / 66 = 128, so h is the height of one frame, 132 pixels at 2x.
            // For the other elements the division gives 0 or 1, and the whole image counts as one
            // frame.
            const int h = image.getHeight() / frames;
            for (int k = 0; k < frames; ++k)
                for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
                    ASSERT_EQ(image.getPixelAt(x, k * h + y).getAlpha(), 0)
                        << "frame " << k << " at " << x << "," << y;
        }

    for (const int scale : {2, 3}) {
        const juce::String file = "background@" + juce::String(scale) + "x.jpg";
        SCOPED_TRACE(file);
        const juce::MemoryBlock bytes = embedded(file);
        ASSERT_GT(bytes.getSize(), 4u);
        // The shift drops the fourth byte, which depends on the segment that follows, and keeps
        // the three fixed ones.
        EXPECT_EQ(bigEndian(bytes, 0) >> 8, 0xFFD8FFu); // JPEG start of image
        const juce::Image image = decode(bytes);
        ASSERT_TRUE(image.isValid());
        EXPECT_FALSE(image.hasAlphaChannel()); // opaque
        EXPECT_EQ(image.getBounds(), juce::Rectangle<int>(900 * scale, 672 * scale));
    }

    // The editor's skin holds every element and both backgrounds.
    EXPECT_EQ(skin().images.size(), std::size(elements));
    for (const Element& e : elements) {
        const auto found = skin().images.find(e.name);
        // Ends the test before found is dereferenced for a name the skin lacks.
        ASSERT_NE(found, skin().images.end()) << e.name;
        EXPECT_TRUE(found->second.x2.isValid() && found->second.x3.isValid()) << e.name;
    }
    EXPECT_TRUE(skin().background.x2.isValid());
    EXPECT_TRUE(skin().background.x3.isValid());
}

// The pointer is the brightest part of a knob frame: the angle of the centroid of its pixels,
// clockwise from twelve o'clock, in -pi..pi (the knob's travel leaves out the bottom).
float pointerAngle(const juce::Image& strip, int frame) {
    // Frames are square, so the strip's width is also the height of one frame, and frame k starts
    // at row k * side.
    const int side = strip.getWidth();
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const juce::Colour c = strip.getPixelAt(x, frame * side + y);
            // Only bright, nearly opaque pixels count, which keeps the darker body and the
            // smoothed rim out of the average.
            if (c.getAlpha() > 200 && c.getBrightness() > 0.75f) {
                // Half a pixel is added to use pixel centres; without it the centroid would sit up
                // and left of the true centre, side / 2.
                sx += x + 0.5;
                sy += y + 0.5;
                n += 1;
            }
        }
    // Fewer than ten bright pixels count as no pointer, which also rules out a division by zero.
    // Callers have to test for NaN.
    if (n < 10) return std::nanf("");
    const double c = side / 2.0;
    // x goes first and y is flipped, so zero points up and angles grow clockwise: a centroid right
    // of the centre gives pi / 2, one to the left -pi / 2.
    return static_cast<float>(std::atan2(sx / n - c, c - sy / n));
}

TEST(SkinArt, KnobFramesAreDistinctAndTurnClockwise) {
    for (const int scale : {2, 3}) {
        SCOPED_TRACE(scale);
        const juce::Image strip = decode(embedded("knob@" + juce::String(scale) + "x.png"));
        ASSERT_EQ(strip.getHeight(), 128 * strip.getWidth());
        const int side = strip.getWidth();

        // Only the 64-unit knob itself: its shadow and the morph arcs are drawn by code, so
        // nothing reaches beyond the disc's edge (plus a pixel of smoothing).
        const float c = static_cast<float>(side) / 2.0f;
        // At 2x this is 65 pixels from a centre at 66, and at 3x it is 97 from a centre at 99, so
        // a thin border and the corners are left to check.
        const float edge = 32.0f * static_cast<float>(scale) + 1.0f;
        // Whole frames are stored as pixel lists, so two identical ones merge and the final size
        // falls below 128.
        std::set<std::vector<juce::uint32>> frames;
        int outside = 0;
        for (int k = 0; k < 128; ++k) {
            std::vector<juce::uint32> pixels;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const juce::Colour p = strip.getPixelAt(x, k * side + y);
                    pixels.push_back(p.getARGB());
                    const float r = std::hypot(static_cast<float>(x) + 0.5f - c,
                                               static_cast<float>(y) + 0.5f - c);
                    if (r > edge && p.getAlpha() != 0) ++outside;
                }
            frames.insert(std::move(pixels));
        }
        EXPECT_EQ(frames.size(), 128u);
        EXPECT_EQ(outside, 0);

        // Starts at the low end of the angle range so that frame 0 passes; from there each frame
        // must be strictly further clockwise than the one before.
        float previous = -pi;
        for (int k = 0; k < 128; ++k) {
            const float a = pointerAngle(strip, k);
            ASSERT_FALSE(std::isnan(a)) << "no pointer in frame " << k;
            EXPECT_GT(a, previous) << "frame " << k;
            previous = a;
        }
        // From 7/6 pi to 17/6 pi, i.e. 150 degrees either side of twelve o'clock.
        EXPECT_NEAR(pointerAngle(strip, 0), -5.0f * pi / 6.0f, 0.05f);
        EXPECT_NEAR(pointerAngle(strip, 127), 5.0f * pi / 6.0f, 0.05f);
        // The 300 degrees of travel split into 127 intervals, so twelve o'clock falls between
        // frames 63 and 64. Frame 64 is half an interval past it: 150 / 127 = 1.18 degrees.
        EXPECT_NEAR(pointerAngle(strip, 64), 5.0f * pi / 6.0f / 127.0f, 0.05f);
    }
}

// Run by ctest after the generator has drawn the skin into ZARN_SKIN_RERUN.
TEST(SkinArt, TheGeneratorRedrawsTheCommittedPixels) {
    const char* const dir = std::getenv("ZARN_SKIN_RERUN");
    // Skipped, not failed, so an ordinary run needs no generator output.
    if (dir == nullptr) GTEST_SKIP() << "set ZARN_SKIN_RERUN to a fresh output of the generator";
    for (const char* file : embeddedFiles) {
        // Fonts and the JPEG backgrounds are passed over; only the 20 PNGs are compared.
        if (!juce::String(file).endsWith(".png")) continue;
        SCOPED_TRACE(file);
        const juce::Image committed = decode(embedded(file));
        const juce::Image fresh =
            juce::ImageFileFormat::loadFrom(juce::File(juce::String(dir)).getChildFile(file));
        ASSERT_TRUE(committed.isValid());
        ASSERT_TRUE(fresh.isValid());
        // The loop reads both images at the same coordinates, so their sizes have to agree first.
        ASSERT_EQ(fresh.getBounds(), committed.getBounds());
        // Decoded pixels are compared, not file bytes, so the same picture compressed differently
        // still passes. Counting all the differences instead of stopping at the first shows how
        // far a redraw is off.
        int differing = 0;
        for (int y = 0; y < fresh.getHeight(); ++y)
            for (int x = 0; x < fresh.getWidth(); ++x)
                if (fresh.getPixelAt(x, y) != committed.getPixelAt(x, y)) ++differing;
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
} // namespace zarn::ui
