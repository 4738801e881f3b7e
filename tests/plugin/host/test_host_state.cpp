// Saved states edited by hand or garbled, restored through lilv into the built bundle, and
// the host's calls around them: nothing a session holds may abort, hang or over-read, nor
// leave a save that differs from the processor's own.
#include "lv2_host.h"
#include "state_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zarn::host {
namespace {

// Both values come from macros that the build has to define: the bundle the shared world loads,
// and the URI that finds the plugin in it and prefixes its parameter keys.
const std::string kBundle = ZARN_TEST_BUNDLE;
const std::string kUri = ZARN_TEST_URI;
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// Built on first use and then shared by every instance of the run, so the bundle is loaded once
// per process. It outlives the instances, which the tests hold as locals.
World& world() {
    static World w(kBundle);
    return w;
}

// The two lengths are separate so that a test can announce an extreme maximum while play() goes on
// passing blocks of 512 frames.
std::unique_ptr<Instance> make(int maxBlock = kBlock, std::int32_t announced = 0) {
    return std::make_unique<Instance>(world(), world().find(kUri), kRate, maxBlock, announced);
}

std::string param(const char* id) {
    return kUri + ":" + id;
}

// A three-byte message on the first MIDI channel; a note-on has velocity 100. The key is cast
// without a check, so callers keep it within 0 to 127.
std::vector<std::uint8_t> note(int key, bool on) {
    return {std::uint8_t(on ? 0x90 : 0x80), std::uint8_t(key), std::uint8_t(on ? 100 : 0)};
}

// The largest output magnitude over some blocks of a steady voice; NaN on a non-finite
// sample.
float play(Instance& in, int blocks, const std::vector<MidiEvent>& first = {}) {
    std::vector<float> v(kBlock), l(kBlock), r(kBlock);
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b) {
        // The phase runs on from block to block, so the sine has no jump at a block edge. It
        // starts again at zero with each call to play().
        for (int i = 0; i < kBlock; ++i)
            v[std::size_t(i)] = 0.2f * float(std::sin(0.05 * double(b * kBlock + i)));
        // Events go in with the first block only. A note-on without its note-off therefore stays
        // held through the remaining blocks and after play() returns.
        in.run(kBlock, v.data(), v.data(), l.data(), r.data(),
               b == 0 ? first : std::vector<MidiEvent>{});
        for (int i = 0; i < kBlock; ++i)
            for (float s : {l[std::size_t(i)], r[std::size_t(i)]}) {
                // Checked by hand because std::max(peak, NaN) gives back peak, so a NaN sample
                // would otherwise vanish from the result.
                if (!std::isfinite(s)) return NAN;
                peak = std::max(peak, std::fabs(s));
            }
    }
    return peak;
}

// An instance whose state differs from the defaults everywhere a state reaches.
std::unique_ptr<Instance> shaped() {
    auto in = make();
    // Values set through a processed block, as a host would automate them. Were the state left at
    // its defaults, a refused restore that reset everything would save the same string and go
    // unnoticed.
    in->run(kBlock, nullptr, nullptr, nullptr, nullptr, {},
            {{0, param("knob3"), 99.0f}, {0, param("output"), -3.5f}, {0, param("voices"), 9.0f}});
    return in;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Callers supply the opening tag. The first 29 characters are exactly the PARAM element, and the
// foreign-root form cuts there to drop the end tag, so a change of length here has to be followed
// there.
const std::string kParamTail = "<PARAM id=\"knob1\" value=\"5\"/></ZarnVocoder>";

struct Form {
    // Shown in the failure trace, since many of the stored strings are huge or unprintable.
    const char* name;
    std::string stored; // the string as the host holds it
};

// Refused by the entry layer with a state error; the next save is the one before, byte for
// byte.
std::vector<Form> storedStringForms() {
    const std::string valid = storedState("<ZarnVocoder>" + kParamTail);
    // A stored string is a byte count, a dot and the encoded bytes. Keeping only what follows the
    // dot lets the forms below put a false count before a sound body.
    const std::string body = valid.substr(valid.find('.') + 1);
    const std::string save = storedState(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ZarnVocoder stateVersion=\"2\">" + kParamTail);
    // Base 64 carries 6 bits a character, so 400000 characters hold exactly the 300000 bytes
    // announced, and only the cap can refuse that form. A body of 100 characters holds at most 75
    // bytes, so its own length is too large a count. 2147483648 is one past the largest signed
    // 32-bit value, and 4294967295 becomes -1 when cut to 32 bits. The NUL is built with
    // std::string(1, '\0') because a plain literal would end at it.
    return {
        // Counts the framework would allocate as given.
        {"-1.ABCD", "-1.ABCD"},
        {"999999999999.ABCD", "999999999999.ABCD"},
        {"2147483648.ABCD", "2147483648.ABCD"},
        {"4294967295.ABCD", "4294967295.ABCD"},
        {"-2147483648.ABCD", "-2147483648.ABCD"},
        {"32 nines", std::string(32, '9') + ".ABCD"},
        {"a valid body behind -1.", "-1." + body},
        {"2000000000.", "2000000000."},
        {"2000000000. with a valid body", "2000000000." + body},
        {"a count past the body", std::to_string(body.size()) + "." + body},
        {"a count past the cap", "300000." + std::string(400000, 'A')},
        {"+5.", "+5." + body},
        {" 5.", " 5." + body},
        {"0x10.", "0x10." + body},
        // The string itself.
        {"empty", ""},
        {"a dot", "."},
        {"no dot", "ABCD"},
        {"non-base-64", "20.not base-64 at all!"},
        {"truncated", save.substr(0, save.size() / 2)},
        {"a NUL in the body", valid.substr(0, valid.size() - 3) + std::string(1, '\0') + "AA"},
        {"100 MB", "100000000." + std::string(100'000'000, 'A')},
    };
}

// Ignored by the processor; the next save is the one before.
std::vector<Form> textForms() {
    const std::string save = storedState(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ZarnVocoder stateVersion=\"2\">" + kParamTail);
    // Apart from the lying length, which claims 0xFFFFFFFF for 14 characters, the faults lie in
    // the text and not in its wrapping. The backslash in <?\?> keeps the compiler from seeing a
    // trigraph. The truncated text stops after 30 characters, just behind id="knob1" and inside
    // the tag. Eight nested elements below the root make nine levels.
    return {
        {"9-byte loop <Z><?\?>e", storedState("<Z><?\?>e")},
        {"<ZarnVocoder><?x?>e", storedState("<ZarnVocoder><?x?>e")},
        {"a processing instruction after the declaration",
         storedState("<?xml version=\"1.0\"?><?pi x?><ZarnVocoder>" + kParamTail)},
        {"a processing instruction inside", storedState("<ZarnVocoder><?pi?>" + kParamTail)},
        {"<e>\\xff", storedState("<e>\xff")},
        {"<ZarnVocoder>\\xfc", storedState("<ZarnVocoder>\xfc")},
        {"an overlong slash", storedState("<ZarnVocoder a=\"\xc0\xaf\">" + kParamTail)},
        {"a surrogate", storedState("<ZarnVocoder a=\"\xed\xa0\x80\">" + kParamTail)},
        {"a NUL in the text", storedState("<ZarnVocoder>" + std::string(1, '\0') + kParamTail)},
        {"truncated text", storedState(("<ZarnVocoder>" + kParamTail).substr(0, 30))},
        {"100000 deep", storedState("<ZarnVocoder>" + repeat("<a>", 100000))},
        {"nine deep",
         storedState("<ZarnVocoder>" + repeat("<a>", 8) + repeat("</a>", 8) + kParamTail)},
        {"DOCTYPE", storedState("<!DOCTYPE ZarnVocoder><ZarnVocoder>" + kParamTail)},
        {"entities", storedState("<?xml version=\"1.0\"?><!DOCTYPE z [<!ENTITY a \"aaaa\">]>"
                                 "<ZarnVocoder preset=\"&a;\"/>")},
        {"quotes out of step (a loop found by fuzzing)",
         storedState("<ZarnVocoder><PARAM id=\"k=\"knob1\" value=\"5\"/><X><?>e</ZarnVocoder>")},
        {"an attribute without a value", storedState("<ZarnVocoder a>" + kParamTail)},
        {"attributes run together", storedState("<ZarnVocoder a=\"1\"b=\"2\">" + kParamTail)},
        {"two roots", storedState("<ZarnVocoder/><ZarnVocoder>" + kParamTail)},
        {"text after the root", storedState("<ZarnVocoder>" + kParamTail + "x")},
        {"unclosed", storedState("<ZarnVocoder><PARAM id=\"knob1\" value=\"5\"/>")},
        {"crossed end tags", storedState("<ZarnVocoder><a></ZarnVocoder></a>")},
        {"a foreign root", storedState("<Other>" + kParamTail.substr(0, 29) + "</Other>")},
        {"no element", storedState("just text")},
        {"a lying text length", juceBase64(stateBytes("<ZarnVocoder/>", 0xFFFFFFFF))},
        {"over 256 KiB",
         storedState("<ZarnVocoder a=\"" + std::string(262144, 'x') + "\">" + kParamTail)},
    };
}

// Read, and saved back as the processor's own.
std::vector<Form> readForms() {
    // Supplies a sound root, so that a form differs only in its children. The form with foreign
    // attributes writes its own root.
    const auto state = [](const std::string& inside) {
        return storedState("<ZarnVocoder stateVersion=\"2\">" + inside + "</ZarnVocoder>");
    };
    // The 7000 children are 29 characters each, about 203000 in all, which stays below the 256 KiB
    // refused among the text forms. The PARAM inside the CDATA section is character data, not an
    // element.
    return {
        {"a duplicated attribute", state("<PARAM id=\"knob4\" id=\"knob1\" value=\"5\"/>")},
        {"abc", state("<PARAM id=\"knob2\" value=\"abc\"/>")},
        {"1e-320", state("<PARAM id=\"input\" value=\"1e-320\"/>")},
        {"out of range", state("<PARAM id=\"voices\" value=\"1e9\"/><PARAM id=\"knob1\" "
                               "value=\"-7\"/><PARAM id=\"output\" value=\"-inf\"/>")},
        {"off the grid", state("<PARAM id=\"knob5\" value=\"17.5\"/><PARAM id=\"input\" "
                               "value=\"3.14159\"/>")},
        {"7000 extra children", state(repeat("<PARAM id=\"knob9\" value=\"1\"/>", 7000))},
        {"foreign attributes", storedState("<ZarnVocoder stateVersion=\"2\" x=\"y\">"
                                           "<PARAM id=\"knob6\" value=\"3\" extra=\"1\"/>"
                                           "<Other/></ZarnVocoder>")},
        {"a comment and a CDATA section",
         state("<!-- a comment --><![CDATA[<PARAM id=\"knob1\" value=\"9\"/>]]>")},
    };
}

// The entry layer knows the framework's ports by index: the audio outputs it silences when
// a run fails, and where the ports of its own begin.
TEST(HostState, TheFrameworksPortsComeFirstInTheEntryLayersOrder) {
    // The position in the array is the port index, so the audio outputs are ports 2 and 3 and the
    // list ends at 8.
    const char* symbols[] = {"audio_in_1", "audio_in_2", "audio_out_1",  "audio_out_2", "in",
                             "out",        "latency",    "freeWheeling", "enabled"};
    const LilvPlugin* plugin = world().find(kUri);
    // An assertion that stops the test, because the loop looks ports up by index and needs them to
    // exist. More ports may follow.
    ASSERT_GE(lilv_plugin_get_num_ports(plugin), std::size(symbols));
    for (std::uint32_t i = 0; i < std::size(symbols); ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), symbols[i]);
    }
}

TEST(HostState, MalformedStatesAreRefusedAndLeaveTheSaveAsItWas) {
    // One instance goes through all the forms, so damage that builds up over several restores
    // shows too. A changed save carries over into later forms, which makes the first failing form
    // the one to study.
    auto in = shaped();
    const std::string before = in->saveState();
    ASSERT_FALSE(before.empty());
    for (const bool byTheEntry : {true, false}) {
        for (const auto& form : byTheEntry ? storedStringForms() : textForms()) {
            SCOPED_TRACE(form.name);
            const bool restored = in->restoreState(form.stored);
            // For the text forms the result is left open: the processor ignores them, and only the
            // unchanged save counts.
            if (byTheEntry) {
                EXPECT_FALSE(restored);
            }
            // Audio runs between restore and save, so that a change taken up only while processing
            // still reaches the comparison.
            const float peak = play(*in, 2, {{0, note(57, true)}});
            EXPECT_TRUE(std::isfinite(peak));
            const std::string after = in->saveState();
            EXPECT_EQ(after, before);
            // The instance's own save must be accepted and must come back unchanged.
            EXPECT_TRUE(in->restoreState(after));
            EXPECT_EQ(in->saveState(), after);
        }
    }
}

TEST(HostState, OddStatesAreReadCanonically) {
    for (const auto& form : readForms()) {
        SCOPED_TRACE(form.name);
        // A new instance for each form, since these states are meant to change it.
        auto in = shaped();
        const std::string before = in->saveState();
        EXPECT_TRUE(in->restoreState(form.stored));
        EXPECT_TRUE(std::isfinite(play(*in, 2, {{0, note(57, true)}})));
        const std::string first = in->saveState();
        // The 64 spare characters allow for values that take more digits. Any kept copy of the
        // 7000 extra children would go far beyond them.
        EXPECT_LT(first.size(), before.size() + 64); // 15 parameters and nothing else
        EXPECT_TRUE(in->restoreState(first));
        // Saving what was just read must give the same string; a value rounded anew on each pass
        // would drift here.
        const std::string second = in->saveState();
        EXPECT_EQ(second, first);
        EXPECT_TRUE(in->restoreState(second));
        EXPECT_EQ(in->saveState(), second);
    }
}

TEST(HostState, ActivateAfterDeactivateStartsAfresh) {
    auto in = make();
    // The voice input is running, so exact silence shows that nothing of it leaks through without
    // a note.
    EXPECT_EQ(play(*in, 20), 0.0f) << "a fresh instance plays without notes";
    EXPECT_GT(play(*in, 20, {{0, note(48, true)}, {0, note(55, true)}, {0, note(64, true)}}),
              0.01f);
    // The chord gets no note-off, so only this pair of calls can end it.
    in->deactivate();
    in->activate();
    // 40 blocks are 20480 frames, about 0.43 s; comparing with exact zero also rules out a
    // decaying tail.
    EXPECT_EQ(play(*in, 40), 0.0f) << "the chord held before deactivate still sounds";
    // Proves the silence above was not that of an instance that no longer plays.
    EXPECT_GT(play(*in, 20, {{0, note(60, true)}}), 0.01f);
}

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    // The first two fields are total and resident size, both counted in pages, hence the
    // multiplication by the page size.
    statm >> pages >> resident;
    return resident * std::size_t(sysconf(_SC_PAGESIZE));
}

TEST(HostState, AnAbsurdMaximumBlockLengthIsRefusedWithinBoundedMemory) {
    constexpr std::size_t kBound = 400u << 20;
    // At 2^27 frames a single channel of floats takes 512 MiB, more than the 400 MiB bound once it
    // is written to. The others are the largest 32-bit value and a negative one.
    for (const std::int32_t announced : {std::int32_t{1} << 27, std::int32_t{0x7FFFFFFF}, -1}) {
        SCOPED_TRACE(announced);
        const std::size_t start = residentBytes();
        const auto in = make(kBlock, announced);
        EXPECT_FALSE(in->ok());
        // Measured while the refused instance is still alive. The minimum keeps the unsigned
        // difference from wrapping: with 120 MiB at the start and 100 MiB now, it gives 0.
        EXPECT_LT(residentBytes() - std::min(residentBytes(), start), kBound);
    }
    // The counterpart: 2^20 frames, large but still accepted, so the refusal cannot be met by
    // turning down every large length.
    const auto big = make(kBlock, std::int32_t{1} << 20);
    EXPECT_TRUE(big->ok());
    EXPECT_TRUE(std::isfinite(play(*big, 2, {{0, note(57, true)}})));
}

} // namespace
} // namespace zarn::host
