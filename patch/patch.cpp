#include "patch/patch.h"

#include "patch/field_table.h"

#include <cstdint>

namespace zarn {
namespace {

using field_table::fields;
using field_table::PatchField;

// Optional '-' and at least one digit, within int32, and nothing after. `out` gets
// the leading number whenever there is one in range, even if characters follow.
bool parseInt(std::string_view text, int32& out) {
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    const std::size_t firstDigit = i;
    int64 magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Stop growing once past the range; the value is rejected below anyway.
        if (magnitude <= int64{1} << 31) magnitude = magnitude * 10 + (text[i] - '0');
    }
    if (i == firstDigit) return false;
    const int64 value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int32>(value);
    return i == text.size();
}

// First entry with exactly this name, or -1.
int findField(std::string_view name) {
    return field_table::find(name);
}

constexpr std::string_view kKindWords[] = {"mixer",  "amp",      "levmult",    "xfade1",
                                           "xfade2", "outlevel", "polyareain", "db"};

// "off", "unity" / "", or one to four "kind:value" items separated by commas (one
// trailing comma allowed). The stage is reset first, so a failure may leave the
// terms before the bad item.
bool setStage(GainStage& stage, std::string_view value) {
    stage = value == "off" ? GainStage::off() : GainStage::unity();
    if (value == "off" || value == "unity" || value.empty()) return true;

    std::size_t pos = 0;
    while (pos < value.size()) {
        const std::size_t comma = value.find(',', pos);
        const std::size_t end = comma == std::string_view::npos ? value.size() : comma;
        const std::string_view item = value.substr(pos, end - pos);
        pos = comma == std::string_view::npos ? value.size() : comma + 1;

        if (item.empty()) return false;
        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos) return false;
        if (stage.count >= 4) return false;
        GainStage::Term term;
        if (!patch_detail::findWord(kKindWords, item.substr(0, colon), term.kind)) return false;
        if (!parseInt(item.substr(colon + 1), term.value)) return false;
        stage.terms[static_cast<std::size_t>(stage.count++)] = term;
    }
    return true;
}

} // namespace

Patch initPatch() {
    Patch p;
    p.archSynthesis = 1;
    p.midiVoices = 4;
    p.vocLevel = 98;
    p.vcaAttack = 23;
    p.vcaDecay = 77;
    p.vcaSustain = 127;
    p.vcaRelease = 51;
    p.outLevel = 127;
    return p;
}

bool setPatchField(Patch& patch, std::string_view name, std::string_view value) {
    const int index = findField(name);
    if (index < 0) return false;
    const PatchField& field = fields[index];
    if (field.intRef) return parseInt(value, field.intRef(patch));
    return setStage(field.stageRef(patch), value);
}

int patchValueIndex(std::string_view name) {
    int32 term = 0;
    const std::size_t bracket = name.find('[');
    const bool hasTerm = bracket != std::string_view::npos;
    if (hasTerm) {
        if (name.back() != ']') return -1;
        const std::string_view number = name.substr(bracket + 1, name.size() - bracket - 2);
        if (!parseInt(number, term) || term < 0 || term > 3) return -1;
        name = name.substr(0, bracket);
    }
    const int index = findField(name);
    if (index < 0) return -1;
    const bool isStage = fields[index].stageRef != nullptr;
    if (isStage != hasTerm) return -1;
    return index * 4 + term;
}

int32* patchValue(Patch& patch, int valueIndex) {
    if (static_cast<uint32>(valueIndex) > static_cast<uint32>(kMaxValueIndex)) return nullptr;
    const PatchField& field = fields[valueIndex / 4];
    const int term = valueIndex % 4;
    if (field.intRef) return term == 0 ? &field.intRef(patch) : nullptr;
    GainStage& stage = field.stageRef(patch);
    return term < stage.count ? &stage.terms[static_cast<std::size_t>(term)].value : nullptr;
}

const int32* patchValue(const Patch& patch, int valueIndex) {
    // The accessors take a mutable Patch; nothing is written through them here.
    return patchValue(const_cast<Patch&>(patch), valueIndex);
}

std::span<const std::string_view> patchFieldNames() {
    static constexpr auto names = [] {
        std::array<std::string_view, kPatchFieldCount> a{};
        for (int i = 0; i < kPatchFieldCount; ++i) a[static_cast<std::size_t>(i)] = fields[i].name;
        return a;
    }();
    return names;
}

} // namespace zarn
