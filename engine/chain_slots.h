// The three views of a ramp slot (its speed, its target word and where a word is
// written), kept together per slot so that each slot is described once.
#pragma once

#include "engine/chain.h"

namespace zarn::slots {

enum class Op { shift, target, write };

// The answer of one slot to `op`: its shift, the word that `target()` gives, or 0
// after `write(word)`. Writes are generic lambdas, built only for Op::write, so a
// const Chain answers the first two.
template <Op op, typename Target, typename Write>
int act(int shift, Target&& target, Write&& write, int word) {
    if constexpr (op == Op::shift) {
        return shift;
    } else if constexpr (op == Op::target) {
        return target();
    } else {
        write(word);
        return 0;
    }
}

// Writes w into one member of every voice or of every block.
template <typename C, typename F> void eachVoice(C& c, F f) {
    for (auto& v : c.voices) f(v);
}
template <typename C, typename F> void eachBlock(C& c, F f) {
    for (auto& b : c.blocks) f(b);
}

} // namespace zarn::slots
