// Audition of the factory presets: renders each one through the Engine at 48 kHz,
// as a new user first plays it (its stored controls, the plug-in's default of four
// voices, a four-note chord), once with a synthetic voice and once with recorded
// speech, both at one RMS level. It measures EBU R128 loudness and true peak with
// libebur128 and checks that each preset speaks, closes, sits near the set's median
// loudness below -1 dBTP, keeps its output clear below 30 Hz, opens without a tick,
// follows the voice's band envelopes, answers its morph and repeats itself from one
// seed, and that a loud high sine stays in its own analysis band where the preset
// gives its modulator headroom; writes WAVs per preset and prints a table.
//
//   zarn_audition <preset folder> <speech WAV, 16-bit mono> [<wav folder>]
//
// The exit status is the number of presets that failed a check.
#include "engine/engine.h"
#include "patch/preset_bank.h"

#include <ebur128.h>

#include <algorithm>
#include <array>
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
constexpr int kVoices = 4;                  // the plug-in's default voice count
constexpr double kVoiceDb = -20.0;          // both voices' RMS level over the held stretch (dBFS)
constexpr double kNotesOn = 0.25;           // seconds
constexpr double kSettle = 0.5;             // the held stretch starts this long after the chord
constexpr double kTailDelay = 1.0;          // the tail is measured from this long after release
constexpr double kRealTolerance = 2.0;      // LU around the median, recorded speech
constexpr double kSyntheticTolerance = 3.0; // LU around the median, synthetic voice
constexpr double kMaxTruePeak = -1.0;       // dBTP
constexpr double kLowBand = 30.0;           // Hz
constexpr double kLowUnderLoudness = 40.0;  // dB while the chord plays
constexpr double kLowTailDb = -80.0;        // dBFS after release
constexpr double kTickBand = 10000.0;       // Hz, the onset band's lower edge
constexpr double kTickWindow = 0.020;       // seconds after note-on
constexpr double kTickAllowance = 10.0;     // dB over the steady level in that band
constexpr double kTickFloorDb = -100.0;     // levels below this count as this
constexpr double kFoldSineHz = 8000.0;
constexpr double kFoldSineDb = -12.0; // dBFS peak
constexpr double kFoldMargin = 30.0;  // dB from the sine's band to the low bands
constexpr int kFoldOwnBand = 15;      // the analysis band that holds 8 kHz
constexpr int kFoldLowBands = 7;      // bands 0..6 end below 1.2 kHz
constexpr int kChord[] = {48, 52, 55, 60};

// The worked example keeps its fields as they are given; it is measured and shown
// but not held to the common loudness, peak or low-band limits.
constexpr const char* kReportedOnly[] = {"cylon-vocoder"};

int samplesAt(double seconds) {
    return static_cast<int>(seconds * kRate);
}

double dbOf(double power) {
    return 10 * std::log10(power + 1e-30);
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
    return out;
}

// A 16-bit mono PCM WAV at 16 kHz, or empty when the file is not one.
std::vector<float> readSpeech(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](std::size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(data[at]) |
                                     static_cast<unsigned char>(data[at + 1]) << 8);
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0 || data.compare(8, 4, "WAVE") != 0)
        return {};
    bool format = false;
    for (std::size_t at = 12; at + 8 <= data.size();) {
        const std::string id = data.substr(at, 4);
        const std::size_t size = u32(at + 4), body = at + 8;
        if (body + size > data.size()) return {};
        if (id == "fmt ")
            format = size >= 16 && u16(body) == 1 && u16(body + 2) == 1 && u32(body + 4) == 16000 &&
                     u16(body + 14) == 16;
        if (id == "data" && format) {
            std::vector<float> out(size / 2);
            for (std::size_t i = 0; i < out.size(); ++i)
                out[i] = static_cast<int16_t>(u16(body + 2 * i)) / 32768.0f;
            return out;
        }
        at = body + size + (size & 1);
    }
    return {};
}

// 16 kHz to 48 kHz: zeros between the samples, then a Blackman-windowed sinc below
// 7.6 kHz. The recording's DC offset is taken out first: it belongs to that file, not
// to speech.
std::vector<float> upsampleSpeech(const std::vector<float>& x) {
    constexpr int factor = 3, half = 96;
    double mean = 0;
    for (float v : x) mean += v;
    mean /= std::max<std::size_t>(1, x.size());
    std::vector<double> h(2 * half + 1);
    for (int k = -half; k <= half; ++k) {
        const double cut = 7600.0 / kRate;
        const double sinc =
            k == 0 ? 2 * cut : std::sin(2 * std::numbers::pi * cut * k) / (std::numbers::pi * k);
        const double w = 0.42 + 0.5 * std::cos(std::numbers::pi * k / half) +
                         0.08 * std::cos(2 * std::numbers::pi * k / half);
        h[static_cast<std::size_t>(k + half)] = factor * sinc * w;
    }
    const int n = static_cast<int>(x.size()) * factor;
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (int k = -half; k <= half; ++k) {
            const int j = i - k;
            if (j < 0 || j >= n || j % factor) continue;
            sum += h[static_cast<std::size_t>(k + half)] *
                   (x[static_cast<std::size_t>(j / factor)] - mean);
        }
        out[static_cast<std::size_t>(i)] = static_cast<float>(sum);
    }
    return out;
}

// One voice as it is played: the chord goes on at kNotesOn and off at `off`, the voice
// goes on until its end.
struct Take {
    const char* name;
    double tolerance; // LU around the set's median loudness
    std::vector<float> voice;
    int on, off;
    int heldFrom() const { return on + samplesAt(kSettle); }
    int tailFrom() const { return off + samplesAt(kTailDelay); }
    int length() const { return static_cast<int>(voice.size()); }
};

double rms(const std::vector<float>& x, int from, int to) {
    double sum = 0;
    for (int i = from; i < to; ++i)
        sum += double(x[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];
    return std::sqrt(sum / std::max(1, to - from));
}

// The Engine takes MIDI at the start of a block, so the chord's times are block starts.
int blockStart(double seconds) {
    return samplesAt(seconds) / kBlock * kBlock;
}

Take makeTake(const char* name, double tolerance, std::vector<float> voice, double offSeconds) {
    Take t{name, tolerance, std::move(voice), blockStart(kNotesOn), blockStart(offSeconds)};
    const double gain = std::pow(10.0, kVoiceDb / 20.0) / rms(t.voice, t.heldFrom(), t.off);
    for (float& x : t.voice) x = static_cast<float>(x * gain);
    return t;
}

struct Render {
    std::vector<float> left, right;
    std::vector<double> mid() const {
        std::vector<double> m(left.size());
        for (std::size_t i = 0; i < m.size(); ++i) m[i] = 0.5 * (double(left[i]) + right[i]);
        return m;
    }
};

Engine& preparedEngine() {
    static Engine engine; // large; one for the whole run
    if (!engine.prepared && !engine.prepare(kRate, kBlock)) {
        std::fprintf(stderr, "the Engine refuses %.0f Hz\n", kRate);
        std::exit(100);
    }
    return engine;
}

// The controls a new user plays with: the stored ones at the default voice count and
// with the internal carrier, as the processor always plays.
Controls playedControls(const Preset& preset) {
    Controls controls = presetControls(preset);
    controls.sidechainCarrier = false;
    controls.voices = kVoices;
    return controls;
}

// Plays one preset as the processor does with its default hardware settings: the
// played controls (the morph swept from 0 to 127 while the chord is held, when
// asked), one seed, the chord held and released, the output trim applied.
Render render(const Preset& preset, const Take& take, bool sweepMorph, uint32_t seed) {
    Engine& engine = preparedEngine();
    const int n = take.length();
    engine.setHardware(Engine::Hardware{true, true, true, 127});
    Controls controls = playedControls(preset);
    engine.chain.setPatch(makePatch(preset, controls));
    engine.seed = seed;
    engine.reset();

    const double trim = std::pow(10.0, preset.outputTrimDb / 20.0);
    Render r{std::vector<float>(take.voice.size()), std::vector<float>(take.voice.size())};
    for (int start = 0; start < n; start += kBlock) {
        const int len = std::min(kBlock, n - start);
        if (sweepMorph) {
            const int morph =
                std::clamp(127 * std::max(0, start - take.on) / (take.off - take.on), 0, 127);
            if (morph != controls.morph) {
                controls.morph = morph;
                engine.chain.setPatch(makePatch(preset, controls));
            }
        }
        struct Event {
            int at;
            uint8_t status, velocity;
        };
        for (const Event& e : {Event{take.on, 0x90, 100}, Event{take.off, 0x80, 0}})
            if (start <= e.at && e.at < start + len)
                for (int key : kChord) {
                    const uint8_t msg[3] = {e.status, static_cast<uint8_t>(key), e.velocity};
                    engine.handleMidi(msg, 3);
                }
        engine.process(take.voice.data() + start, nullptr, r.left.data() + start,
                       r.right.data() + start, len);
        for (int i = start; i < start + len; ++i) {
            r.left[static_cast<std::size_t>(i)] *= static_cast<float>(trim);
            r.right[static_cast<std::size_t>(i)] *= static_cast<float>(trim);
        }
    }
    return r;
}

// EBU R128 measures: of the held stretch the integrated loudness and the range of the
// short-term (3 s) loudness, read every 100 ms once a full window has passed; of the
// whole render the true peak, both channels.
struct Loudness {
    double integrated, shortTermRange, truePeak;
};

Loudness measure(const Render& r, int from, int to) {
    const auto interleave = [&](int a, int b) {
        std::vector<float> x(2 * static_cast<std::size_t>(b - a));
        for (int i = a; i < b; ++i) {
            x[2 * static_cast<std::size_t>(i - a)] = r.left[static_cast<std::size_t>(i)];
            x[2 * static_cast<std::size_t>(i - a) + 1] = r.right[static_cast<std::size_t>(i)];
        }
        return x;
    };
    const auto rate = static_cast<unsigned long>(kRate);
    ebur128_state* held = ebur128_init(2, rate, EBUR128_MODE_I | EBUR128_MODE_S);
    ebur128_state* whole = ebur128_init(2, rate, EBUR128_MODE_TRUE_PEAK);
    if (!held || !whole) {
        std::fprintf(stderr, "libebur128 cannot start\n");
        std::exit(100);
    }
    Loudness out{};
    const int hop = samplesAt(0.1), window = samplesAt(3.0);
    double lowest = 1e9, highest = -1e9;
    for (int at = from; at < to; at += hop) {
        const std::vector<float> x = interleave(at, std::min(to, at + hop));
        ebur128_add_frames_float(held, x.data(), x.size() / 2);
        double shortTerm = 0;
        if (at + hop - from >= window &&
            ebur128_loudness_shortterm(held, &shortTerm) == EBUR128_SUCCESS && shortTerm > -70) {
            lowest = std::min(lowest, shortTerm);
            highest = std::max(highest, shortTerm);
        }
    }
    out.shortTermRange = highest >= lowest ? highest - lowest : 0.0;
    ebur128_loudness_global(held, &out.integrated);
    const std::vector<float> all = interleave(0, static_cast<int>(r.left.size()));
    ebur128_add_frames_float(whole, all.data(), all.size() / 2);
    double peak = 0;
    for (unsigned c = 0; c < 2; ++c) {
        double p = 0;
        ebur128_true_peak(whole, c, &p);
        peak = std::max(peak, p);
    }
    out.truePeak = 20 * std::log10(peak + 1e-20);
    ebur128_destroy(&held);
    ebur128_destroy(&whole);
    return out;
}

// An eighth-order Butterworth low- or high-pass as four biquads.
std::vector<double> butterworth(const std::vector<double>& x, double freq, bool highPass) {
    constexpr double qs[] = {0.5098, 0.6013, 0.9000, 2.5629};
    std::vector<double> y = x;
    const double w = 2 * std::numbers::pi * freq / kRate, cw = std::cos(w);
    for (double q : qs) {
        const double alpha = std::sin(w) / (2 * q);
        const double b1 = highPass ? -(1 + cw) : 1 - cw,
                     b0 = highPass ? (1 + cw) / 2 : (1 - cw) / 2;
        const double a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y) {
            const double out = (b0 * v + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2) / a0;
            x2 = x1, x1 = v, y2 = y1, y1 = out;
            v = out;
        }
    }
    return y;
}

double powerOf(const std::vector<double>& x, int from, int to) {
    double sum = 0;
    for (int i = from; i < to; ++i)
        sum += x[static_cast<std::size_t>(i)] * x[static_cast<std::size_t>(i)];
    return sum / std::max(1, to - from);
}

double peakDbOf(const std::vector<double>& x, int from, int to) {
    double peak = 0;
    for (int i = from; i < to; ++i)
        peak = std::max(peak, std::fabs(x[static_cast<std::size_t>(i)]));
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

// The measures of one preset on one take.
struct Measures {
    Loudness loudness;
    double corr;      // band-envelope correlation with the voice
    double tailDb;    // RMS of the output from a second after release (dBFS)
    double lowDb;     // below 30 Hz while the chord plays, RMS (dBFS)
    double lowTailDb; // below 30 Hz from a second after release, peak (dBFS)
    double tickDb;    // 10-24 kHz in the first 20 ms after note-on over its steady level
};

Measures measureTake(const Take& take, const Render& r) {
    Measures m{};
    const int end = take.length();
    m.loudness = measure(r, take.heldFrom(), take.off);
    m.corr = envelopeCorrelation(take.voice, r, take.heldFrom(), take.off);
    const std::vector<double> mid = r.mid();
    m.tailDb = dbOf(powerOf(mid, take.tailFrom(), end));
    // Twice the eighth order, so that the partials just above the band stay out of it.
    const std::vector<double> low = butterworth(butterworth(mid, kLowBand, false), kLowBand, false);
    m.lowDb = dbOf(powerOf(low, take.heldFrom(), take.off));
    m.lowTailDb = peakDbOf(low, take.tailFrom(), end);
    const std::vector<double> high = butterworth(mid, kTickBand, true);
    const double onset =
        std::max(kTickFloorDb, dbOf(powerOf(high, take.on, take.on + samplesAt(kTickWindow))));
    const double steady = std::max(kTickFloorDb, dbOf(powerOf(high, take.heldFrom(), take.off)));
    m.tickDb = onset - steady;
    return m;
}

// How far a -12 dBFS 8 kHz sine leaves the analysis bands below 1.2 kHz under its own
// band (dB), from the envelopes the preset's analysis settles to.
double foldMargin(const Preset& preset) {
    Engine& engine = preparedEngine();
    engine.setHardware(Engine::Hardware{true, true, true, 127});
    engine.chain.setPatch(makePatch(preset, playedControls(preset)));
    engine.seed = 0x1234567u;
    engine.reset();
    const int n = samplesAt(0.6), from = samplesAt(0.4);
    std::vector<float> sine(kBlock), out(kBlock);
    const double amplitude = std::pow(10.0, kFoldSineDb / 20.0);
    std::array<double, 16> sum{};
    for (int start = 0; start < n; start += kBlock) {
        for (int i = 0; i < kBlock; ++i)
            sine[static_cast<std::size_t>(i)] = static_cast<float>(
                amplitude * std::sin(2 * std::numbers::pi * kFoldSineHz * (start + i) / kRate));
        engine.process(sine.data(), nullptr, out.data(), out.data(), kBlock);
        if (start >= from)
            for (std::size_t b = 0; b < sum.size(); ++b)
                sum[b] += engine.chain.analysis.envelope[b];
    }
    const double own = sum[kFoldOwnBand];
    const double leak = *std::max_element(sum.begin(), sum.begin() + kFoldLowBands);
    return 20 * std::log10((own + 1e-9) / (leak + 1e-9));
}

template <std::size_t N> bool listed(const char* const (&ids)[N], const std::string& id) {
    return std::any_of(std::begin(ids), std::end(ids), [&](const char* s) { return id == s; });
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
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

constexpr std::size_t kTakes = 2;

// One preset's measures on both takes, with the worst of the low-band and onset
// figures over the two.
struct Row {
    const Preset* preset = nullptr;
    std::array<Measures, kTakes> m{};
    double fold = 0, morph = 0;
    double lowMargin = 1e9, lowTail = -1e9, tick = -1e9;
    bool gated = false;
    std::string faults;
};

Row audition(const Preset& p, const std::array<Take, kTakes>& takes, const std::string& wavDir) {
    Row row;
    row.preset = &p;
    row.fold = foldMargin(p);
    row.gated = noteGated(makePatch(p, playedControls(p)));
    const uint32_t seed = 0x1234567u;
    for (std::size_t t = 0; t < kTakes; ++t) {
        const Take& take = takes[t];
        const Render a = render(p, take, false, seed);
        const Measures& m = row.m[t] = measureTake(take, a);
        row.lowMargin = std::min(row.lowMargin, m.loudness.integrated - m.lowDb);
        row.lowTail = std::max(row.lowTail, m.lowTailDb);
        row.tick = std::max(row.tick, m.tickDb);
        if (!wavDir.empty()) writeWav(wavDir + "/" + p.id + "-" + take.name + ".wav", a);
        if (t != 0) continue;
        const Render again = render(p, take, false, seed);
        if (a.left != again.left || a.right != again.right) row.faults += " not-repeatable";
        if (p.morph.targetCount > 0) {
            row.morph =
                relativeDifference(a, render(p, take, true, seed), take.heldFrom(), take.off);
            if (row.morph < 0.05) row.faults += " morph-silent";
        }
    }
    return row;
}

void judge(Row& row, const std::array<Take, kTakes>& takes,
           const std::array<double, kTakes>& medians) {
    const Preset& p = *row.preset;
    const bool held = !listed(kReportedOnly, p.id);
    for (std::size_t t = 0; t < kTakes; ++t) {
        const Measures& m = row.m[t];
        const double loud = m.loudness.integrated;
        if (loud < -70) row.faults += " silent";
        // The fixed-point band filters keep a floor far below the held level.
        if (row.gated && (m.tailDb > loud - 30 || m.tailDb > -60))
            row.faults += " open-after-release";
        if (m.corr < 0.3) row.faults += " envelopes";
        if (held && std::fabs(loud - medians[t]) > takes[t].tolerance) row.faults += " loudness";
        if (held && m.loudness.truePeak > kMaxTruePeak) row.faults += " true-peak";
    }
    if (held && row.lowMargin < kLowUnderLoudness) row.faults += " low-while-playing";
    // Also where a path that the keys do not close (the ring modulator on the voice)
    // goes on with the voice after release.
    if (held && row.lowTail > kLowTailDb) row.faults += " low-after-release";
    if (row.tick > kTickAllowance) row.faults += " onset-tick";
    if (row.fold < kFoldMargin) row.faults += " fold";
}

void printTable(const std::vector<Row>& rows, const std::array<double, kTakes>& medians) {
    std::printf("voices %.1f dBFS RMS, %d voices; median loudness %.1f LUFS synthetic, %.1f LUFS "
                "speech\n",
                kVoiceDb, kVoices, medians[0], medians[1]);
    std::printf("%-22s | %-27s | %-27s |\n", "", "synthetic voice", "recorded speech");
    std::printf("%-22s | %6s %6s %6s %5s | %6s %6s %6s %5s | %6s %6s %6s %6s %6s  %s\n", "preset",
                "LUFS", "dBTP", "ST rng", "corr", "LUFS", "dBTP", "ST rng", "corr", "<30Hz",
                "tail30", "tick", "fold", "morph", "result");
    for (const Row& row : rows) {
        std::printf("%-22s |", row.preset->id.c_str());
        for (const Measures& m : row.m)
            std::printf(" %6.1f %6.1f %6.1f %5.2f |", m.loudness.integrated, m.loudness.truePeak,
                        m.loudness.shortTermRange, m.corr);
        char morph[16] = "     -";
        if (row.preset->morph.targetCount > 0)
            std::snprintf(morph, sizeof morph, "%6.2f", row.morph);
        std::printf(" %6.1f %6.1f %6.1f %6.1f %s  %s%s\n", row.lowMargin,
                    std::max(row.lowTail, -199.9), row.tick, std::min(row.fold, 199.9), morph,
                    row.faults.empty() ? "ok" : row.faults.c_str() + 1,
                    listed(kReportedOnly, row.preset->id) ? " (reported only)" : "");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <preset folder> <speech WAV> [<wav folder>]\n", argv[0]);
        return 100;
    }
    const std::string dir = argv[1];
    const std::string wavDir = argc > 3 ? argv[3] : "";
    if (!wavDir.empty()) std::filesystem::create_directories(wavDir);
    const PresetBank bank =
        loadPresetBank(readFile(dir + "/shipped.txt"),
                       [&](const std::string& name) { return readFile(dir + "/" + name); });
    if (!bank.errors.empty()) {
        std::fprintf(stderr, "%s", bank.errors.c_str());
        return 100;
    }
    const std::vector<float> speech = readSpeech(argv[2]);
    if (speech.size() < 16000 * 6) {
        std::fprintf(stderr, "%s: not a 16 kHz 16-bit mono recording of six seconds or more\n",
                     argv[2]);
        return 100;
    }
    const std::vector<float> upsampled = upsampleSpeech(speech);
    const double speechSeconds = static_cast<double>(upsampled.size()) / kRate;
    const std::array<Take, kTakes> takes{
        makeTake("synthetic", kSyntheticTolerance, syntheticVoice(samplesAt(6.6)), 5.0),
        makeTake("speech", kRealTolerance, upsampled, speechSeconds - 1.6)};

    std::vector<Row> rows;
    for (const auto& owned : bank.presets) rows.push_back(audition(*owned, takes, wavDir));
    std::array<double, kTakes> medians{};
    for (std::size_t t = 0; t < kTakes; ++t) {
        std::vector<double> held;
        for (const Row& r : rows)
            if (!listed(kReportedOnly, r.preset->id)) held.push_back(r.m[t].loudness.integrated);
        medians[t] = median(held);
    }
    int failures = 0;
    for (Row& row : rows) {
        judge(row, takes, medians);
        failures += !row.faults.empty();
    }
    printTable(rows, medians);
    return failures;
}
