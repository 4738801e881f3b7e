// The factory bank: the list of shipped preset ids and the presets it names, in
// program order. Plain C++; the caller supplies the documents, so the same loader
// serves embedded resources and files on disk. Runs only while the processor is
// constructed.
#pragma once

#include "patch/preset.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

// The ids of a "shipped.txt" text, in order. Lines end at LF, CR LF or a lone CR;
// each is trimmed of white space at both ends, and empty lines and lines starting
// with '#' are skipped.
std::vector<std::string> shippedIds(std::string_view text);

struct PresetBank {
    std::vector<std::unique_ptr<Preset>> presets; // program order, never empty
    std::string errors;                           // one "id: message\n" per failed id
};

// Text of an embedded file by its file name; empty when there is no such file.
using DocumentSource = std::function<std::string(const std::string& fileName)>;

// Parses each listed id from `load(id + ".json")`. A missing or empty document gives
// "id: not embedded", a rejected one "id: " and the parser's message. When nothing
// loads, the bank holds the built-in "Init" preset.
PresetBank loadPresetBank(std::string_view shipped, const DocumentSource& load);

} // namespace zarn
