/*
 * Builds the factory bank from a list of ids. shippedIds turns the list into ids, and
 * loadPresetBank fetches and parses a document for each, collecting a message instead of stopping
 * when one fails. If none loads, a built-in preset takes their place, so callers can count on at
 * least one entry.
 */
#include "patch/preset_bank.h"

namespace zarn {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

} // namespace

std::vector<std::string> shippedIds(std::string_view text) {
    std::vector<std::string> ids;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trimmed(text.substr(start, end - start));
        if (!line.empty() && line.front() != '#') ids.emplace_back(line);
        // CR LF ends one line, not two.
        start = end + 1;
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return ids;
}

PresetBank loadPresetBank(std::string_view shipped, const DocumentSource& load) {
    PresetBank bank;
    for (const std::string& id : shippedIds(shipped)) {
        const std::string text = load(id + ".json");
        if (text.empty()) {
            bank.errors += id + ": not embedded\n";
            continue;
        }
        // A new object for each id, moved into the bank only on success, so a half-filled preset
        // from a failed parse is discarded.
        auto preset = std::make_unique<Preset>();
        std::string err;
        if (parsePreset(text, *preset, err)) {
            bank.presets.push_back(std::move(preset));
        } else {
            bank.errors += id + ": " + err + "\n";
        }
    }
    if (bank.presets.empty()) {
        auto init = std::make_unique<Preset>();
        init->id = "init";
        init->name = "Init";
        init->credit = "Quorvane";
        init->patch = initPatch();
        // Taken from the patch so that the default controls ask for the voice count that the patch
        // itself holds.
        init->defaultVoices = init->patch.midiVoices;
        bank.presets.push_back(std::move(init));
    }
    return bank;
}

} // namespace zarn
