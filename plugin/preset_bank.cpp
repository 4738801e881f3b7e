/*
 * Turns the embedded preset documents into a bank. The id list is read first, and each id then
 * leads to one JSON text that is parsed into a preset of its own. A failed document costs only its
 * own entry and leaves a line in the error text. File access goes through the loader argument, so
 * the same code can run on other sources than the binary data.
 */
#include "plugin/preset_bank.h"

#include "BinaryData.h"

namespace zarn {

namespace {

constexpr std::string_view kBlanks = " \t\r\n\f\v";

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

std::unique_ptr<Preset> initPreset() {
    auto p = std::make_unique<Preset>();
    p->id = "init";
    p->name = "Init";
    p->credit = "Quorvane";
    p->patch = initPatch();
    p->defaultVoices = p->patch.midiVoices;
    return p;
}

} // namespace

std::vector<std::string> shippedIds(std::string_view list) {
    std::vector<std::string> ids;
    while (!list.empty()) {
        const auto end = list.find_first_of("\r\n");
        // Trimming comes before the '#' test, so an indented comment line is skipped too.
        const auto line = trimmed(list.substr(0, end));
        if (!line.empty() && line.front() != '#') ids.emplace_back(line);
        if (end == std::string_view::npos) break;
        // CR LF is one line end.
        const auto next = list.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
        // For "a\r\nb" the end is 1 and three characters go, leaving "b". A line end as last
        // character empties the list and stops the loop.
        list.remove_prefix(next);
    }
    return ids;
}

PresetBank buildPresetBank(const FileLoader& load) {
    PresetBank bank;
    for (const auto& id : shippedIds(load("shipped.txt"))) {
        const auto text = load(id + ".json");
        if (text.empty()) {
            bank.errors += id + ": not embedded\n";
            continue;
        }
        auto preset = std::make_unique<Preset>();
        std::string message;
        if (parsePreset(text, *preset, message))
            bank.presets.push_back(std::move(preset));
        else
            bank.errors += id + ": " + message + "\n";
    }
    // Callers may take the first preset without checking.
    if (bank.presets.empty()) bank.presets.push_back(initPreset());
    return bank;
}

std::string embeddedFile(std::string_view fileName) {
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i) {
        const char* name = BinaryData::namedResourceList[i];
        const char* original = BinaryData::getNamedResourceOriginalFilename(name);
        if (original == nullptr || fileName != original) continue;
        int size = 0;
        const char* data = BinaryData::getNamedResource(name, size);
        return data != nullptr && size > 0 ? std::string(data, static_cast<std::size_t>(size))
                                           : std::string();
    }
    return {};
}

} // namespace zarn
