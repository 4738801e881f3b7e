// Settings that every voice holds alike, applied once and copied. A module's setters
// read and write its settings alone (sameSettings and copySettings name them), so a
// voice whose modules held voice 0's settings before an application gets from a copy
// of voice 0's new settings exactly what the setters would have given it.
#pragma once

#include "engine/chain.h"

#include <cstddef>
#include <iterator>
#include <tuple>
#include <utility>

namespace zarn {
namespace settings {

template <class A, class B, std::size_t... I>
bool sameSettings(const A& a, const B& b, std::index_sequence<I...>) {
    return (std::get<I>(a).sameSettings(std::get<I>(b)) && ...);
}

template <class A, class B, std::size_t... I>
void copySettings(A&& to, const B& from, std::index_sequence<I...>) {
    (std::get<I>(to).copySettings(std::get<I>(from)), ...);
}

} // namespace settings

// Carries `apply` out on every voice, where modules(voice) gives a tuple of references
// to the modules that `apply` sets: in full on voice 0 and on any voice whose modules
// held other settings than voice 0's, by a copy of voice 0's new settings on the others.
template <class Modules, class Apply>
void applyToEveryVoice(Chain::Voice (&all)[Chain::kVoices], Modules modules, Apply apply) {
    Chain::Voice& first = all[0];
    const auto before =
        std::apply([](const auto&... m) { return std::tuple{m...}; }, modules(first));
    apply(first);
    const auto after = modules(first);
    constexpr auto each = std::make_index_sequence<std::tuple_size_v<decltype(before)>>{};
    for (std::size_t i = 1; i < std::size(all); ++i) {
        Chain::Voice& v = all[i];
        if (settings::sameSettings(modules(v), before, each))
            settings::copySettings(modules(v), after, each);
        else
            apply(v);
    }
}

} // namespace zarn
