/*
 * Checks how the shipped list is parsed and how a bank is built from it through a loader function.
 * The tests replace the embedded data with an in-memory map of file names to texts, so that
 * missing, empty and broken documents can be staged at will. The bank collects the presets that
 * parse and gathers one error line for each that does not, and it falls back to a single init
 * preset when none is left. The last test goes to the real embedded files.
 */
#include "plugin/preset_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace zarn {
namespace {

// A small valid document with its own id and name.
std::string document(const std::string& id, const std::string& name) {
    std::string knobs;
    for (int k = 0; k < 7; ++k) knobs += R"({"label": "K", "value": 0, "targets": []},)";
    // Every knob was added with a trailing comma, and JSON allows none after the last element.
    knobs.pop_back();
    return R"({"format": "zarn-preset 1", "id": ")" + id + R"(", "name": ")" + name +
           R"(", "credit": "Quorvane", "status": "exact",
  "voices": {"default": 2}, "synthesis": "per voice", "carrier": "internal",
  "blocks": [{"block": "b", "fields": {"arch.synthesis": 0, "midi.voices": 2}}],
  "knobs": [)" +
           knobs + R"(], "morph": {"label": "Morph", "value": 0, "midi": "none", "targets": []}})";
}

// The loader captures this, so the Files object must outlive it. An unknown name gives an empty
// string, the same answer as a file with no text. The transparent comparator lets find take the
// string_view directly.
struct Files {
    std::map<std::string, std::string, std::less<>> texts;
    FileLoader loader() const {
        return [this](std::string_view name) {
            const auto it = texts.find(name);
            return it == texts.end() ? std::string() : it->second;
        };
    }
};

std::vector<std::string> ids(const PresetBank& bank) {
    std::vector<std::string> out;
    for (const auto& p : bank.presets) out.push_back(p->id);
    return out;
}

TEST(ShippedList, TrimsLinesAndSkipsBlanksAndComments) {
    // Covers the line ends a list may carry: LF, CRLF and a lone CR, which here separates
    // cylon-vocoder from unvoiced, and a last line with no end at all. A # starts a comment even
    // after leading blanks.
    const std::string list = "# Presets embedded in the plugin, in program order.\n"
                             "wp-vocoder\r\n"
                             "  basic-vocoder\t \n"
                             "\n"
                             "   \n"
                             "#squares\n"
                             "  # indented comment\n"
                             "cylon-vocoder\r"
                             "unvoiced";
    EXPECT_EQ(shippedIds(list), (std::vector<std::string>{"wp-vocoder", "basic-vocoder",
                                                          "cylon-vocoder", "unvoiced"}));
    EXPECT_TRUE(shippedIds("").empty());
    EXPECT_TRUE(shippedIds("\r\n\r\n# only\n").empty());
}

TEST(PresetBank, LoadsTheListedDocumentsInOrder) {
    Files files;
    // Trims to b, a, a blank line, a comment and b again. The file c.json exists but is not
    // listed, so it must not appear in the bank.
    files.texts["shipped.txt"] = "# list\r\n b \r\na\n\n#c\n b\n";
    files.texts["a.json"] = document("a", "Alpha");
    files.texts["b.json"] = document("bee", "Bravo"); // the document names itself
    files.texts["c.json"] = document("c", "Charlie");
    const auto bank = buildPresetBank(files.loader());
    EXPECT_EQ(ids(bank), (std::vector<std::string>{"bee", "a", "bee"})); // twice listed, twice
    EXPECT_EQ(bank.presets[1]->name, "Alpha");
    EXPECT_EQ(bank.presets[1]->defaultVoices, 2);
    EXPECT_EQ(bank.errors, "");
}

TEST(PresetBank, ReportsMissingAndBrokenDocuments) {
    Files files;
    files.texts["shipped.txt"] = "gone\na\nbroken\nempty\n";
    files.texts["a.json"] = document("a", "Alpha");
    files.texts["broken.json"] = R"({"format": "zarn-preset 2"})";
    files.texts["empty.json"] = "";
    // A failure skips that document and the loop goes on, so a still loads and the errors follow
    // list order. An empty text is reported as not embedded, just like a missing one.
    const auto bank = buildPresetBank(files.loader());
    EXPECT_EQ(ids(bank), std::vector<std::string>{"a"});
    EXPECT_EQ(bank.errors, "gone: not embedded\n"
                           "broken: unsupported format zarn-preset 2\n"
                           "empty: not embedded\n");
}

TEST(PresetBank, FallsBackToInitWhenNothingLoads) {
    struct Case {
        const char* name;
        std::map<std::string, std::string, std::less<>> texts;
        const char* errorsStart; // the parser's own message follows for y
        long errorLines;
    };
    const Case cases[] = {
        {"every id fails", {{"shipped.txt", "x\ny\n"}, {"y.json", "{"}}, "x: not embedded\ny: ", 2},
        {"no list", {}, "", 0},
        {"empty list", {{"shipped.txt", "# nothing\n"}}, "", 0},
    };
    // Failing ids leave their errors beside the init preset, two lines for x and y, while an
    // absent list or one with comments only is no error and leaves the text empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Files files{c.texts};
        const auto bank = buildPresetBank(files.loader());
        ASSERT_EQ(bank.presets.size(), 1u);
        const Preset& init = *bank.presets[0];
        EXPECT_EQ(init.id, "init");
        EXPECT_EQ(init.name, "Init");
        EXPECT_EQ(init.credit, "Quorvane");
        EXPECT_TRUE(init.patch == initPatch());
        EXPECT_EQ(init.defaultVoices, initPatch().midiVoices);
        EXPECT_EQ(bank.errors.rfind(c.errorsStart, 0), 0u) << bank.errors;
        EXPECT_EQ(std::count(bank.errors.begin(), bank.errors.end(), '\n'), c.errorLines);
    }
}

TEST(EmbeddedFiles, AreFoundByTheirSourceFileName) {
    const auto list = embeddedFile("shipped.txt");
    EXPECT_EQ(list.rfind("# Presets embedded in the plugin, in program order.\n", 0), 0u);
    EXPECT_EQ(list.find('\0'), std::string::npos); // the stored NUL is not part of the text
    EXPECT_EQ(embeddedFile("shipped_txt"), "");    // a resource name, not a file name
    EXPECT_EQ(embeddedFile("missing.json"), "");
    EXPECT_EQ(embeddedFile(""), "");
}

} // namespace
} // namespace zarn
