// Draws the editor's skin: the panel background and every skin element, each at @2x and @3x
// of its logical size, into the directory given on the command line. Each element is drawn in
// logical units under a scale transform with the kit's own vector painters, so that a bitmap
// and the fallback drawn without it have the same geometry; the bitmaps only add texture and
// light. Grain comes from a hash of the pixel position and a fixed seed, so a rerun writes the
// same pixels.
//
// The knob strip is written as a palette PNG with transparency, quantised here by median cut
// without dithering: nothing outside this program decides its pixels.

#include "ui/displays.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <vector>

namespace {

using namespace zarn::ui;

constexpr float pi = juce::MathConstants<float>::pi;
constexpr int knobFrames = 128;
constexpr float knobStart = 7.0f * pi / 6.0f;
constexpr float knobEnd = 17.0f * pi / 6.0f;

const juce::Colour panelRed{0xFFA01822u};
const juce::Colour clipRed{0xFFFF3020u};
const juce::Colour hardwareGreen{0xFF3CF06Au};

// --- pixels ---------------------------------------------------------------------------------

// A value in [-1, 1) that depends only on the pixel and the seed.
float hashNoise(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^
                      static_cast<std::uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFu) / 32768.0f - 1.0f;
}

// Runs `draw` on a transparent w x h logical canvas at `scale` device pixels per unit.
juce::Image render(int w, int h, int scale, const std::function<void(juce::Graphics&)>& draw) {
    juce::Image image(juce::Image::ARGB, w * scale, h * scale, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(static_cast<float>(scale)));
    draw(g);
    return image;
}

// Visits every pixel as premultiplied ARGB.
void forEachPixel(juce::Image& image, const std::function<void(int, int, juce::PixelARGB&)>& f) {
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            f(x, y, *reinterpret_cast<juce::PixelARGB*>(data.getPixelPointer(x, y)));
}

juce::uint8 clampTo(float v, int top) {
    return static_cast<juce::uint8>(std::clamp(static_cast<int>(std::lround(v)), 0, top));
}

// Adds grain of `amount` levels (at full opacity) wherever the image is not transparent.
void addGrain(juce::Image& image, float amount, std::uint32_t seed) {
    forEachPixel(image, [&](int x, int y, juce::PixelARGB& p) {
        const int a = p.getAlpha();
        if (a == 0) return;
        const float d = amount * hashNoise(x, y, seed) * static_cast<float>(a) / 255.0f;
        p.setARGB(p.getAlpha(), clampTo(p.getRed() + d, a), clampTo(p.getGreen() + d, a),
                  clampTo(p.getBlue() + d, a));
    });
}

// Fades the outermost `units` of the image to transparent, so that nothing a painter let
// reach the border ends in a hard edge and every corner is clear.
void fadeBorder(juce::Image& image, float units, int scale) {
    const float band = units * static_cast<float>(scale);
    const int w = image.getWidth();
    const int h = image.getHeight();
    forEachPixel(image, [&](int x, int y, juce::PixelARGB& p) {
        const float d = static_cast<float>(std::min({x, y, w - 1 - x, h - 1 - y})) + 0.5f;
        if (d >= band) return;
        const float t = d / band;
        const float f = t * t * (3.0f - 2.0f * t);
        p.setARGB(clampTo(p.getAlpha() * f, 255), clampTo(p.getRed() * f, 255),
                  clampTo(p.getGreen() * f, 255), clampTo(p.getBlue() * f, 255));
    });
}

// --- the elements ---------------------------------------------------------------------------

// One knob frame: the kit's knob, with fine ridges on its skirt that turn with it and a soft
// light on the cap from the upper right, where the panel's light comes from.
juce::Image knobFrame(int scale, float angle) {
    juce::Image image = render(66, 66, scale, [angle](juce::Graphics& g) {
        const juce::Point<float> c{33.0f, 33.0f};
        draw::knob(g, c, angle);
        constexpr int ridges = 48;
        for (int i = 0; i < ridges; ++i) {
            const float a = angle + 2.0f * pi * static_cast<float>(i) / ridges;
            const juce::Point<float> dir{std::sin(a), -std::cos(a)};
            const juce::Point<float> side{std::cos(a), std::sin(a)};
            // Lit from the upper right: ridges facing that way catch more light.
            const float facing = 0.5f + 0.5f * (dir.x * 0.7071f - dir.y * 0.7071f);
            g.setColour(juce::Colours::black.withAlpha(0.28f));
            g.drawLine({c + dir * 28.6f, c + dir * 31.3f}, 0.7f);
            g.setColour(juce::Colours::white.withAlpha(0.03f + 0.07f * facing));
            g.drawLine({c + dir * 28.6f + side * 0.6f, c + dir * 31.3f + side * 0.6f}, 0.5f);
        }
        juce::Path cap;
        cap.addEllipse(c.x - 26.5f, c.y - 26.5f, 53.0f, 53.0f);
        g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.11f), c.x + 10.0f,
                                               c.y - 13.0f, juce::Colours::white.withAlpha(0.0f),
                                               c.x + 10.0f, c.y + 14.0f, true));
        g.fillPath(cap);
    });
    addGrain(image, 3.0f, 11u);
    return image;
}

juce::Image knobStrip(int scale) {
    const int side = 66 * scale;
    juce::Image strip(juce::Image::ARGB, side, side * knobFrames, true, juce::SoftwareImageType());
    juce::Graphics g(strip);
    for (int k = 0; k < knobFrames; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(knobFrames - 1);
        g.drawImageAt(knobFrame(scale, knobStart + t * (knobEnd - knobStart)), 0, side * k);
    }
    return strip;
}

juce::Image knobShadow(int scale) {
    juce::Image image = render(96, 96, scale, [](juce::Graphics& g) {
        draw::knobShadow(g, {48.0f, 48.0f});
    });
    fadeBorder(image, 2.0f, scale);
    return image;
}

// The button bitmap's central 40 x 34 units are the face.
juce::Image button(int scale, bool down) {
    juce::Image image = render(52, 46, scale, [down](juce::Graphics& g) {
        const juce::Rectangle<float> face{6.0f, 6.0f, 40.0f, 34.0f};
        draw::buttonFace(g, face, down, false);
        // A brushed sheen across the top half of the face, stronger when raised.
        const auto top = face.withTrimmedTop(down ? 2.5f : 1.5f).reduced(1.5f, 0.0f);
        g.setGradientFill(juce::ColourGradient(
            juce::Colours::white.withAlpha(down ? 0.025f : 0.06f), top.getX(), top.getY(),
            juce::Colours::white.withAlpha(0.0f), top.getX(), top.getY() + 14.0f, false));
        g.fillRoundedRectangle(top.withHeight(14.0f), 2.5f);
        if (down) {
            // The pressed face sits in its own shade.
            g.setGradientFill(juce::ColourGradient(
                juce::Colours::black.withAlpha(0.35f), 0.0f, face.getY() + 1.0f,
                juce::Colours::black.withAlpha(0.0f), 0.0f, face.getY() + 6.0f, false));
            g.fillRoundedRectangle(face.translated(0.0f, 1.0f).reduced(1.5f), 3.0f);
        }
    });
    addGrain(image, 4.0f, down ? 23u : 29u);
    fadeBorder(image, 2.0f, scale);
    return image;
}

// A lamp of the kit's geometry, set in a small metal bezel ring that its glow does not cover.
juce::Image lamp(int size, float diameter, juce::Colour colour, bool on, int scale) {
    juce::Image image = render(size, size, scale, [=](juce::Graphics& g) {
        const float c = static_cast<float>(size) / 2.0f;
        const auto r = juce::Rectangle<float>(diameter, diameter).withCentre({c, c});
        const auto bezel = r.expanded(2.6f);
        g.setColour(juce::Colours::black.withAlpha(0.35f));
        g.fillEllipse(bezel.translated(-0.4f, 0.9f).expanded(0.6f));
        draw::led(g, r, colour, on);
        juce::Path ring;
        ring.addEllipse(bezel);
        ring.addEllipse(r.expanded(1.4f));
        ring.setUsingNonZeroWinding(false);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xFF6A6264u), bezel.getTopRight(),
                                               juce::Colour(0xFF141012u), bezel.getBottomLeft(),
                                               false));
        g.fillPath(ring);
    });
    fadeBorder(image, 1.5f, scale);
    return image;
}

// A glossy reflection across the upper part of a display's glass.
void glassSheen(juce::Graphics& g, juce::Rectangle<float> glass, float corner, float alpha) {
    juce::Path sheen;
    sheen.addRoundedRectangle(glass.getX(), glass.getY(), glass.getWidth(),
                              glass.getHeight() * 0.46f, corner, corner, true, true, false, false);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(alpha), glass.getX(),
                                           glass.getY(), juce::Colours::white.withAlpha(0.0f),
                                           glass.getX(), glass.getY() + glass.getHeight() * 0.46f,
                                           false));
    g.fillPath(sheen);
}

// A thin light line along the bottom edge of a bezel, as if lit from above.
void bezelLip(juce::Graphics& g, juce::Rectangle<float> face, float corner) {
    juce::Path lip;
    lip.addRoundedRectangle(face.reduced(0.4f), corner);
    g.saveState();
    g.reduceClipRegion(
        face.withTrimmedTop(face.getHeight() - 1.5f).reduced(corner, 0.0f).toNearestInt());
    g.setColour(juce::Colours::white.withAlpha(0.10f));
    g.strokePath(lip, juce::PathStrokeType(0.8f));
    g.restoreState();
}

juce::Image presetDisplay(int scale) {
    juce::Image image = render(504, 66, scale, [](juce::Graphics& g) {
        const juce::Rectangle<float> face{8.0f, 8.0f, 488.0f, 50.0f};
        draw::presetWindow(g, face);
        bezelLip(g, face, 5.0f);
        const auto glass = face.reduced(3.5f);
        // The back light is a little stronger in the middle of the window.
        g.setGradientFill(juce::ColourGradient(
            juce::Colours::white.withAlpha(0.07f), glass.getCentreX(), glass.getCentreY(),
            juce::Colours::white.withAlpha(0.0f), glass.getX(), glass.getCentreY(), true));
        g.fillRoundedRectangle(glass, 2.5f);
        glassSheen(g, glass, 2.5f, 0.10f);
    });
    addGrain(image, 3.0f, 37u);
    fadeBorder(image, 2.0f, scale);
    return image;
}

juce::Image ledDisplay(int scale) {
    juce::Image image = render(82, 62, scale, [](juce::Graphics& g) {
        const juce::Rectangle<float> face{8.0f, 8.0f, 66.0f, 46.0f};
        draw::ledWindow(g, face);
        bezelLip(g, face, 4.0f);
        glassSheen(g, face.reduced(3.0f), 2.0f, 0.07f);
    });
    addGrain(image, 2.5f, 41u);
    fadeBorder(image, 2.0f, scale);
    return image;
}

// --- the background -------------------------------------------------------------------------

void screw(juce::Graphics& g, juce::Point<float> c, float slot) {
    const auto head = juce::Rectangle<float>(11.0f, 11.0f).withCentre(c);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillEllipse(head.translated(-0.6f, 1.2f).expanded(0.8f));
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xFFB9B2B0u), head.getTopRight(),
                                           juce::Colour(0xFF3E3839u), head.getBottomLeft(), false));
    g.fillEllipse(head);
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.drawEllipse(head, 0.6f);
    const juce::Point<float> d{std::cos(slot) * 4.0f, std::sin(slot) * 4.0f};
    g.setColour(juce::Colour(0xFF1A1617u));
    g.drawLine({c - d, c + d}, 1.5f);
    g.setColour(juce::Colours::white.withAlpha(0.25f));
    g.drawLine({c - d + juce::Point<float>(0.5f, 0.8f), c + d + juce::Point<float>(0.5f, 0.8f)},
               0.5f);
}

// An engraved rule: a dark cut with a lit lower edge.
void groove(juce::Graphics& g, float x0, float x1, float y) {
    g.setColour(juce::Colours::black.withAlpha(0.30f));
    g.fillRect(x0, y, x1 - x0, 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.09f));
    g.fillRect(x0, y + 1.0f, x1 - x0, 0.8f);
}

// Text in the logotype's face with its letters spaced out, set on a baseline.
juce::GlyphArrangement spacedText(const juce::String& text, float x, float baseline, float height,
                                  float spacing) {
    juce::Font f = font(FontRole::sans, height);
    f.setExtraKerningFactor(spacing);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(f, text, x, baseline);
    return glyphs;
}

float spacedWidth(const juce::String& text, float height, float spacing) {
    return spacedText(text, 0.0f, 0.0f, height, spacing).getBoundingBox(0, -1, true).getWidth();
}

// Printed in cream with a faint shadow below, as silk-screened lettering on the panel.
void legend(juce::Graphics& g, const juce::String& text, float x, float baseline, float height,
            float spacing, float alpha) {
    g.setColour(juce::Colours::black.withAlpha(0.30f * alpha));
    spacedText(text, x, baseline + 1.2f, height, spacing).draw(g);
    g.setColour(colours::labelText.withAlpha(alpha));
    spacedText(text, x, baseline, height, spacing).draw(g);
}

void drawBackground(juce::Graphics& g) {
    const juce::Rectangle<float> panel{0.0f, 0.0f, 900.0f, 672.0f};
    g.setGradientFill(juce::ColourGradient(panelRed.brighter(0.08f), 0.0f, 0.0f,
                                           panelRed.darker(0.16f), 0.0f, 672.0f, false));
    g.fillRect(panel);
    // A broad, soft light from above the middle of the panel.
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.07f), 450.0f, 120.0f,
                                           juce::Colours::white.withAlpha(0.0f), 450.0f, 640.0f,
                                           true));
    g.fillRect(panel);
    // Darker towards the left and right edges.
    juce::ColourGradient sides(juce::Colours::black.withAlpha(0.16f), 0.0f, 0.0f,
                               juce::Colours::black.withAlpha(0.16f), 900.0f, 0.0f, false);
    sides.addColour(0.12, juce::Colours::black.withAlpha(0.0f));
    sides.addColour(0.88, juce::Colours::black.withAlpha(0.0f));
    g.setGradientFill(sides);
    g.fillRect(panel);

    // The dark plate that carries the displays and their buttons.
    const juce::Rectangle<float> plate{30.0f, 12.0f, 840.0f, 86.0f};
    g.setColour(juce::Colours::black.withAlpha(0.22f));
    g.fillRoundedRectangle(plate.translated(-0.5f, 2.0f).expanded(1.0f), 7.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xFF2A2326u), plate.getX(), plate.getY(),
                                           juce::Colour(0xFF151113u), plate.getX(),
                                           plate.getBottom(), false));
    g.fillRoundedRectangle(plate, 6.0f);
    g.setColour(juce::Colours::white.withAlpha(0.08f));
    g.drawRoundedRectangle(plate.reduced(0.5f), 6.0f, 0.8f);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.drawRoundedRectangle(plate, 6.0f, 0.8f);

    // Rules above the knob row and below it.
    groove(g, 30.0f, 870.0f, 372.0f);
    groove(g, 30.0f, 870.0f, 514.0f);

    // The logotype, centred in the open band between the switches and the knob row.
    const float name = spacedWidth("ZARN VOCODER", 58.0f, 0.04f);
    legend(g, "ZARN VOCODER", 450.0f - name / 2.0f, 280.0f, 58.0f, 0.04f, 1.0f);
    g.setColour(colours::labelText.withAlpha(0.75f));
    g.fillRect(450.0f - name / 2.0f + 4.0f, 298.0f, name - 8.0f, 1.6f);
    const float maker = spacedWidth("QUORVANE", 17.0f, 0.42f);
    legend(g, "QUORVANE", 450.0f - maker / 2.0f, 326.0f, 17.0f, 0.42f, 0.8f);

    // A speaker grille of slots in the free space between the clip lamp and the output knob.
    for (int row = 0; row < 5; ++row) {
        const juce::Rectangle<float> slot{290.0f, 552.0f + 16.0f * static_cast<float>(row), 420.0f,
                                          7.0f};
        g.setColour(juce::Colours::white.withAlpha(0.10f));
        g.fillRoundedRectangle(slot.translated(0.0f, 0.9f), 3.5f);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xFF0E0808u), 0.0f, slot.getY(),
                                               juce::Colour(0xFF3A0C12u), 0.0f, slot.getBottom(),
                                               false));
        g.fillRoundedRectangle(slot, 3.5f);
    }

    const float slots[] = {0.6f, 2.1f, 1.2f, 2.6f};
    const juce::Point<float> corners[] = {
        {17.0f, 17.0f}, {883.0f, 17.0f}, {17.0f, 655.0f}, {883.0f, 655.0f}};
    for (int i = 0; i < 4; ++i) screw(g, corners[i], slots[i]);
}

juce::Image background(int scale) {
    juce::Image image = render(900, 672, scale, drawBackground);
    // A fine brushed grain: long horizontal streaks plus a little noise per pixel.
    const float streakLength = 24.0f * static_cast<float>(scale);
    forEachPixel(image, [&](int x, int y, juce::PixelARGB& p) {
        const float u = static_cast<float>(x) / streakLength;
        const int cell = static_cast<int>(std::floor(u));
        const float t = u - static_cast<float>(cell);
        const float streak = hashNoise(cell, y, 53u) * (1.0f - t) + hashNoise(cell + 1, y, 53u) * t;
        const float d = 2.5f * streak + 1.5f * hashNoise(x, y, 59u);
        p.setARGB(255, clampTo(p.getRed() + d, 255), clampTo(p.getGreen() + d, 255),
                  clampTo(p.getBlue() + d, 255));
    });
    return image.convertedToFormat(juce::Image::RGB);
}

// --- files ----------------------------------------------------------------------------------

bool writeWith(juce::ImageFileFormat& format, const juce::Image& image, const juce::File& file) {
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && format.writeImageToStream(image, out);
}

// Median cut over the colours in use (not premultiplied), weighted by how often each occurs.
// Index 0 is reserved for clear pixels.
struct Palette {
    std::vector<std::array<juce::uint8, 4>> entries; // RGBA
    std::unordered_map<std::uint32_t, juce::uint8> index;
};

std::uint32_t packed(juce::Colour c) {
    return static_cast<std::uint32_t>(c.getRed()) << 24 |
           static_cast<std::uint32_t>(c.getGreen()) << 16 |
           static_cast<std::uint32_t>(c.getBlue()) << 8 | c.getAlpha();
}

int channel(std::uint32_t rgba, int k) {
    return static_cast<int>((rgba >> (24 - 8 * k)) & 0xFFu);
}

Palette quantise(const juce::Image& image) {
    std::unordered_map<std::uint32_t, std::uint64_t> counts;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const juce::Colour c = image.getPixelAt(x, y);
            if (c.getAlpha() != 0) ++counts[packed(c)];
        }
    std::vector<std::pair<std::uint32_t, std::uint64_t>> colours(counts.begin(), counts.end());
    std::sort(colours.begin(), colours.end());

    struct Box {
        std::size_t begin, end;
        int widest = 0, range = 0;
    };
    const auto measure = [&](Box& b) {
        int lo[4] = {255, 255, 255, 255}, hi[4] = {0, 0, 0, 0};
        for (std::size_t i = b.begin; i < b.end; ++i)
            for (int k = 0; k < 4; ++k) {
                lo[k] = std::min(lo[k], channel(colours[i].first, k));
                hi[k] = std::max(hi[k], channel(colours[i].first, k));
            }
        b.range = -1;
        for (int k = 0; k < 4; ++k)
            if (hi[k] - lo[k] > b.range) {
                b.range = hi[k] - lo[k];
                b.widest = k;
            }
    };
    std::vector<Box> boxes{{0, colours.size()}};
    measure(boxes[0]);
    while (boxes.size() < 255) {
        std::size_t pick = boxes.size();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].end - boxes[i].begin > 1 &&
                (pick == boxes.size() || boxes[i].range > boxes[pick].range))
                pick = i;
        if (pick == boxes.size()) break;
        Box b = boxes[pick];
        const int k = b.widest;
        std::stable_sort(colours.begin() + static_cast<std::ptrdiff_t>(b.begin),
                         colours.begin() + static_cast<std::ptrdiff_t>(b.end),
                         [k](const auto& p, const auto& q) {
                             return channel(p.first, k) < channel(q.first, k);
                         });
        std::uint64_t total = 0, half = 0;
        for (std::size_t i = b.begin; i < b.end; ++i) total += colours[i].second;
        std::size_t cut = b.begin + 1;
        for (std::size_t i = b.begin; i + 1 < b.end; ++i) {
            half += colours[i].second;
            cut = i + 1;
            if (2 * half >= total) break;
        }
        Box first{b.begin, cut}, second{cut, b.end};
        measure(first);
        measure(second);
        boxes[pick] = first;
        boxes.push_back(second);
    }

    Palette palette;
    palette.entries.push_back({0, 0, 0, 0});
    for (const Box& b : boxes) {
        double sum[4] = {0, 0, 0, 0};
        double weight = 0;
        for (std::size_t i = b.begin; i < b.end; ++i) {
            const double w = static_cast<double>(colours[i].second);
            for (int k = 0; k < 4; ++k) sum[k] += w * channel(colours[i].first, k);
            weight += w;
        }
        std::array<juce::uint8, 4> e{};
        for (int k = 0; k < 4; ++k)
            e[static_cast<std::size_t>(k)] = static_cast<juce::uint8>(std::lround(sum[k] / weight));
        palette.entries.push_back(e);
    }
    for (const auto& [rgba, n] : colours) {
        (void)n;
        int best = 1;
        long bestDistance = -1;
        for (std::size_t e = 1; e < palette.entries.size(); ++e) {
            long d = 0;
            for (int k = 0; k < 4; ++k) {
                const long diff =
                    channel(rgba, k) - palette.entries[e][static_cast<std::size_t>(k)];
                d += diff * diff * (k == 3 ? 2 : 1);
            }
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(e);
            }
        }
        palette.index[rgba] = static_cast<juce::uint8>(best);
    }
    return palette;
}

bool writePalettePng(const juce::Image& image, const juce::File& file) {
    const Palette palette = quantise(image);
    const int w = image.getWidth();
    const int h = image.getHeight();
    std::vector<juce::uint8> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const juce::Colour c = image.getPixelAt(x, y);
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                   static_cast<std::size_t>(x)] =
                c.getAlpha() == 0 ? juce::uint8{0} : palette.index.at(packed(c));
        }

    FILE* f = std::fopen(file.getFullPathName().toRawUTF8(), "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> plte;
    std::vector<png_byte> trns;
    for (const auto& e : palette.entries) {
        plte.push_back({e[0], e[1], e[2]});
        trns.push_back(e[3]);
    }
    png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
    png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png,
                      pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

bool writeAll(const juce::File& dir) {
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality(0.92f);
    bool ok = true;
    const auto both = [&](const juce::String& name, const std::function<juce::Image(int)>& make) {
        for (const int scale : {2, 3}) {
            const juce::File file = dir.getChildFile(name + "@" + juce::String(scale) + "x.png");
            if (!writeWith(png, make(scale), file)) {
                std::fprintf(stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
                ok = false;
            }
        }
    };
    for (const int scale : {2, 3}) {
        const juce::File file = dir.getChildFile("background@" + juce::String(scale) + "x.jpg");
        ok = writeWith(jpeg, background(scale), file) && ok;
    }
    both("button-down", [](int s) { return button(s, true); });
    both("button-up", [](int s) { return button(s, false); });
    both("display-led", ledDisplay);
    both("display-preset", presetDisplay);
    both("knob-shadow", knobShadow);
    for (const int scale : {2, 3})
        ok = writePalettePng(knobStrip(scale),
                             dir.getChildFile("knob@" + juce::String(scale) + "x.png")) &&
             ok;
    both("led-green-off", [](int s) { return lamp(24, 8.0f, hardwareGreen, false, s); });
    both("led-green-on", [](int s) { return lamp(24, 8.0f, hardwareGreen, true, s); });
    both("led-red-off", [](int s) { return lamp(40, 11.0f, clipRed, false, s); });
    both("led-red-on", [](int s) { return lamp(40, 11.0f, clipRed, true, s); });
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI gui; // fonts and images; no window opens
    const juce::File dir = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!dir.createDirectory()) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    return writeAll(dir) ? 0 : 1;
}
