#!/usr/bin/env bash
# Compares the Chain of this tree with the Chain of an earlier revision word for word:
# builds both cores, runs tools/chain_compare.cpp against each over the same seeded
# random runs and compares every output word. Everything goes below build/compare.
#
# Usage: tools/compare_chain.sh REVISION [RUNS] [PATCHES PER RUN]
set -euo pipefail
cd "$(dirname "$0")/.."
rev=$(git rev-parse --verify "${1:?usage: tools/compare_chain.sh REVISION [RUNS] [PATCHES]}^{commit}")
runs=${2:-20}
patches=${3:-300}
out=build/compare
jobs=$(nproc)
jobs=$((jobs < 6 ? jobs : 6))
mkdir -p "$out"
# The old build starts afresh: a tree kept from another revision may not link with this one.
rm -rf "$out/old-src" "$out/old"
mkdir -p "$out/old-src"
git archive "$rev" | tar -x -C "$out/old-src"

build() { # source dir, build dir
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DZARN_CORE_ONLY=ON >/dev/null
  cmake --build "$2" -j"$jobs" --target zarn_core >/dev/null
  g++ -std=c++20 -O2 -I"$1" tools/chain_compare.cpp "$2/libzarn_core.a" -o "$2/chain_compare"
}
build "$out/old-src" "$out/old"
build . "$out/new"

words=0
for ((seed = 1; seed <= runs; ++seed)); do
  "$out/old/chain_compare" resources/presets "$out/old.bin" "$seed" "$patches" >/dev/null
  "$out/new/chain_compare" resources/presets "$out/new.bin" "$seed" "$patches" >/dev/null
  if ! cmp -s "$out/old.bin" "$out/new.bin"; then
    echo "seed $seed: the Chains differ at $(cmp "$out/old.bin" "$out/new.bin" || true)"
    exit 1
  fi
  words=$((words + $(stat -c %s "$out/new.bin") / 4))
done
echo "$runs runs of $patches patches: $words output words, all equal"
