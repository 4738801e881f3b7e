// Renders a short demo through the LV2 host: a spoken phrase from a WAV file as the voice
// and a held chord as MIDI, written as a 48 kHz stereo WAV.
// Usage: zarn_lv2_render <bundle directory> <plug-in URI> <voice.wav> <out.wav>
#include "lv2_host.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
// Also the maximum block length given to the Instance, so the render loop must not pass more
// frames than this.
constexpr int kBlock = 512;

// Builds the value byte by byte, so the host's own byte order does not matter: 80 BB 00 00 gives
// 48000.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

// The first channel of a 16-bit or float WAV file, and its rate; empty on any fault.
std::vector<float> readWav(const std::string& path, double& rate) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> d{std::istreambuf_iterator<char>(in), {}};
    // A file that cannot be opened reads as zero bytes and ends here too.
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 ||
        std::memcmp(d.data() + 8, "WAVE", 4) != 0)
        return {};
    int format = 0, channels = 0, bits = 0;
    for (std::size_t at = 12; at + 8 <= d.size();) {
        const std::uint32_t size = le32(&d[at + 4]);
        const std::size_t body = at + 8;
        // Cuts a chunk that claims more than the file holds: with 1000 bytes declared and 600
        // present, the 600 are used.
        const std::size_t end = std::min(d.size(), body + size);
        if (std::memcmp(&d[at], "fmt ", 4) == 0 && size >= 16 && body + 16 <= d.size()) {
            format = le16(&d[body]);
            channels = le16(&d[body + 2]);
            rate = le32(&d[body + 4]);
            bits = le16(&d[body + 14]);
        } else if (std::memcmp(&d[at], "data", 4) == 0 && channels > 0) {
            std::vector<float> out;
            // Bytes from one sample of the first channel to the next, 4 for 16-bit stereo. Below 8
            // bits it is 0, and the loop's frame > 0 test keeps it from running forever.
            const std::size_t frame = std::size_t(channels) * std::size_t(bits / 8);
            for (std::size_t p = body; frame > 0 && p + frame <= end; p += frame) {
                if (format == 1 && bits == 16)
                    out.push_back(float(std::int16_t(le16(&d[p]))) / 32768.0f);
                else if (format == 3 && bits == 32) {
                    float f;
                    // Copied because the bytes need not be aligned for a float.
                    std::memcpy(&f, &d[p], 4);
                    out.push_back(f);
                } else
                    return {};
            }
            return out;
        }
        // Chunks start at even offsets: a body of 5 bytes is followed by one pad byte, so the walk
        // moves on by 6.
        at = body + size + (size & 1);
    }
    return {};
}

void put16(std::ofstream& o, std::uint16_t v) {
    const char b[2] = {char(v & 0xFF), char(v >> 8)};
    o.write(b, 2);
}
void put32(std::ofstream& o, std::uint32_t v) {
    put16(o, std::uint16_t(v & 0xFFFF));
    put16(o, std::uint16_t(v >> 16));
}

// Writes 16-bit stereo. Both channels must have the same length, as left's size sets the frame
// count for both.
bool writeWav(const std::string& path, const std::vector<float>& left,
              const std::vector<float>& right) {
    std::ofstream o(path, std::ios::binary);
    const auto frames = std::uint32_t(left.size());
    o.write("RIFF", 4);
    // The bytes after this field: 4 for "WAVE", 24 for the fmt chunk, 8 for the data header, then
    // 4 per frame.
    put32(o, 36 + frames * 4);
    o.write("WAVEfmt ", 8);
    put32(o, 16);
    put16(o, 1);
    put16(o, 2);
    put32(o, std::uint32_t(kRate));
    put32(o, std::uint32_t(kRate) * 4);
    put16(o, 4);
    put16(o, 16);
    o.write("data", 4);
    put32(o, frames * 4);
    const auto sample = [](float x) {
        // Clamped first, because a louder sample would not fit 16 bits. 0.5 becomes 16384, and -1
        // becomes -32767.
        return std::uint16_t(std::int16_t(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f)));
    };
    for (std::uint32_t i = 0; i < frames; ++i) {
        put16(o, sample(left[i]));
        put16(o, sample(right[i]));
    }
    return bool(o);
}

} // namespace

// Exits with 2 for a wrong argument count and 1 when a later step fails. The output file is
// written after the whole render has passed its checks.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <bundle directory> <plug-in URI> <voice.wav> <out.wav>\n",
                     argv[0]);
        return 2;
    }
    double voiceRate = 0;
    const std::vector<float> phrase = readWav(argv[3], voiceRate);
    // The rate starts at 0, so this check also keeps the division by voiceRate below from dividing
    // by zero.
    if (phrase.empty() || voiceRate < 8000) {
        std::fprintf(stderr, "%s: no 16-bit or float WAV voice in %s\n", argv[0], argv[3]);
        return 1;
    }

    // The voice at the host rate (linear interpolation is plenty for a spoken demo),
    // with a little room before and after.
    const std::size_t lead = std::size_t(0.25 * kRate), tail = std::size_t(0.8 * kRate);
    // The phrase's length in output frames: 44100 samples at 44100 Hz become 48000.
    const auto spoken = std::size_t(double(phrase.size()) * kRate / voiceRate);
    std::vector<float> voice(lead + spoken + tail, 0.0f);
    for (std::size_t i = 0; i < spoken; ++i) {
        // Position in the source. For a 24000 Hz voice, i = 3 gives x = 1.5, so k = 1 and the
        // result lies halfway between samples 1 and 2.
        const double x = double(i) * voiceRate / kRate;
        const auto k = std::size_t(x);
        const double f = x - double(k);
        const float a = phrase[std::min(k, phrase.size() - 1)];
        // The last sample has no right neighbour, so it is blended with itself.
        const float b = phrase[std::min(k + 1, phrase.size() - 1)];
        voice[lead + i] = float(a + (b - a) * f);
    }

    zarn::host::World world(argv[1]);
    const LilvPlugin* plugin = world.find(argv[2]);
    if (plugin == nullptr) {
        std::fprintf(stderr, "%s: no plug-in %s in %s\n", argv[0], argv[2], argv[1]);
        return 1;
    }
    // Declared after world, so it is destroyed first, while the map it uses still exists.
    zarn::host::Instance instance(world, plugin, kRate, kBlock);
    if (!instance.ok()) {
        std::fprintf(stderr, "%s: the plug-in did not instantiate\n", argv[0]);
        return 1;
    }

    // A minor chord over the first half of the phrase, then F major; released near the end.
    struct Timed {
        std::size_t at;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Timed> events;
    const auto chord = [&](std::size_t at, std::initializer_list<int> keys, bool on) {
        for (int key : keys)
            events.push_back(
                {at,
                 {std::uint8_t(on ? 0x90 : 0x80), std::uint8_t(key), std::uint8_t(on ? 96 : 0)}});
    };
    // The release comes 0.4 s before the end, which leaves time for the notes to fade.
    const std::size_t change = lead + spoken / 2, release = voice.size() - tail / 2;
    chord(lead / 2, {45, 52, 57, 60, 64}, true);
    // The old chord must go off before the new one comes on: keys 57 and 60 are in both, and the
    // other order would release them at once. The calls also run in time order, which the loop
    // below relies on.
    chord(change, {45, 52, 57, 60, 64}, false);
    chord(change, {41, 53, 57, 60, 65}, true);
    chord(release, {41, 53, 57, 60, 65}, false);

    std::vector<float> left(voice.size()), right(voice.size());
    std::size_t next = 0;
    for (std::size_t pos = 0; pos < voice.size(); pos += kBlock) {
        const int n = int(std::min<std::size_t>(kBlock, voice.size() - pos));
        std::vector<zarn::host::MidiEvent> midi;
        // Hands over the events that fall in this block, with their offset inside it: the one at
        // frame 6000 lands in the block starting at 5632, at offset 368.
        for (; next < events.size() && events[next].at < pos + std::size_t(n); ++next)
            midi.push_back({int(events[next].at - pos), events[next].bytes});
        // The output knob 6 dB down leaves room for a five-note chord.
        std::vector<zarn::host::ParamSet> params;
        if (pos == 0) params.push_back({0, std::string(argv[2]) + ":output", -6.0f});
        // The same voice feeds both inputs.
        instance.run(n, &voice[pos], &voice[pos], &left[pos], &right[pos], midi, params);
    }

    double peak = 0, energy = 0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        // Tested before the peak, since comparisons with NaN are false and std::max could pass
        // over one.
        if (!std::isfinite(left[i]) || !std::isfinite(right[i])) {
            std::fprintf(stderr, "%s: the output is not finite\n", argv[0]);
            return 1;
        }
        peak = std::max({peak, double(std::fabs(left[i])), double(std::fabs(right[i]))});
        energy += double(left[i]) * left[i] + double(right[i]) * right[i];
    }
    const double rms = std::sqrt(energy / double(2 * left.size()));
    // 1e-3 is -60 dBFS. Stopping here also keeps log10 below away from zero.
    if (peak < 1e-3) {
        std::fprintf(stderr, "%s: the demo came out silent\n", argv[0]);
        return 1;
    }
    if (!writeWav(argv[4], left, right)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[4]);
        return 1;
    }
    std::printf("Rendered %s: %.1f s at 48 kHz, peak %.1f dBFS, RMS %.1f dBFS%s\n", argv[4],
                double(left.size()) / kRate, 20 * std::log10(peak), 20 * std::log10(rms),
                peak > 1.0 ? " (clipped in the file)" : "");
    return 0;
}
