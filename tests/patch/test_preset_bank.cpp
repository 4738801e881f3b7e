/*
 * Checks how a text list of ids becomes a bank of presets. The list is split into ids, a source
 * function is asked for one document per id, and each document either becomes a preset or adds a
 * line to the error text. A small in-memory source replaces the real one and records the names it
 * was asked for, so order and repeats can be checked.
 */
#include "patch/preset_bank.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zarn {
namespace {

using Ids = std::vector<std::string>;

// The variants use LF, CRLF, lone CR, missing final line ends, and spaces or tabs around ids and
// before the comment sign.
TEST(ShippedIds, LineEndsBlanksCommentsAndSpacesGiveTheSameList) {
    const Ids expected{"basic-vocoder", "squares", "unvoiced"};
    const char* variants[] = {
        "# list\nbasic-vocoder\nsquares\nunvoiced\n",
        "# list\r\nbasic-vocoder\r\nsquares\r\nunvoiced\r\n",
        "# list\rbasic-vocoder\rsquares\runvoiced\r",
        "basic-vocoder\nsquares\nunvoiced",
        "\n\n# list\n\n  basic-vocoder\t\n   \n\t squares \n#unvoiced-not\n  # more\nunvoiced\n\n",
        " \t# list\r\n\r\nbasic-vocoder \r\nsquares\r\n\r\n\tunvoiced",
    };
    for (const char* text : variants) EXPECT_EQ(shippedIds(text), expected) << text;
    EXPECT_TRUE(shippedIds("").empty());
    EXPECT_TRUE(shippedIds("\r\n \t\n# only a comment\n").empty());
    // An id listed twice stays twice: it gives two programs.
    EXPECT_EQ(shippedIds("squares\nsquares\n"), (Ids{"squares", "squares"}));
}

// Builds the smallest document these tests need. Knob A must stand at 60 because the parser
// compares it with the stored osc1.coarse. Id and name are inserted without escaping, so they must
// not contain quotes or backslashes.
std::string documentFor(const std::string& id, const std::string& name) {
    return R"({"format": "zarn-preset 1", "id": ")" + id + R"(", "name": ")" + name +
           R"(", "credit": "Quorvane", "status": "exact",
  "blocks": [{"fields": {"osc1.coarse": 60}}], "synthesis": "per voice",
  "carrier": "internal", "voices": {"default": 1},
  "knobs": [{"label": "A", "value": 60, "targets": [{"field": "osc1.coarse", "min": 0, "max": 127}]},
            {"label": "B", "value": 0, "targets": []}, {"label": "C", "value": 0, "targets": []},
            {"label": "D", "value": 0, "targets": []}, {"label": "E", "value": 0, "targets": []},
            {"label": "F", "value": 0, "targets": []}, {"label": "G", "value": 0, "targets": []}],
  "morph": {"label": "Morph", "value": 0, "midi": "none", "targets": []}})";
}

struct Files {
    std::map<std::string, std::string> files;
    std::vector<std::string> asked;
    // The function captures this, so the Files object must outlive it. An unknown name gives an
    // empty string, just like an empty document.
    DocumentSource source() {
        return [this](const std::string& name) {
            asked.push_back(name);
            auto it = files.find(name);
            return it == files.end() ? std::string() : it->second;
        };
    }
};

TEST(PresetBank, LoadsInListOrderAndReportsEachFailure) {
    Files f;
    f.files["one.json"] = documentFor("first", "First");
    f.files["two.json"] = documentFor("second", "Second");
    f.files["empty.json"] = "";
    f.files["bad.json"] = R"({"format": "zarn-preset 2"})";
    const PresetBank bank =
        loadPresetBank("# order\r\n two \r\nmissing\nempty\none\nbad\ntwo\n", f.source());

    // The extension is added to each id, and "two" is requested again for its second entry. The
    // failures in between do not stop the loading.
    EXPECT_EQ(f.asked,
              (Ids{"two.json", "missing.json", "empty.json", "one.json", "bad.json", "two.json"}));
    ASSERT_EQ(bank.presets.size(), 3u);
    // The preset's own id comes from its document, not from the list.
    EXPECT_EQ(bank.presets[0]->id, "second");
    EXPECT_EQ(bank.presets[1]->name, "First");
    EXPECT_EQ(bank.presets[2]->name, "Second");
    EXPECT_EQ(bank.presets[1]->patch.osc[0].coarse, 60);
    // A missing and an empty document are reported alike, one line per failure, under the id from
    // the list.
    EXPECT_EQ(bank.errors, "missing: not embedded\nempty: not embedded\n"
                           "bad: unsupported format zarn-preset 2\n");
}

// A bank always holds at least one preset here, whether the documents fail or the list is empty.
TEST(PresetBank, FallsBackToInitWhenNothingLoads) {
    Files f;
    f.files["bad.json"] = "[]";
    const PresetBank failed = loadPresetBank("bad\nnone\n", f.source());
    const PresetBank empty = loadPresetBank("", f.source());
    for (const PresetBank* bank : {&failed, &empty}) {
        ASSERT_EQ(bank->presets.size(), 1u);
        const Preset& init = *bank->presets[0];
        EXPECT_EQ(init.id, "init");
        EXPECT_EQ(init.name, "Init");
        EXPECT_EQ(init.credit, "Quorvane");
        EXPECT_EQ(init.patch, initPatch());
        EXPECT_EQ(init.defaultVoices, 4);
        EXPECT_EQ(init.morph.targetCount, 0);
        EXPECT_FALSE(init.calibrated);
    }
    EXPECT_EQ(failed.errors, "bad: not a preset file\nnone: not embedded\n");
    // An empty list is not an error in itself, so the fallback comes without a message.
    EXPECT_EQ(empty.errors, "");
}

} // namespace
} // namespace zarn
