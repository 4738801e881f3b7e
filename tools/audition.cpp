// Audition of the factory presets: renders each one through the Engine at 48 kHz
// with a synthetic voice and a held chord, checks that it speaks, closes, stays
// below full scale, sits near one common loudness after its fixed output trim,
// follows the voice's band envelopes, answers its morph and repeats itself from one
// seed; writes a WAV per preset and prints a table of the measurements.
//
//   zarn_audition <preset folder> [<wav folder>]
//
// The exit status is the number of presets that failed a check.
#include "engine/engine.h"
#include "patch/preset_bank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace zarn;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr double kNotesOn = 0.25;   // seconds
constexpr double kNotesOff = 3.0;   // seconds
constexpr double kLength = 4.6;     // seconds
constexpr double kVoiceDb = -20.0;  // the voice's RMS level (dBFS)
constexpr double kTargetDb = -21.0; // common loudness (RMS of the mid signal, dBFS)
constexpr double kLoudnessTolerance = 3.0;
constexpr int kChord[] = {48, 52, 55, 60};

int samplesAt(double seconds) {
    return static_cast<int>(seconds * kRate);
}

// A deterministic noise source for the voice.
struct Lcg {
    uint32_t state;
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

// A two-pole resonator whose centre and width may move every sample.
struct Resonator {
    double y1 = 0, y2 = 0;
    double run(double x, double freq, double bandwidth) {
        const double r = std::exp(-std::numbers::pi * bandwidth / kRate);
        const double c = 2 * r * std::cos(2 * std::numbers::pi * freq / kRate);
        const double y = (1 - r) * x + c * y1 - r * r * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// A voice that speaks syllables: a glottal pulse train through three formant
// resonators moving between vowels, with short noise bursts for the consonants and
// gaps between the syllables, so that every band's envelope moves.
std::vector<float> syntheticVoice(int n) {
    struct Vowel {
        double f1, f2, f3;
    };
    constexpr Vowel vowels[] = {{730, 1090, 2440},
                                {270, 2290, 3010},
                                {300, 870, 2240},
                                {530, 1840, 2480},
                                {570, 840, 2410}};
    constexpr double syllable = 0.32, gap = 0.06;
    std::vector<float> out(static_cast<std::size_t>(n));
    Lcg noise{12345u};
    Resonator f[3];
    Resonator hiss;
    double phase = 0, lastFlow = 0;
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        const int s = static_cast<int>(t / syllable);
        const double u = (t - s * syllable) / syllable; // 0..1 within the syllable
        const Vowel& a = vowels[s % 5];
        const Vowel& b = vowels[(s + 2) % 5];
        const double m = 0.5 - 0.5 * std::cos(std::numbers::pi * std::min(1.0, u * 1.6));
        const double f0 =
            105 + 30 * std::sin(0.9 * t) + 1.2 * std::sin(2 * std::numbers::pi * 5 * t);

        phase += f0 / kRate;
        if (phase >= 1) phase -= 1;
        // Rosenberg flow: rise over 40 % of the period, fall over 16 %, then closed.
        double flow = 0;
        if (phase < 0.4)
            flow = 0.5 - 0.5 * std::cos(std::numbers::pi * phase / 0.4);
        else if (phase < 0.56)
            flow = std::cos(std::numbers::pi * (phase - 0.4) / 0.32);
        const double source = (flow - lastFlow) * 20; // lip radiation
        lastFlow = flow;

        const double voiceEnv =
            u < (syllable - gap) / syllable
                ? std::min(1.0, u * 12) * std::min(1.0, ((syllable - gap) / syllable - u) * 12)
                : 0.0;
        const bool fricative = s % 3 == 1 && u < 0.2;
        const double voiced = fricative ? 0.0 : voiceEnv;
        double y = 0;
        const double fs[3] = {a.f1 + (b.f1 - a.f1) * m, a.f2 + (b.f2 - a.f2) * m,
                              a.f3 + (b.f3 - a.f3) * m};
        const double gains[3] = {1.0, 0.6, 0.35};
        for (int k = 0; k < 3; ++k) y += gains[k] * f[k].run(source * voiced, fs[k], 80 + 30 * k);
        const double burst = fricative ? std::sin(std::numbers::pi * u / 0.2) : 0.0;
        y += 0.5 * burst * hiss.run(noise.next(), 5000, 3000);
        out[static_cast<std::size_t>(i)] = static_cast<float>(y);
    }
    // The level is that of the measured stretch: from half a second after the chord
    // starts to its release.
    const int from = samplesAt(kNotesOn + 0.5), to = std::min(n, samplesAt(kNotesOff));
    double sum = 0;
    for (int i = from; i < to; ++i)
        sum += double(out[static_cast<std::size_t>(i)]) * out[static_cast<std::size_t>(i)];
    const double gain = std::pow(10.0, kVoiceDb / 20.0) / std::sqrt(sum / std::max(1, to - from));
    for (float& x : out) x = static_cast<float>(x * gain);
    return out;
}

struct Render {
    std::vector<float> left, right;
};

// Plays one preset as the processor does with its default hardware settings: the
// stored controls (the morph swept from 0 to 127 while the chord is held, when
// asked), one seed, the chord held and released, the output trim applied.
Render render(const Preset& preset, const std::vector<float>& voice, bool sweepMorph,
              uint32_t seed) {
    static Engine engine; // large; one for the whole run
    const int n = static_cast<int>(voice.size());
    if (!engine.prepare(kRate, kBlock)) {
        std::fprintf(stderr, "the Engine refuses %.0f Hz\n", kRate);
        std::exit(100);
    }
    engine.setHardware(Engine::Hardware{true, true, true, 127});
    Controls controls = presetControls(preset);
    controls.sidechainCarrier = false;
    engine.chain.setPatch(makePatch(preset, controls));
    engine.seed = seed;
    engine.reset();

    const double trim = std::pow(10.0, preset.outputTrimDb / 20.0);
    Render r{std::vector<float>(voice.size()), std::vector<float>(voice.size())};
    const int on = samplesAt(kNotesOn), off = samplesAt(kNotesOff);
    for (int start = 0; start < n; start += kBlock) {
        const int len = std::min(kBlock, n - start);
        if (sweepMorph) {
            const int morph = std::clamp(127 * std::max(0, start - on) / (off - on), 0, 127);
            if (morph != controls.morph) {
                controls.morph = morph;
                engine.chain.setPatch(makePatch(preset, controls));
            }
        }
        if (start <= on && on < start + len)
            for (int key : kChord) {
                const uint8_t msg[3] = {0x90, static_cast<uint8_t>(key), 100};
                engine.handleMidi(msg, 3);
            }
        if (start <= off && off < start + len)
            for (int key : kChord) {
                const uint8_t msg[3] = {0x80, static_cast<uint8_t>(key), 0};
                engine.handleMidi(msg, 3);
            }
        engine.process(voice.data() + start, nullptr, r.left.data() + start, r.right.data() + start,
                       len);
        for (int i = start; i < start + len; ++i) {
            r.left[static_cast<std::size_t>(i)] *= static_cast<float>(trim);
            r.right[static_cast<std::size_t>(i)] *= static_cast<float>(trim);
        }
    }
    return r;
}

double rmsDb(const Render& r, int from, int to) {
    double sum = 0;
    for (int i = from; i < to; ++i) {
        const double m =
            0.5 * (r.left[static_cast<std::size_t>(i)] + r.right[static_cast<std::size_t>(i)]);
        sum += m * m;
    }
    return 10 * std::log10(sum / std::max(1, to - from) + 1e-20);
}

double peakDb(const Render& r) {
    double peak = 0;
    for (std::size_t i = 0; i < r.left.size(); ++i)
        peak = std::max({peak, std::fabs(double(r.left[i])), std::fabs(double(r.right[i]))});
    return 20 * std::log10(peak + 1e-20);
}

// Envelopes of sixteen bands (log-spaced 150 Hz to 7 kHz), 100 frames a second.
std::vector<std::vector<double>> bandEnvelopes(const std::vector<double>& x, int from, int to) {
    constexpr int bands = 16, hop = 480;
    std::vector<std::vector<double>> env(bands);
    for (int b = 0; b < bands; ++b) {
        const double fc = 150 * std::pow(7000.0 / 150.0, b / 15.0);
        Resonator r1, r2;
        double level = 0;
        const double smooth = 1 - std::exp(-1 / (0.01 * kRate));
        for (int i = from; i < to; ++i) {
            const double y =
                r2.run(r1.run(x[static_cast<std::size_t>(i)], fc, fc * 0.25), fc, fc * 0.25);
            level += smooth * (std::fabs(y) - level);
            if ((i - from) % hop == hop - 1) env[b].push_back(level);
        }
    }
    return env;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
    ma /= n, mb /= n;
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// Mean over the sixteen bands of the correlation between input and output envelopes.
double envelopeCorrelation(const std::vector<float>& voice, const Render& r, int from, int to) {
    std::vector<double> in(voice.begin(), voice.end()), mid(voice.size());
    for (std::size_t i = 0; i < mid.size(); ++i) mid[i] = 0.5 * (r.left[i] + r.right[i]);
    const auto a = bandEnvelopes(in, from, to), b = bandEnvelopes(mid, from, to);
    double sum = 0;
    for (std::size_t k = 0; k < a.size(); ++k) sum += correlation(a[k], b[k]);
    return sum / a.size();
}

double relativeDifference(const Render& a, const Render& b, int from, int to) {
    double diff = 0, ref = 0;
    for (int i = from; i < to; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const double d = a.left[k] - b.left[k];
        diff += d * d;
        ref += double(a.left[k]) * a.left[k];
    }
    return std::sqrt(diff / (ref + 1e-30));
}

int fieldValue(const Patch& p, const char* name) {
    const int32* v = patchValue(p, patchValueIndex(name));
    return v ? *v : 0;
}

// Whether every sound path closes when the keys are released.
bool noteGated(const Patch& p) {
    const bool carrierGate = (fieldValue(p, "vca.on") && fieldValue(p, "vca.gate") == 0) ||
                             (fieldValue(p, "post.on") && fieldValue(p, "post.position") == 0);
    const int post = fieldValue(p, "post.position");
    const bool outputGate = (fieldValue(p, "outvca.on") && fieldValue(p, "outvca.gate") == 0) ||
                            (fieldValue(p, "post.on") && (post == 1 || post == 3));
    const bool ungatedDry = fieldValue(p, "dry.mode") != 0 && !fieldValue(p, "dry.envOn");
    return !fieldValue(p, "ring.on") && (outputGate || (carrierGate && !ungatedDry));
}

void writeWav(const std::string& path, const Render& r) {
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t frames = static_cast<uint32_t>(r.left.size());
    f.write("RIFF", 4);
    u32(36 + frames * 4);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(static_cast<uint32_t>(kRate));
    u32(static_cast<uint32_t>(kRate) * 4);
    u16(4);
    u16(16);
    f.write("data", 4);
    u32(frames * 4);
    for (uint32_t i = 0; i < frames; ++i)
        for (float s : {r.left[i], r.right[i]})
            u16(static_cast<uint16_t>(
                static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())
              : "";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <preset folder> [<wav folder>]\n", argv[0]);
        return 100;
    }
    const std::string dir = argv[1];
    const std::string wavDir = argc > 2 ? argv[2] : "";
    if (!wavDir.empty()) std::filesystem::create_directories(wavDir);
    const PresetBank bank =
        loadPresetBank(readFile(dir + "/shipped.txt"),
                       [&](const std::string& name) { return readFile(dir + "/" + name); });
    if (!bank.errors.empty()) {
        std::fprintf(stderr, "%s", bank.errors.c_str());
        return 100;
    }
    const std::vector<float> voice = syntheticVoice(samplesAt(kLength));
    const int heldFrom = samplesAt(kNotesOn + 0.5),
              heldTo = samplesAt(kNotesOff); // as the voice's level
    const int tailFrom = samplesAt(kNotesOff + 1.0), tailTo = samplesAt(kLength);
    const double voiceDb = rmsDb(Render{voice, voice}, heldFrom, heldTo);
    std::printf("voice %.1f dBFS RMS; target %.1f dB +-%.0f\n", voiceDb, kTargetDb,
                kLoudnessTolerance);
    std::printf("%-22s %8s %8s %8s %8s %8s  %s\n", "preset", "loud dB", "peak dB", "corr",
                "tail dB", "morph", "result");
    int failures = 0;
    for (const auto& owned : bank.presets) {
        const Preset& p = *owned;
        const uint32_t seed = 0x1234567u;
        const Render a = render(p, voice, false, seed);
        const Render again = render(p, voice, false, seed);
        const Patch played = makePatch(p, presetControls(p));

        const double loud = rmsDb(a, heldFrom, heldTo);
        const double peak = peakDb(a);
        const double corr = envelopeCorrelation(voice, a, heldFrom, heldTo);
        const double tail = rmsDb(a, tailFrom, tailTo);
        const bool gated = noteGated(played);
        std::string faults;
        if (loud < -60) faults += " silent";
        // The fixed-point band filters keep a floor far below the held level.
        if (gated && (tail > loud - 30 || tail > -60)) faults += " open-after-release";
        if (peak >= 0) faults += " full-scale";
        if (std::fabs(loud - kTargetDb) > kLoudnessTolerance) faults += " loudness";
        if (corr < 0.3) faults += " envelopes";
        if (a.left != again.left || a.right != again.right) faults += " not-repeatable";
        double morphChange = 0;
        if (p.morph.targetCount > 0) {
            morphChange = relativeDifference(a, render(p, voice, true, seed), heldFrom, heldTo);
            if (morphChange < 0.05) faults += " morph-silent";
        }
        if (!wavDir.empty()) writeWav(wavDir + "/" + p.id + ".wav", a);
        char tailText[16] = "       -";
        if (gated) std::snprintf(tailText, sizeof tailText, "%8.1f", std::max(tail, -199.9));
        char morphText[16] = "       -";
        if (p.morph.targetCount > 0)
            std::snprintf(morphText, sizeof morphText, "%8.2f", morphChange);
        std::printf("%-22s %8.1f %8.1f %8.2f %s %s  %s\n", p.id.c_str(), loud, peak, corr, tailText,
                    morphText, faults.empty() ? "ok" : faults.c_str());
        failures += !faults.empty();
    }
    return failures;
}
