/*
 * Checks the diagnostics text, the periodic work of the panel and the hover help. The text
 * functions are called with plain values, while the panel tests write the processor's shared
 * fields as if audio had run and then call timerCallback() by hand, so tick counts are exact.
 * Peaks and the clip flag are consumed by the panel: reading them also resets them, which is why
 * many checks look at the processor after a tick as well as at the panel.
 */
#include "editor_test.h"

#include "patch/preset.h"

#include <gtest/gtest.h>

#include <limits>

namespace zarn::test {
namespace {

using Panel = ZarnVocoderEditor::Panel;

// Default values stand for a processor that has not been prepared. With no preset the text ends
// after the morph line, without a newline.
TEST(Diagnostics, TextForProcessorStates) {
    DiagnosticsValues idle;
    idle.host = "Unknown";
    EXPECT_EQ(diagnosticsText(idle),
              "Host: Unknown   Sample rate: 0 Hz   Block: 0\n"
              "Audio blocks processed: 0   MIDI events: 0\n"
              "Main input (bus 0): DISABLED, 0 ch, silent\n"
              "Sidechain (bus 1): DISABLED, 0 ch, silent\n"
              "Output: 0 ch\n"
              "Voice read from: nothing (no input bus enabled)\n"
              "Vocoder output: silent   Hardware: Off   Latency: 0 samples   SAMPLE RATE NOT "
              "SUPPORTED\n"
              "Morph as played: 0");

    Preset preset;
    preset.id = "basic-vocoder";
    preset.status = "tested";
    // Negative zero must come out as "+0.0": printed as it is, it would keep its minus sign.
    preset.inputTrimDb = -0.0;
    preset.outputTrimDb = -6.0;
    DiagnosticsValues running;
    running.host = "Ardour";
    running.sampleRate = 44100.0;
    running.blockSize = 512;
    // Larger than 4294967295, so a count narrowed to 32 bits on its way to the text would show.
    running.blocks = 12345678901ull;
    running.midiEvents = 7;
    running.busEnabled = {true, false};
    running.busChannels = {2, 0};
    running.busPeak = {0.5f, 0.0f};
    running.outputChannels = 2;
    running.voiceSource = 0;
    // Twice full scale is 20 * log10(2), about 6.0 dB. Levels above 0 dBFS are shown as they are,
    // and without a plus sign, unlike the trims.
    running.outputPeak = 2.0f;
    running.hardwareActive = true;
    running.latency = 37;
    running.rateSupported = true;
    running.morphPlayed = 64;
    running.preset = &preset;
    running.presetErrors = "try-x: not embedded\ntry-y: bad document\n";
    EXPECT_EQ(diagnosticsText(running),
              "Host: Ardour   Sample rate: 44100 Hz   Block: 512\n"
              "Audio blocks processed: 12345678901   MIDI events: 7\n"
              "Main input (bus 0): enabled, 2 ch, -6.0 dBFS\n"
              "Sidechain (bus 1): DISABLED, 0 ch, silent\n"
              "Output: 2 ch\n"
              "Voice read from: Main input\n"
              "Vocoder output: 6.0 dBFS   Hardware: Velm   Latency: 37 samples\n"
              "Morph as played: 64   Preset: basic-vocoder (tested)\n"
              "Level trims: input +0.0 dB, output -6.0 dB (not calibrated)\n"
              "Preset errors: try-x: not embedded\ntry-y: bad document\n");

    // running.preset points at this object, so the next text sees the edits. A calibrated preset
    // loses the "(not calibrated)" note, and with no errors the trims line comes last.
    preset.calibrated = true;
    preset.inputTrimDb = 1.5;
    running.presetErrors = {};
    // Bus 1 is still marked disabled here: the line names the source it is given and does not
    // check it against the bus flags.
    running.voiceSource = 1;
    // A fraction is kept when there is one, while 44100.0 above prints without decimals.
    running.sampleRate = 88200.5;
    const auto text = diagnosticsText(running);
    EXPECT_TRUE(text.endsWith("Level trims: input +1.5 dB, output -6.0 dB")) << text;
    EXPECT_TRUE(text.contains("Voice read from: Sidechain\n"));
    EXPECT_TRUE(text.contains("Sample rate: 88200.5 Hz"));
}

TEST(Diagnostics, LevelsInDbfsFlooredAt100AndSilentForNothing) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float peak;
        const char* text;
    } cases[] = {
        {1.0f, "0.0 dBFS"},     {0.5f, "-6.0 dBFS"},
        {2.0f, "6.0 dBFS"},     {1e-5f, "-100.0 dBFS"},
        {1e-7f, "-100.0 dBFS"}, {0.0f, "silent"},
        {-0.5f, "silent"},      {std::numeric_limits<float>::quiet_NaN(), "silent"},
        {inf, "silent"},
    };
    // 1e-5 is exactly the floor, 20 * -5 = -100 dB, and 1e-7 would be -140 but is held there.
    // Zero, negative, NaN and infinite peaks have no usable logarithm and read as silent.
    for (const auto& c : cases) EXPECT_EQ(levelText(c.peak), c.text) << c.peak;
}

TEST(Diagnostics, PeaksAreConsumedOnlyByAShownRefresh) {
    Editor e;
    onMessageThread([&] {
        Panel& p = e.panel();
        auto& proc = *e.processor;
        proc.busPeak[0] = 0.5f;
        proc.outputPeak = 1.0f;
        // A hidden refresh must not take the peaks, or the first text after opening would miss
        // what came before.
        p.updateDiagnostics(); // hidden: reads nothing
        EXPECT_FLOAT_EQ(proc.busPeak[0].load(), 0.5f);
        EXPECT_EQ(p.diagOverlay.diagText.getText(), "");

        p.diagButton.onClick();
        auto text = p.diagOverlay.diagText.getText();
        // Opening the overlay refreshes at once, without a tick. The level is printed even for a
        // disabled bus, as the peak and the enabled flag are independent.
        EXPECT_TRUE(text.contains("Main input (bus 0): DISABLED, 0 ch, -6.0 dBFS\n")) << text;
        EXPECT_TRUE(text.contains("Vocoder output: 0.0 dBFS")) << text;
        EXPECT_TRUE(text.contains("Preset: wp-vocoder (")) << text;
        EXPECT_FLOAT_EQ(p.busPeakSeen[0], 0.5f);
        // Reading resets the peak to 0, so each text covers the time since the one before. The
        // value read stays in busPeakSeen until the next refresh.
        EXPECT_FLOAT_EQ(proc.busPeak[0].load(), 0.0f);
        EXPECT_FLOAT_EQ(proc.outputPeak.load(), 0.0f);

        p.updateDiagnostics();
        text = p.diagOverlay.diagText.getText();
        EXPECT_TRUE(text.contains("Main input (bus 0): DISABLED, 0 ch, silent\n")) << text;
        EXPECT_TRUE(text.contains("Vocoder output: silent")) << text;
        EXPECT_FLOAT_EQ(p.busPeakSeen[0], 0.0f);

        // Every second tick refreshes while the overlay is shown.
        int refreshes = 0;
        for (int tick = 0; tick < 6; ++tick) {
            // The peak is set again before each tick, so a zero afterwards proves that this tick
            // refreshed. Six ticks hold three refreshes whichever of a pair the count starts on.
            proc.busPeak[1] = 0.25f;
            p.timerCallback();
            if (proc.busPeak[1].load() == 0.0f) ++refreshes;
        }
        EXPECT_EQ(refreshes, 3);
        p.diagOverlay.onClose();
        proc.busPeak[1] = 0.25f;
        for (int tick = 0; tick < 4; ++tick) p.timerCallback();
        EXPECT_FLOAT_EQ(proc.busPeak[1].load(), 0.25f);
    });
}

TEST(PanelTick, ClipLedHoldsFifteenTicksAndRestartsOnANewClip) {
    Editor e;
    onMessageThread([&] {
        Panel& p = e.panel();
        auto& proc = *e.processor;
        std::vector<bool> lit;
        for (int tick = 0; tick < 40; ++tick) {
            // The first clip alone would light ticks 2 to 16. The one at tick 10 starts a new hold
            // of fifteen, ticks 10 to 24, so the LED is first dark at 25.
            if (tick == 2 || tick == 10) proc.inputClipped = true;
            p.timerCallback();
            lit.push_back(p.clipLed.on);
            EXPECT_FALSE(proc.inputClipped.load());
        }
        for (int tick = 0; tick < 40; ++tick)
            EXPECT_EQ(lit[size_t(tick)], tick >= 2 && tick < 25) << "tick " << tick;
    });
}

TEST(PanelTick, NoVoiceOverlayShowsAfterSixtyTicksAndStaysDismissedUntilAVoice) {
    Editor e;
    onMessageThread([&] {
        Panel& p = e.panel();
        auto& proc = *e.processor;
        auto& overlay = p.noVoiceOverlay;
        const auto ticks = [&](int n) {
            for (int i = 0; i < n; ++i) p.timerCallback();
        };
        // Ticks before the first audio block do not count: after these 80 the overlay still needs
        // a full 60.
        ticks(80); // no block processed yet
        EXPECT_FALSE(overlay.isVisible());

        proc.blocksProcessed = 1;
        ticks(59);
        EXPECT_FALSE(overlay.isVisible());
        ticks(1);
        EXPECT_TRUE(overlay.isVisible());

        // An open Diag overlay hides the notice without resetting the wait, so it is back one tick
        // after Diag closes.
        p.diagButton.onClick();
        ticks(1);
        EXPECT_FALSE(overlay.isVisible());
        p.diagOverlay.onClose();
        ticks(1);
        EXPECT_TRUE(overlay.isVisible());

        overlay.onClose();
        EXPECT_FALSE(overlay.isVisible());
        ticks(100);
        EXPECT_FALSE(overlay.isVisible());

        // One tick with a voice clears both the dismissal and the count, so silence has to last 60
        // ticks again. Source 1 further down ends the notice just as source 0 does.
        proc.voiceSource = 0;
        ticks(1);
        proc.voiceSource = -1;
        ticks(59);
        EXPECT_FALSE(overlay.isVisible());
        ticks(1);
        EXPECT_TRUE(overlay.isVisible());
        proc.voiceSource = 1;
        ticks(1);
        EXPECT_FALSE(overlay.isVisible());
    });
}

TEST(PanelTick, FollowsVoicesHardwareAndThePlayedMorph) {
    Editor e;
    onMessageThread([&] {
        Panel& p = e.panel();
        auto& proc = *e.processor;
        EXPECT_EQ(p.voicesDisplay.value, 4); // the constructor ran one tick
        EXPECT_TRUE(p.hardwareOnLed.on);
        EXPECT_FALSE(p.hardwareOffLed.on);
        set(proc, "voices", 20.0f);
        set(proc, "hardware", 0.0f);
        proc.morphPlayed = 64;
        p.timerCallback();
        EXPECT_EQ(p.voicesDisplay.value, 20);
        EXPECT_FALSE(p.hardwareOnLed.on);
        EXPECT_TRUE(p.hardwareOffLed.on);
        // The knob receives the played morph as a fraction of its range, 64 / 127, in a property
        // rather than as its own value, which stays with the user's setting.
        EXPECT_DOUBLE_EQ(double(p.knobs[7]->getProperties()["played"]), 64.0 / 127.0);
        EXPECT_EQ(p.lastMorphPlayed, 64);
        EXPECT_EQ(p.presetDisplay.secondLine, p.creditLine); // nothing hovered
    });
}

TEST(HoverHelp, TextOfEachControl) {
    Editor e;
    onMessageThread([&] {
        Panel& p = e.panel();
        auto& proc = *e.processor;
        auto& preset = *proc.presets[0];
        preset.knobs[1].label = "Tone";
        preset.knobs[1].targetCount = 1;
        preset.knobs[1].targets[0].min = 0;
        preset.knobs[1].targets[0].max = 127;
        preset.knobs[2].targetCount = 0;
        preset.knobs[3].label = "Shift";
        preset.knobs[3].targetCount = 1;
        // The help shows the value in the target's range, not the knob's position: 20 + (40 - 20)
        // * 64 / 127 is about 30.1, shown as 30. With a range of 0 to 127 the two are equal.
        preset.knobs[3].targets[0].min = 20;
        preset.knobs[3].targets[0].max = 40;
        preset.morph.label = "Vowel";
        preset.morph.targetCount = 1;
        // The tests below take this through its three cases: 2 names the controller in morphCc, 1
        // is aftertouch, and 0 adds nothing in brackets.
        preset.morphMidi = 2;
        preset.morphCc = 11;
        preset.patch.archSynthesis = 0;
        p.knobs[1]->setValue(64.0);
        p.knobs[3]->setValue(64.0);
        p.knobs[7]->setValue(30.0);

        const auto hover = [&](const juce::Component& c) { return p.hoverText(&c); };
        EXPECT_EQ(hover(*p.knobs[1]), "Tone: 64");
        EXPECT_EQ(hover(*p.knobs[2]), "Not used in this preset");
        EXPECT_EQ(hover(*p.knobs[3]), "Shift: 30");
        EXPECT_EQ(hover(*p.knobs[7]), "Morph Vowel: 30 (CC 11)");
        preset.morphMidi = 1;
        EXPECT_EQ(hover(*p.knobs[7]), "Morph Vowel: 30 (aftertouch)");
        preset.morphMidi = 0;
        preset.morph.targetCount = 0;
        EXPECT_EQ(hover(*p.knobs[7]), "Morph: 30");

        // Only gains above zero get a plus sign, and negative zero reads "0.0", unlike the trims
        // in the diagnostics text.
        const struct {
            double db;
            const char* text;
        } gains[] = {{0.0, "0.0"}, {-0.0, "0.0"}, {-3.5, "-3.5"}, {2.0, "+2.0"}, {24.0, "+24.0"}};
        for (const auto& g : gains) {
            p.inputKnob.setValue(g.db);
            p.outputKnob.setValue(g.db);
            EXPECT_EQ(hover(p.inputKnob), juce::String("Input: ") + g.text + " dB");
            EXPECT_EQ(hover(p.outputKnob), juce::String("Output: ") + g.text + " dB");
        }

        EXPECT_EQ(hover(p.hardwareButton), "Hardware: Velm");
        set(proc, "hardware", 0.0f);
        EXPECT_EQ(hover(p.hardwareButton), "Hardware: Off");

        set(proc, "voices", 20.0f);
        // The parameter keeps the 20 that was set. The note appears only when it exceeds the 16
        // voices a per-voice preset plays, so at exactly 16 it is gone.
        EXPECT_EQ(hover(p.voicesDisplay), "Voices: 20 (this preset plays 16)");
        preset.patch.archSynthesis = 2; // any synthesis but the shared one plays per voice
        EXPECT_EQ(hover(p.voicesUpButton), "Voices: 20 (this preset plays 16)");
        preset.patch.archSynthesis = 1;
        EXPECT_EQ(hover(p.voicesDownButton), "Voices: 20");
        preset.patch.archSynthesis = 0;
        set(proc, "voices", 16.0f);
        EXPECT_EQ(hover(p.voicesDisplay), "Voices: 16");

        EXPECT_EQ(hover(p.previousButton), "Previous preset");
        EXPECT_EQ(hover(p.nextButton), "Next preset");
        EXPECT_EQ(hover(p.menuButton), "Preset list");
        EXPECT_EQ(hover(p.aboutButton), "About Zarn Vocoder");
        EXPECT_EQ(hover(p.diagButton), "Diagnostics and hardware settings");
        p.updateNoticeBox.setVersion("1.2.0");
        EXPECT_EQ(hover(p.updateNoticeBox),
                  juce::String("Download version 1.2.0 from ") + ZARN_MAKER_HOST);
        // With nothing under the mouse the line falls back to the preset's credit.
        EXPECT_EQ(p.hoverText(nullptr), "by Quorvane");

        // The index has to be checked before the bank is read: knob help is then empty, while the
        // voices text still works because its number comes from the parameter.
        proc.currentProgram = 99; // not a bank entry
        EXPECT_EQ(hover(*p.knobs[1]), "");
        EXPECT_EQ(hover(*p.knobs[7]), "");
        EXPECT_EQ(hover(p.voicesDisplay), "Voices: 16");
    });
}

} // namespace
} // namespace zarn::test
