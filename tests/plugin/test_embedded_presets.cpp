/*
 * Checks that the preset documents compiled into the plugin can be listed, fetched by file name
 * and offered as programs. The ids parsed from the embedded list drive the comparison with the
 * resource tables, and one table of display names fixes both the expected count and the program
 * order. A change to the shipped list therefore has to be matched here in the names, the count and
 * the byte size.
 */
#include "plugin/embedded_files.h"
#include "plugin_test.h"

#include "BinaryData.h"
#include "patch/preset_bank.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn {
namespace {

const std::vector<std::string> kProgramNames{
    "Deep Vocoder",   "2vocringmod",       "BasicVocoder",    "ChordVoc",       "cylon vocoder",
    "HarmonySisters", "keyedvocoder",      "ManhattanTrans",  "MultiVoc",       "Noise Choir",
    "NoiseVoc",       "PulseVoc",          "RobotVoc",        "SawVoc",         "Squares",
    "unvoiced",       "UnvoicedVocoder02", "VC_TolvVocoder2", "VocalEncoder03", "Vocoder 2",
    "WierdAccent"};

TEST(EmbeddedPresets, HoldTheListFirstThenTheDocumentsInProgramOrder) {
    const auto ids = shippedIds(embeddedFile("shipped.txt"));
    ASSERT_EQ(ids.size(), kProgramNames.size());
    // The list itself takes index 0, so there is one resource more than there are ids and document
    // i sits at i + 1. The loop below indexes the tables by that rule, hence the ASSERT.
    ASSERT_EQ(BinaryData::namedResourceListSize, int(ids.size()) + 1);
    EXPECT_STREQ(BinaryData::namedResourceList[0], "shipped_txt");
    EXPECT_STREQ(BinaryData::originalFilenames[0], "shipped.txt");
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(BinaryData::originalFilenames[i + 1], ids[i] + ".json");

    int size = -1;
    EXPECT_NE(BinaryData::getNamedResource("shipped_txt", size), nullptr);
    EXPECT_EQ(size, 343);
    EXPECT_EQ(BinaryData::getNamedResource("shipped.txt", size), nullptr);
    // The failed lookup overwrites the 343 left by the successful one.
    EXPECT_EQ(size, 0);
    EXPECT_STREQ(BinaryData::getNamedResourceOriginalFilename("shipped_txt"), "shipped.txt");
    // Resource names are identifiers: a leading digit gets an underscore in front and the hyphen
    // of try-sawvoc.json drops out.
    EXPECT_STREQ(BinaryData::getNamedResourceOriginalFilename("_2vocringmod_json"),
                 "2vocringmod.json");
    EXPECT_STREQ(BinaryData::getNamedResourceOriginalFilename("trysawvoc_json"), "try-sawvoc.json");
}

TEST(EmbeddedPresets, AreFoundByTheirSourceFileName) {
    const auto list = embeddedFile("shipped.txt");
    EXPECT_EQ(list.size(), 343u);
    EXPECT_EQ(list.rfind("# Presets embedded in the plugin, in program order.\n", 0), 0u);
    EXPECT_EQ(list.find('\0'), std::string::npos); // the stored NUL is not part of the text
    EXPECT_EQ(embeddedFile("basic-vocoder.json").rfind("{", 0), 0u);
    EXPECT_EQ(embeddedFile("shipped_txt"), ""); // a resource name, not a file name
    EXPECT_EQ(embeddedFile("missing.json"), "");
    EXPECT_EQ(embeddedFile(""), "");
}

TEST(EmbeddedPresets, GiveTheTwentyOneProgramsInOrder) {
    ZarnVocoderProcessor p;
    EXPECT_EQ(p.presetErrors, "");
    ASSERT_EQ(p.getNumPrograms(), int(kProgramNames.size()));
    for (int i = 0; i < p.getNumPrograms(); ++i)
        EXPECT_EQ(p.getProgramName(i), juce::String(kProgramNames[std::size_t(i)])) << i;
    EXPECT_EQ(p.getProgramName(-1), "");
    EXPECT_EQ(p.getProgramName(p.getNumPrograms()), "");
    // The call is accepted but has no effect, because the name stays that of the preset.
    p.changeProgramName(0, "Renamed");
    EXPECT_EQ(p.getProgramName(0), "Deep Vocoder");
}

} // namespace
} // namespace zarn
