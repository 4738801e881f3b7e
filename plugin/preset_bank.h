// The factory bank: the presets that "shipped.txt" names, in its order, parsed from the
// embedded documents.
#pragma once

#include "patch/preset.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

struct PresetBank {
    std::vector<std::unique_ptr<Preset>> presets; // never empty
    std::string errors;                           // one line per preset that failed to load
};

// The text of an embedded file by its source file name; empty when there is none.
using FileLoader = std::function<std::string(std::string_view fileName)>;

// The ids of a "shipped.txt" text in order: lines end at LF, CR LF or a lone CR, are
// trimmed at both ends, and empty lines and lines starting with '#' are skipped.
std::vector<std::string> shippedIds(std::string_view list);

// Reads "shipped.txt" and each listed "<id>.json" through `load`. A preset that is
// missing or fails to parse becomes an error line; when none loads, the bank holds only
// the built-in "Init" preset.
PresetBank buildPresetBank(const FileLoader& load);

// The plug-in's own embedded files, by source file name.
std::string embeddedFile(std::string_view fileName);

} // namespace zarn
