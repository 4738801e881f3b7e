/*
 * Draws knobs, buttons, a toggle and the resize grip off screen through LookAndFeel and checks
 * them by sampling pixels or comparing whole images. The fixture owns the LookAndFeel; Styled
 * attaches it to a widget and detaches it again, so widgets are made in the test bodies and are
 * gone before the fixture is. The empty skin brings out the fallback drawing, while the synthetic
 * skin has known colours that tell which bitmap was used. Where no exact colour is expected, a
 * test renders two states and asks whether they match, differ or rank in the right order.
 */
#include "support.h"
#include "ui/look_and_feel.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <gtest/gtest.h>

namespace zarn::ui {
namespace {

using test::pixelAt;
using test::render;

// Exact, with no tolerance. Bounds come first so that the pixel loop stays inside both images;
// pictures rendered at different scales therefore never match.
bool sameImage(const juce::Image& a, const juce::Image& b) {
    if (a.getBounds() != b.getBounds()) return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y)) return false;
    return true;
}

// A component that uses the panel's look-and-feel while it lives.
template <typename Widget> struct Styled : Widget {
    template <typename... Args>
    explicit Styled(LookAndFeel& lnf, Args&&... args) : Widget(std::forward<Args>(args)...) {
        this->setLookAndFeel(&lnf);
    }
    // JUCE expects a LookAndFeel to have no users left when it is destroyed, so the link is cut
    // before the widget's own destructor runs.
    ~Styled() override { this->setLookAndFeel(nullptr); }
};

struct LookAndFeelTest : ::testing::Test {
    LookAndFeel lnf;

    // The range 0 to 1 makes the value and the position the same number. The 96 x 96 size puts the
    // centre at (48, 48), which the pixel checks rely on.
    std::unique_ptr<Styled<Knob>> knob(bool morph, double value) {
        auto k = std::make_unique<Styled<Knob>>(lnf, morph);
        k->setRange(0.0, 1.0);
        k->setValue(value, juce::dontSendNotification);
        k->setSize(96, 96);
        return k;
    }
};

TEST_F(LookAndFeelTest, KnobShowsTheFilmstripFrameOfItsPosition) {
    const ScopedSkinOverride synthetic(test::syntheticSkin());
    struct Case {
        double position;
        float scale;
        int frame, density;
    };
    // The frame is position * 127 rounded to the nearest: 0.5 gives 63.5 and so 64, 0.25 gives
    // 31.75 and so 32. Density tells which bitmap served: scale 2.5 takes the 3x strip, and scale
    // 1 takes the 2x one, the lower of the two.
    for (const auto& c : {Case{0.0, 2.0f, 0, 2}, Case{0.5, 2.0f, 64, 2}, Case{1.0, 2.0f, 127, 2},
                          Case{0.0, 2.5f, 0, 3}, Case{0.5, 2.5f, 64, 3}, Case{1.0, 2.5f, 127, 3},
                          Case{0.25, 1.0f, 32, 2}}) {
        SCOPED_TRACE(juce::String(c.position) + " at " + juce::String(c.scale));
        const auto k = knob(false, c.position);
        const auto shown = test::decodeKnobFrame(pixelAt(render(*k, c.scale), c.scale, 48, 48));
        EXPECT_EQ(shown.frame, c.frame);
        EXPECT_EQ(shown.density, c.density);
    }
}

TEST_F(LookAndFeelTest, MorphArcsFollowTheProperties) {
    const ScopedSkinOverride empty(test::emptySkin());
    // Each picture gets a new knob, so a played value from one call can't carry over into the
    // next. With nullopt the property is not set at all.
    const auto draw = [&](bool morph, bool enabled, std::optional<double> played) {
        const auto k = knob(morph, 0.3);
        k->setEnabled(enabled);
        if (played) k->getProperties().set("played", *played);
        return render(*k, 2.0f);
    };
    const auto track = draw(true, true, std::nullopt);
    const auto full = draw(true, true, 1.0);
    // A missing property looks the same as 0.0, and 1.7 is limited to 1.0.
    EXPECT_TRUE(sameImage(draw(true, true, 0.0), track));
    EXPECT_TRUE(sameImage(draw(true, true, 1.7), full));
    EXPECT_FALSE(sameImage(full, track));
    // The played arc passes the top of its 37-unit radius in opaque morphArc.
    EXPECT_EQ(pixelAt(full, 2.0f, 48.0f, 11.0f), colours::morphArc);
    EXPECT_NE(pixelAt(track, 2.0f, 48.0f, 11.0f), colours::morphArc);

    // A knob without morph ignores played and shows no track either, so it differs from the bare
    // morph track.
    const auto plain = draw(false, true, std::nullopt);
    EXPECT_TRUE(sameImage(draw(false, true, 1.0), plain));
    EXPECT_FALSE(sameImage(plain, track));

    // Disabling hides the played amount, but the knob still looks different from an enabled one at
    // zero.
    const auto disabled = draw(true, false, 0.0);
    EXPECT_TRUE(sameImage(draw(true, false, 1.0), disabled));
    EXPECT_FALSE(sameImage(disabled, track));
}

TEST_F(LookAndFeelTest, PressedFallbackFaceSinksOneUnitWithoutShadow) {
    const ScopedSkinOverride empty(test::emptySkin());
    Styled<PanelButton> button(lnf, "", "", 6);
    // A height of 46 with a margin of 6 on both sides leaves 34 rows of face, 6 to 40. At 2x the
    // quarter-unit offsets below fall on pixel centres: 6.25 * 2 = 12.5 is the middle of pixel row
    // 12, the first row of the face.
    button.setSize(52, 46);
    const auto up = render(button, 2.0f);
    button.setState(juce::Button::buttonDown);
    const auto down = render(button, 2.0f);

    // Face rows 6..40 when up, 7..41 when down; the column through the middle.
    EXPECT_EQ(pixelAt(up, 2.0f, 26, 6.25f).getAlpha(), 0xFF);
    // Alpha 0 shows two things: the face has left this row, and no shadow fills the gap.
    EXPECT_EQ(pixelAt(down, 2.0f, 26, 6.25f).getAlpha(), 0);
    EXPECT_EQ(pixelAt(down, 2.0f, 26, 7.25f).getAlpha(), 0xFF);
    EXPECT_EQ(pixelAt(down, 2.0f, 26, 40.75f).getAlpha(), 0xFF);
    const auto belowUp = pixelAt(up, 2.0f, 26, 40.75f).getAlpha(); // only the drop shadow
    EXPECT_GT(belowUp, 0);
    EXPECT_LT(belowUp, 0xFF);
    EXPECT_LT(pixelAt(down, 2.0f, 26, 20).getBrightness(),
              pixelAt(up, 2.0f, 26, 20).getBrightness());
}

TEST_F(LookAndFeelTest, SkinnedButtonShowsItsBitmapOnTheFace) {
    const ScopedSkinOverride synthetic(test::syntheticSkin());
    Styled<PanelButton> button(lnf, "", "", 6);
    button.setSize(46, 36); // a smaller face: the bitmap's plate is stretched onto it
    // The margin leaves a 34 x 24 face with its middle at (23, 18). Row 2 lies in the margin,
    // which has to stay clear.
    EXPECT_EQ(pixelAt(render(button, 2.0f), 2.0f, 23, 18), juce::Colour(0xFF4A6FA5u));
    EXPECT_EQ(pixelAt(render(button, 2.0f), 2.0f, 23, 2).getAlpha(), 0);
    // Rendered at 3x, unlike the up state, so the pressed face is checked at another scale as
    // well.
    button.setState(juce::Button::buttonDown);
    EXPECT_EQ(pixelAt(render(button, 3.0f), 3.0f, 23, 18), juce::Colour(0xFF2A3F60u));
}

TEST_F(LookAndFeelTest, IconsReplaceTheButtonText) {
    const ScopedSkinOverride empty(test::emptySkin());
    const auto draw = [&](const juce::String& text, const juce::String& icon) {
        Styled<PanelButton> button(lnf, text, icon, 6);
        button.setSize(52, 46);
        return render(button, 2.0f);
    };
    const auto blank = draw("", "");
    const auto menu = draw("", "menu");
    EXPECT_FALSE(sameImage(menu, blank));
    // Any non-empty icon name suppresses the text, even an unknown one, as "star" shows below. The
    // text appears only when the icon is empty.
    EXPECT_TRUE(sameImage(draw("HELLO", "menu"), menu));
    EXPECT_FALSE(sameImage(draw("HELLO", ""), blank));
    EXPECT_TRUE(sameImage(draw("HELLO", "star"), blank)); // an unknown icon draws nothing
    for (const char* icon : {"left", "right", "up", "down"}) {
        SCOPED_TRACE(icon);
        const auto drawn = draw("", icon);
        EXPECT_FALSE(sameImage(drawn, blank));
        EXPECT_FALSE(sameImage(drawn, menu));
    }
}

// There are no pixel checks: the test passes when the drawing calls return.
TEST_F(LookAndFeelTest, EmptyButtonsDrawWithoutError) {
    for (const Skin* s : {&test::emptySkin(), &test::syntheticSkin()}) {
        const ScopedSkinOverride use(*s);
        for (const int margin : {0, 6}) {
            Styled<PanelButton> button(lnf, "TEXT", "", margin);
            // Taking a margin of 6 off a 0 x 0 button would give a face of -12 x -12, so the
            // drawing code has to cope with negative sizes as well as empty ones.
            button.setSize(0, 0);
            test::renderWith(10, 10, 2.0f, [&](juce::Graphics& g) {
                // Called directly, so the drawing code runs whatever a component of no size would
                // do about painting itself. The flags are highlighted and then down: first hover,
                // then pressed.
                lnf.drawButtonBackground(g, button, {}, true, false);
                lnf.drawButtonBackground(g, button, {}, false, true);
                lnf.drawButtonText(g, button, false, true);
            });
        }
    }
}

TEST_F(LookAndFeelTest, ToggleShowsAGreenLamp) {
    Styled<juce::ToggleButton> toggle(lnf, "Check");
    toggle.setSize(120, 24);
    const auto lamp = [&](bool on) {
        toggle.setToggleState(on, juce::dontSendNotification);
        return pixelAt(render(toggle, 2.0f), 2.0f, 12, 12);
    };
    {
        const ScopedSkinOverride empty(test::emptySkin());
        // The fallback lamp has no fixed colour to match, so the lit one only has to be greener by
        // more than 60 of 255. The sum is done in int, so it can't wrap as a byte would.
        EXPECT_GT(lamp(true).getGreen(), lamp(false).getGreen() + 60);
    }
    const ScopedSkinOverride synthetic(test::syntheticSkin());
    EXPECT_EQ(lamp(true), juce::Colour(0xFF40FF60u));
    EXPECT_EQ(lamp(false), juce::Colour(0xFF104010u));
}

TEST_F(LookAndFeelTest, FontsAndResizer) {
    juce::TextButton button;
    // 30 is the button height passed in; the text height expected for it is 11.
    EXPECT_EQ(lnf.getTextButtonFont(button, 30).getHeight(), 11.0f);
    EXPECT_EQ(lnf.getTextButtonFont(button, 30).getTypefaceName(), "Noto Sans");
    EXPECT_EQ(lnf.getPopupMenuFont().getHeight(), 14.0f);
    juce::Label label;
    // A label's own font has to come through, so both the style and the height set here are read
    // back.
    label.setFont(font(FontRole::mono, 21.0f));
    EXPECT_EQ(lnf.getLabelFont(label).getTypefaceStyle(), "Medium");
    EXPECT_EQ(lnf.getLabelFont(label).getHeight(), 21.0f);

    const auto grip = [&](bool over) {
        const auto image = test::renderWith(16, 16, 2.0f, [&](juce::Graphics& g) {
            lnf.drawCornerResizer(g, 16, 16, over, false);
        });
        return pixelAt(image, 2.0f, 10.0f, 10.0f).getAlpha(); // on the longest line
    };
    // Hovering makes the grip stronger, and at rest it must still be visible, hence the check
    // against zero.
    EXPECT_GT(grip(true), grip(false));
    EXPECT_GT(grip(false), 0);
}

} // namespace
} // namespace zarn::ui
