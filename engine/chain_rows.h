// Rows of the patch application. A row names the patch fields that one group of
// module setters reads; the setters run when any of those fields differs from the
// applied copy, or on a forced application. The fields are named by their members of
// kField, which the compiler finds in the field table (a misspelt member fails the
// build); their places in a Patch are found once, when a table is first used (the
// Chain's constructor), so an application compares plain integers and allocates nothing.
#pragma once

#include "engine/chain.h"
#include "patch/field_table.h"
#include "patch/patch.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace zarn::rows {

inline constexpr int kMaxFields = 9;

// The level field of each carrier source, by carrier source number.
inline constexpr FieldName kCarrierSourceLevels[15] = {
    kField.osc[0].level, kField.osc[1].level, kField.slv[0].level, kField.slv[1].level,
    kField.slv[2].level, kField.noiseLevel,   kField.sbLevel,      kField.drumLevel,
    kField.nkeyLevel,    kField.vdivALevel,   kField.vdivBLevel,   kField.slv[3].level,
    kField.spkLevel,     kField.subLevel[0],  kField.subLevel[1]};

// What a setter sees: the values of its row's fields in row order, the row's index
// argument (a band, partial or module number), the force flag and the whole patch
// (for rows that compare a record rather than fields).
struct Args {
    const int32* values;
    int index;
    bool force;
    const Patch& patch;

    int32 operator[](int i) const { return values[i]; }
};

using ChainSet = void (*)(Chain&, const Args&);
using VoiceSet = void (*)(Chain::Voice&, const Args&);
using BlockSet = void (*)(Chain::OutBlocks&, const Args&);
// True when the record that a row reads differs between the new patch and the copy.
using Differs = bool (*)(const Patch& next, const Patch& applied);

// Exactly one setter is set. A row without fields and without `differs` runs only
// on a forced application.
struct Row {
    std::array<FieldName, kMaxFields> fields{};
    int index = 0;
    ChainSet chain = nullptr;
    VoiceSet voice = nullptr; // every one of the 32 voices
    BlockSet block = nullptr; // every one of the 16 blocks
    Differs differs = nullptr;
    // Where `differs` compares a record held in one piece of the patch: its byte offset
    // and size (size 0: not known).
    int32 recordAt = 0, recordSize = 0;
};

using Fields = std::array<FieldName, kMaxFields>;

constexpr Row onChain(Fields f, ChainSet s, int index = 0) {
    return {f, index, s, nullptr, nullptr, nullptr};
}
constexpr Row onVoices(Fields f, VoiceSet s, int index = 0) {
    return {f, index, nullptr, s, nullptr, nullptr};
}
constexpr Row onBlocks(Fields f, BlockSet s, int index = 0) {
    return {f, index, nullptr, nullptr, s, nullptr};
}
// The module a row sets: the member itself, or element `index` of a member array.
template <typename Module> constexpr Module& moduleAt(Module& m, int) {
    return m;
}
template <typename Module, std::size_t N> constexpr Module& moduleAt(Module (&m)[N], int i) {
    return m[i];
}

// A row that sets Param P of one module, member M of the Chain, of every voice or of
// every block (element `index` where M is an array), from one field: one line per setting.
template <auto M, auto P> constexpr Row chainParam(FieldName f, int index = 0) {
    return onChain(
        {f}, [](Chain& c, const Args& a) { moduleAt(c.*M, a.index).setParam(P, a[0]); }, index);
}
template <auto M, auto P> constexpr Row voiceParam(FieldName f, int index = 0) {
    return onVoices(
        {f}, [](Chain::Voice& v, const Args& a) { moduleAt(v.*M, a.index).setParam(P, a[0]); },
        index);
}
template <auto M, auto P> constexpr Row blockParam(FieldName f, int index = 0) {
    return onBlocks(
        {f}, [](Chain::OutBlocks& b, const Args& a) { moduleAt(b.*M, a.index).setParam(P, a[0]); },
        index);
}

// Settings made only by a forced application.
constexpr Row forceOnChain(ChainSet s) {
    return onChain({}, s);
}
constexpr Row forceOnVoices(VoiceSet s) {
    return onVoices({}, s);
}
// A row that compares a whole record (a gain stage, a slave block) instead of fields;
// `f` still lists the fields its setters read.
constexpr Row recordOnChain(Differs d, ChainSet s, Fields f = {}, int32 at = 0, int32 size = 0) {
    return {f, 0, s, nullptr, nullptr, d, at, size};
}
constexpr Row recordOnVoices(Differs d, VoiceSet s, Fields f = {}) {
    return {f, 0, nullptr, s, nullptr, d};
}

// Byte offset of an integer field in Patch, or -1 when it names no field.
int32 fieldOffset(FieldName field);
// Names met by the tables that fieldOffset could not resolve; 0 in a sound build.
int unresolvedFieldNames();

inline int32 fieldAt(const Patch& p, int32 offset) {
    return *reinterpret_cast<const int32*>(reinterpret_cast<const char*>(&p) + offset);
}

struct Resolved {
    std::array<int32, kMaxFields> offset{};
    int count = 0;
};

Resolved resolve(const Row& row);

// A table of rows with its field names resolved, and the span of the patch that holds
// all its fields and records: where the place of every record is known, a span equal in
// both patches means that no row changed.
template <std::size_t N> struct Table {
    std::array<Row, N> rows;
    std::array<Resolved, N> resolved{};
    int32 spanBegin = 0, spanEnd = 0; // byte offsets
    bool hasRecords = false;          // records of unknown place

    explicit Table(const std::array<Row, N>& r) : rows(r) {
        spanBegin = static_cast<int32>(sizeof(Patch));
        const auto hold = [this](int32 at, int32 size) {
            spanBegin = std::min(spanBegin, at);
            spanEnd = std::max(spanEnd, at + size);
        };
        for (std::size_t i = 0; i < N; ++i) {
            resolved[i] = resolve(rows[i]);
            if (rows[i].differs) {
                hasRecords = hasRecords || rows[i].recordSize == 0;
                hold(rows[i].recordAt, rows[i].recordSize);
            }
            for (int k = 0; k < resolved[i].count; ++k)
                hold(resolved[i].offset[k], int32{sizeof(int32)});
        }
        spanEnd = std::max(spanBegin, spanEnd);
    }

    // Whether an incremental application finds no changed row, at the cost of one
    // comparison of memory instead of one per field.
    bool unchanged(const Patch& p, const Patch& applied, bool force) const {
        if (force || hasRecords) return false;
        const auto at = [this](const Patch& q) {
            return reinterpret_cast<const char*>(&q) + spanBegin;
        };
        return std::memcmp(at(p), at(applied), static_cast<std::size_t>(spanEnd - spanBegin)) == 0;
    }
};

template <std::size_t N> Table(const std::array<Row, N>&) -> Table<N>;

inline bool changed(const Row& row, const Resolved& r, const Patch& p, const Patch& applied,
                    bool force) {
    if (force) return true;
    if (row.differs) return row.differs(p, applied);
    for (int i = 0; i < r.count; ++i)
        if (fieldAt(p, r.offset[i]) != fieldAt(applied, r.offset[i])) return true;
    return false;
}

inline void gather(const Resolved& r, const Patch& p, int32 (&values)[kMaxFields]) {
    for (int i = 0; i < r.count; ++i) values[i] = fieldAt(p, r.offset[i]);
}

// Top to bottom, each row carried out for all its receivers before the next row.
template <std::size_t N> void applyRows(Chain& c, const Patch& p, bool force, const Table<N>& t) {
    if (t.unchanged(p, c.patch, force)) return;
    for (std::size_t i = 0; i < N; ++i) {
        const Row& row = t.rows[i];
        if (!changed(row, t.resolved[i], p, c.patch, force)) continue;
        int32 values[kMaxFields] = {};
        gather(t.resolved[i], p, values);
        const Args a{values, row.index, force, p};
        if (row.chain) row.chain(c, a);
        if (row.voice)
            for (Chain::Voice& v : c.voices) row.voice(v, a);
        if (row.block)
            for (Chain::OutBlocks& b : c.blocks) row.block(b, a);
    }
}

// For the reset's application, which writes settings already in place: every
// receiver holds the same settings (each setter, glide and morph word reaches all of
// them alike) and a setter's effect depends on the settings it finds, not on the
// running state, so a row that leaves the first receiver as it was, byte for byte,
// would leave every other one as it was too. Applies rows 0..count-1 to the first
// receiver, keeps (in order, through keep(to, from)) those that changed it and
// returns how many; commonly none, where no glide or morph word has moved a word.
template <typename Receiver, typename ApplyRow, typename Keep>
std::size_t rowsThatMove(Receiver& first, std::size_t count, ApplyRow applyRow, Keep keep) {
    static_assert(std::is_trivially_copyable_v<Receiver>);
    alignas(Receiver) unsigned char before[sizeof(Receiver)];
    std::memcpy(before, &first, sizeof(Receiver));
    for (std::size_t k = 0; k < count; ++k) applyRow(first, k);
    if (std::memcmp(before, &first, sizeof(Receiver)) == 0) return 0;
    // Some row moved a word: once more from where it stood, row by row.
    std::memcpy(&first, before, sizeof(Receiver));
    std::size_t moved = 0;
    for (std::size_t k = 0; k < count; ++k) {
        applyRow(first, k);
        if (std::memcmp(before, &first, sizeof(Receiver)) == 0) continue;
        std::memcpy(before, &first, sizeof(Receiver));
        keep(moved++, k);
    }
    return moved;
}

// One loop over the receivers (the voices or the blocks) that applies every changed row
// of the table to one receiver before going on to the next.
template <std::size_t N, typename Receiver, std::size_t M, typename Call>
void applyPerReceiver(Chain& c, const Patch& p, bool force, const Table<N>& t,
                      Receiver (&receivers)[M], Call call) {
    if (t.unchanged(p, c.patch, force)) return;
    // The changed rows in table order, so that an event visits only what it changed.
    std::size_t due[N];
    std::size_t count = 0;
    int32 values[N][kMaxFields];
    for (std::size_t i = 0; i < N; ++i) {
        if (!changed(t.rows[i], t.resolved[i], p, c.patch, force)) continue;
        gather(t.resolved[i], p, values[count]);
        due[count++] = i;
    }
    const auto applyRow = [&](Receiver& r, std::size_t k) {
        call(t.rows[due[k]], r, Args{values[k], t.rows[due[k]].index, force, p});
    };
    std::size_t first = 0;
    if (force && c.reapplying && count > 0) {
        count = rowsThatMove(receivers[0], count, applyRow, [&](std::size_t to, std::size_t from) {
            if (to == from) return;
            due[to] = due[from];
            std::copy(std::begin(values[from]), std::end(values[from]), values[to]);
        });
        first = 1;
    }
    for (std::size_t i = first; i < M && count > 0; ++i)
        for (std::size_t k = 0; k < count; ++k) applyRow(receivers[i], k);
}

template <std::size_t N>
void applyPerVoice(Chain& c, const Patch& p, bool force, const Table<N>& t) {
    applyPerReceiver(c, p, force, t, c.voices,
                     [](const auto& row, Chain::Voice& v, const Args& a) { row.voice(v, a); });
}

template <std::size_t N>
void applyPerBlock(Chain& c, const Patch& p, bool force, const Table<N>& t) {
    applyPerReceiver(c, p, force, t, c.blocks,
                     [](const auto& row, Chain::OutBlocks& b, const Args& a) { row.block(b, a); });
}

// Shared setter bodies.

// Adsr from the six envelope fields shape, attack, decay, sustain, release, invert.
inline void setAdsr(Adsr& env, const Args& a) {
    const auto shape = static_cast<Adsr::Shape>(knob::clamp(a[0], 2));
    env.setParams(shape, a[1], a[2], a[3], a[4], a[5] != 0);
}

// An Expander from the nine gate fields on, attack, release, threshold, ratio, gate,
// hold, link, position.
inline void setGate(Expander& g, const Args& a) {
    using P = Expander::Param;
    g.setParam(P::attack, a[1]);
    g.setParam(P::release, a[2]);
    g.setParam(P::threshold, a[3]);
    g.setParam(P::ratio, a[4]);
    g.setParam(P::gate, a[5]);
    g.setParam(P::gateHold, a[6]);
}

// A Compressor from the eight fields on, attack, release, threshold, ratio, refLevel,
// limiter, link.
inline void setComp(Compressor& g, const Args& a) {
    using P = Compressor::Param;
    g.setParam(P::attack, a[1]);
    g.setParam(P::release, a[2]);
    g.setParam(P::threshold, a[3]);
    g.setParam(P::ratio, a[4]);
    g.setParam(P::refLevel, a[5]);
    g.setParam(P::limiter, a[6]);
}

} // namespace zarn::rows

// Field lists of the groups, in field-table order.
#define ZARN_ENVELOPE_FIELDS(m)                                                                    \
    rows::Fields {                                                                                 \
        kField.m##Shape, kField.m##Attack, kField.m##Decay, kField.m##Sustain, kField.m##Release,  \
            kField.m##Invert                                                                       \
    }
#define ZARN_GATE_FIELDS(m)                                                                        \
    rows::Fields {                                                                                 \
        kField.m##On, kField.m##Attack, kField.m##Release, kField.m##Threshold, kField.m##Ratio,   \
            kField.m##Gate, kField.m##Hold, kField.m##Link, kField.m##Position                     \
    }
// A gain stage row: the stage record compared whole, terms beyond its count included.
#define ZARN_STAGE_ROW(patchMember, chainMember)                                                   \
    rows::recordOnChain(                                                                           \
        [](const Patch& n, const Patch& a) { return !(n.patchMember == a.patchMember); },          \
        [](Chain& c, const rows::Args& x) { c.chainMember.set(x.patch.patchMember); }, {},         \
        offsetof(Patch, patchMember), sizeof(Patch::patchMember))
#define ZARN_COMP_FIELDS(m)                                                                        \
    rows::Fields {                                                                                 \
        kField.m##On, kField.m##Attack, kField.m##Release, kField.m##Threshold, kField.m##Ratio,   \
            kField.m##RefLevel, kField.m##Limiter, kField.m##Link                                  \
    }
