// 24-bit fixed-point words, the accumulator primitives of the DSP core and the
// knob laws shared by every module.
//
// A word is a sign-extended 24-bit two's-complement value in an int32 (Q23).
// An accumulator is an int64 standing for the 56-bit accumulator: a word loaded
// into it stands as w * 2^24, and a word-times-word product is 2 * a * b, so the
// two share one scale.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace zarn {

using int32 = std::int32_t;
using int64 = std::int64_t;
using uint32 = std::uint32_t;

// One record of a module's `params` descriptor table.
struct ParamInfo {
    const char* name;
    int max; // largest knob value; the smallest is always 0
    int def; // default knob value
};

// The left and right words of a stereo module's output.
struct Stereo {
    int32 left;
    int32 right;
};

namespace dsp24 {

inline constexpr int32 kMax = 0x7FFFFF;
inline constexpr int32 kMin = -0x800000;
inline constexpr int64 kAccMax =
    (int64{1} << 47) - 1; // largest accumulator that stores unsaturated
inline constexpr int64 kAccMin = -(int64{1} << 47);

// Full scale of the control words: a gate that is on, the peak of an LFO, a
// full envelope, and the unity gain of the control-rate VCAs.
inline constexpr int32 kControlUnity = 0x200000;

// A real constant as a fixed-point word with `bits` fraction bits, rounded to
// nearest (halves away from zero): q23(0.99) is 0.99 as a Q23 word.
consteval int64 fixed(double x, int bits) {
    const double scaled = x * static_cast<double>(int64{1} << bits);
    return static_cast<int64>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}
consteval int32 q23(double x) {
    return static_cast<int32>(fixed(x, 23));
}
consteval int32 q24(double x) {
    return static_cast<int32>(fixed(x, 24));
}

// Rounds x * 2^23 by the current rounding mode (half to even by default) and saturates.
// NaN has no word; it gives 0 rather than an undefined integer conversion.
inline int32 toWord(double x) {
    const double r = std::nearbyint(x * 8388608.0);
    if (std::isnan(r)) return 0;
    if (r < -8388608.0) return kMin;
    if (r > 8388607.0) return kMax;
    return static_cast<int32>(r);
}

// Low 24 bits, sign-extended from bit 23.
constexpr int32 sext24(int64 x) {
    return static_cast<int32>(((x & 0xFFFFFF) ^ 0x800000) - 0x800000);
}

inline double toDouble(int32 w) {
    return sext24(w) * (1.0 / 8388608.0);
}

// Fractional multiply of two words into the accumulator scale.
constexpr int64 mul(int64 a, int64 b) {
    return 2 * a * b;
}

// A word loaded into the high part of the accumulator.
constexpr int64 load(int32 w) {
    return int64{w} * (int64{1} << 24);
}

// Saturating store: floor(acc / 2^24) within the word range.
constexpr int32 store(int64 acc) {
    if (acc > kAccMax) return kMax;
    if (acc < kAccMin) return kMin;
    return static_cast<int32>(acc >> 24);
}

// Store after an arithmetic right shift by n (truncation toward minus infinity).
constexpr int32 storeShr(int64 acc, int n) {
    return store(acc >> n);
}

// Store after a left shift by n; saturates once |acc| reaches 2^(47-n), without
// ever forming the overflowing shifted value.
constexpr int32 storeShl(int64 acc, int n) {
    if (acc > (kAccMax >> n)) return kMax;
    if (acc < (kAccMin >> n)) return kMin;
    return store(acc * (int64{1} << n));
}

// Convergent rounding to a word: halves go to the even word, then saturate.
constexpr int32 rnd(int64 acc) {
    if (acc > kAccMax) return kMax;
    if (acc < kAccMin) return kMin;
    int64 r = acc + (int64{1} << 23);
    if ((r & 0xFFFFFF) == 0) r &= ~(int64{1} << 24);
    r &= ~int64{0xFFFFFF};
    return store(r);
}

// Saturates an integer to the word range without shifting.
constexpr int32 clampWord(int64 v) {
    return static_cast<int32>(std::clamp<int64>(v, kMin, kMax));
}

// Sign-extends from bit 47: the 48-bit accumulators wrap like the hardware's.
constexpr int64 wrap48(int64 x) {
    const int64 sign = int64{1} << 47;
    return ((x & ((int64{1} << 48) - 1)) ^ sign) - sign;
}

// Zero-crossing edge of sync and gate inputs: fires when previous * current <= 0
// and current > 0; `previous` always takes the current value.
constexpr bool risingEdge(int32& previous, int32 current) {
    const bool fire = int64{previous} * current <= 0 && current > 0;
    previous = current;
    return fire;
}

// |x| in the accumulator width, so the most negative int needs no special case.
constexpr int64 magnitude(int64 x) {
    return x < 0 ? -x : x;
}

} // namespace dsp24

// Knob laws: turn a 0..127 knob value into a word.
namespace knob {

constexpr int clamp(int value, int max = 127) {
    return std::clamp(value, 0, max);
}
constexpr int toSwitch(int value) {
    return value > 0 ? 1 : 0;
}

// k * 65536, with the top knob reaching full scale.
constexpr int32 linear(int k) {
    k = clamp(k);
    return k == 127 ? dsp24::kMax : k * 65536;
}

// k * 16384, the top knob reaching control full scale (0x200000).
constexpr int32 quarter(int k) {
    k = clamp(k);
    return k == 127 ? dsp24::kControlUnity : k * 16384;
}

// Pulse-width law: 0 at k = 64, +-0x100000 at the ends.
constexpr int32 centred(int k) {
    k = clamp(k);
    return k == 127 ? 0x100000 : k * 16384 - 0x100000;
}

// Oscillator frequency word from the coarse and fine knobs.
int32 oscFrequency(int coarse, int fine);

// Slave ratio word: 0x10000 (detune 64, fine 64) is unison with the master.
int32 slaveRatio(int detune, int fine);

} // namespace knob

// Position of p in a descriptor table, or -1 for a Param beyond it.
template <typename P, std::size_t N> constexpr int paramIndex(const ParamInfo (&)[N], P p) {
    const int i = static_cast<int>(p);
    return i >= 0 && i < static_cast<int>(N) ? i : -1;
}

// Stores the knob of p clamped to its descriptor range and returns its
// position, or -1 (storing nothing) for a Param beyond the table.
template <typename P, std::size_t N, typename Knobs>
int storeKnob(const ParamInfo (&table)[N], Knobs& knobs, P p, int value) {
    const int i = paramIndex(table, p);
    if (i >= 0) knobs[i] = knob::clamp(value, table[i].max);
    return i;
}

// One row of a module's Param table, in Param order: where the knob lives and
// how far it goes, the word it drives and the law from knob to word. A module
// without its own recomputation rules does setParam, word and setWord from it.
template <class M> struct ParamRow {
    int M::*knob;
    int max = 127;
    int32 M::*slot = nullptr;           // the word setWord writes; null: no word of its own
    int32 (*law)(int) = nullptr;        // the knob's word; null: word() gives the knob
    int32 (*joint)(const M&) = nullptr; // in place of law: a word of several knobs
};

// The word row of a module that keeps its knobs in an array beside a `params`
// descriptor table (which holds the ranges): the word slot and the law of the
// knob at the same position.
template <class M> struct WordRow {
    int32 M::*slot = nullptr;    // null: no word of its own
    int32 (*law)(int) = nullptr; // null: word() gives the knob
};

// setParam, word and setWord of a module from its rows.
namespace prow {

// The one rule of setWord in every module: a word beyond 24 bits saturates.
constexpr int32 written(int64 w) {
    return dsp24::clampWord(w);
}

template <class Row, std::size_t N, class P> constexpr const Row* find(const Row (&table)[N], P p) {
    const int i = static_cast<int>(p);
    return i >= 0 && i < static_cast<int>(N) ? &table[i] : nullptr;
}

// The law of a Param whose word() is 0 although it has a knob.
constexpr int32 none(int) {
    return 0;
}

// A row without a knob (an action such as a phase restart, or a gap in the
// enumeration) has the word 0.
template <class M> int32 lawWord(const ParamRow<M>& row, const M& m) {
    if (row.joint) return row.joint(m);
    if (!row.knob) return 0;
    return row.law ? row.law(m.*row.knob) : m.*row.knob;
}

// A law of two knobs, such as coarse and fine into one frequency word.
template <auto Law, auto First, auto Second, class M> int32 both(const M& m) {
    return Law(m.*First, m.*Second);
}

// Stores the knob clamped to 0..max; false (storing nothing) beyond the table.
template <class M, std::size_t N, class P>
bool setKnob(const ParamRow<M> (&table)[N], M& m, P p, int value) {
    const ParamRow<M>* row = find(table, p);
    if (row && row->knob) m.*row->knob = knob::clamp(value, row->max);
    return row != nullptr;
}

// The word of p from the stored knobs, 0 beyond the table.
template <class M, std::size_t N, class P>
int32 word(const ParamRow<M> (&table)[N], const M& m, P p) {
    const ParamRow<M>* row = find(table, p);
    return row ? lawWord(*row, m) : 0;
}

// The words that differ from the words their knobs give, one bit per word (the
// bit of the first row that writes it). setWord keeps it exact, so that a
// setter need recompute only the word its own knob feeds and these, and two
// modules holding the same knobs and words are equal byte for byte.
using Overrides = uint32;

// Keeps bit i of overrides: whether word i differs from the word its knob gives.
inline void markOverride(Overrides& overrides, int i, bool differs) {
    const Overrides bit = Overrides{1} << i;
    overrides = differs ? overrides | bit : overrides & ~bit;
}

// Writes the word of p; returns its row's position, or -1 when p has no word.
template <class M, std::size_t N, class P>
int setWord(const ParamRow<M> (&table)[N], M& m, P p, int64 w) {
    const ParamRow<M>* row = find(table, p);
    if (!row || !row->slot) return -1;
    m.*row->slot = written(w);
    return static_cast<int>(row - table);
}

// setWord of a module whose setters recompute every word.
template <class M, std::size_t N, class P>
void setWord(const ParamRow<M> (&table)[N], M& m, P p, int64 w, Overrides& overrides) {
    static_assert(N <= 32, "one override bit per row");
    const int row = setWord(table, m, p, w);
    if (row < 0) return;
    int i = 0;
    while (table[i].slot != table[row].slot) ++i; // rows sharing a word share a bit
    markOverride(overrides, i, m.*table[i].slot != lawWord(table[i], m));
}

// Every word from its knobs.
template <class M, std::size_t N> void update(const ParamRow<M> (&table)[N], M& m) {
    for (const ParamRow<M>& row : table)
        if (row.slot) m.*row.slot = lawWord(row, m);
}

// The words of several knobs, after one of theirs moved.
template <class M, std::size_t N> void updateJoint(const ParamRow<M> (&table)[N], M& m) {
    for (const ParamRow<M>& row : table)
        if (row.joint) m.*row.slot = row.joint(m);
}

// The words that can differ from what recomputing all of them from the knobs
// would give: the word of a knob that moved (and the words of several knobs when
// it may feed one) and the words setWord overrode. A knob with a word of its own
// by a plain law feeds no word of several knobs, in every table.
template <class M, std::size_t N>
[[gnu::noinline]] void refresh(const ParamRow<M> (&table)[N], M& m, const ParamRow<M>* moved,
                               Overrides& overrides) {
    if (moved && moved->slot && !moved->joint)
        m.*moved->slot = lawWord(*moved, m);
    else if (moved) // a joint word, or a knob without a word that may feed one
        updateJoint(table, m);
    for (; overrides != 0; overrides &= overrides - 1) {
        const ParamRow<M>& o = table[std::countr_zero(overrides)];
        m.*o.slot = lawWord(o, m);
    }
}

// setParam of a module whose setters recompute every word: stores the clamped
// knob of p and brings the words to what recomputing all of them would give,
// touching only those that can differ. A setter that repeats the knob it holds
// costs a compare. Returns whether any word was recomputed, so that the module
// can refresh what it derives from them.
template <class M, std::size_t N, class P>
bool setParam(const ParamRow<M> (&table)[N], M& m, P p, int value, Overrides& overrides) {
    const ParamRow<M>* row = find(table, p);
    const ParamRow<M>* moved = nullptr;
    if (row && row->knob) {
        const int k = knob::clamp(value, row->max);
        if (k != m.*row->knob) {
            m.*row->knob = k;
            moved = row;
        }
    }
    if (!moved && overrides == 0) return false;
    refresh(table, m, moved, overrides);
    return true;
}

template <class M, std::size_t N, class P, class Knobs>
int32 word(const WordRow<M> (&table)[N], const Knobs& knobs, P p) {
    const WordRow<M>* row = find(table, p);
    if (!row) return 0;
    const int k = knobs[static_cast<std::size_t>(p)];
    return row->law ? row->law(k) : k;
}

// Returns whether p has a word (and took w).
template <class M, std::size_t N, class P>
bool setWord(const WordRow<M> (&table)[N], M& m, P p, int64 w) {
    const WordRow<M>* row = find(table, p);
    if (!row || !row->slot) return false;
    m.*row->slot = written(w);
    return true;
}

template <class M, std::size_t N, class Knobs>
void update(const WordRow<M> (&table)[N], M& m, const Knobs& knobs) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].slot) m.*table[i].slot = table[i].law ? table[i].law(knobs[i]) : knobs[i];
}

// Keeps the bit of p (its position) in overrides: whether its word differs from
// the word its knob gives.
template <class M, std::size_t N, class P, class Knobs>
void noteOverride(const WordRow<M> (&table)[N], const M& m, const Knobs& knobs, P p,
                  Overrides& overrides) {
    const WordRow<M>* row = find(table, p);
    if (!row || !row->slot) return;
    markOverride(overrides, static_cast<int>(p), m.*row->slot != word(table, knobs, p));
}

// Stores the knob of p like storeKnob; returns whether it moved (false beyond the table).
template <typename P, std::size_t N, typename Knobs>
bool knobMoved(const ParamInfo (&table)[N], Knobs& knobs, P p, int value) {
    const int i = paramIndex(table, p);
    if (i < 0) return false;
    const int before = knobs[i];
    knobs[i] = knob::clamp(value, table[i].max);
    return knobs[i] != before;
}

// setParam of a module whose update() brings every word to its knob's and clears the
// override bits: stores the knob of p and says whether update() has anything to do
// (the knob moved, or setWord overrode a word). False beyond the table.
template <typename P, std::size_t N, typename Knobs>
bool knobNeedsUpdate(const ParamInfo (&table)[N], Knobs& knobs, P p, int value,
                     Overrides overrides) {
    const bool moved = knobMoved(table, knobs, p, value);
    return paramIndex(table, p) >= 0 && (moved || overrides != 0);
}

// The word of p alone from its knob, for the modules whose setParam leaves the
// words of the other Params (perhaps written by setWord) in force.
template <class M, std::size_t N, class P, class Knobs>
void refresh(const WordRow<M> (&table)[N], M& m, const Knobs& knobs, P p) {
    const WordRow<M>* row = find(table, p);
    if (row && row->slot) m.*row->slot = word(table, knobs, p);
}

// The words that can differ from what update gives, for a table whose every word
// follows its own knob alone: the word of p when its knob moved, and the words that
// setWord overrode (their bits in overrides, which this clears).
template <class M, std::size_t N, class P, class Knobs>
void updateChanged(const WordRow<M> (&table)[N], M& m, const Knobs& knobs, P p, bool moved,
                   Overrides& overrides) {
    if (moved) refresh(table, m, knobs, p);
    for (; overrides != 0; overrides &= overrides - 1) {
        const auto i = static_cast<std::size_t>(std::countr_zero(overrides));
        m.*table[i].slot = table[i].law ? table[i].law(knobs[i]) : knobs[i];
    }
}

// The members that a module's setters read and write: its knobs, its words and what it
// derives from them alone, never its running state. Two modules holding the same
// settings hold the same settings again after the same setter calls, so a copy of
// one's settings gives the other what those calls would have. They lie together from
// First to Last (plain words, so no padding), and Tail after the running state (the
// override mask, kept out of the way of what every sample reads).
template <auto First, auto Last, auto Tail> struct Settings {
    template <class M> static auto* begin(M& m) { // M may be const
        using Byte = std::conditional_t<std::is_const_v<M>, const char, char>;
        return reinterpret_cast<Byte*>(&(m.*First));
    }
    template <class M> static std::size_t size(const M& m) {
        return static_cast<std::size_t>(reinterpret_cast<const char*>(&(m.*Last) + 1) - begin(m));
    }
    template <class M> static bool same(const M& a, const M& b) {
        return a.*Tail == b.*Tail && std::memcmp(begin(a), begin(b), size(a)) == 0;
    }
    template <class M> static void copy(M& to, const M& from) {
        std::memcpy(begin(to), begin(from), size(from));
        to.*Tail = from.*Tail;
    }
};

} // namespace prow

// Every fourth call runs a module's control step, the first after reset included.
inline bool controlDue(int& count) {
    const bool due = count == 0;
    count = (count + 1) & 3;
    return due;
}

// Sets every knob of a module with a `params` table to its default, through setParam.
template <typename M> void setDefaults(M& module) {
    for (std::size_t i = 0; i < std::size(M::params); ++i)
        module.setParam(static_cast<typename M::Param>(i), M::params[i].def);
}

} // namespace zarn
