#!/usr/bin/env bash
# Builds the saved-state fuzz target with clang's libFuzzer and AddressSanitizer and runs it
# for a bounded time from the committed inputs; skips when clang cannot link a fuzzer.
# The core library comes from the Release build (build/test), as clang takes none of GCC's
# per-function target pragmas. A crash, hang or failed check fails the run and leaves the
# input in the build folder.
# Usage: tools/fuzz_state.sh <build folder> <seconds>
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1 seconds=$2
core="$PWD/build/test/libzarn_core.a"
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  >"$probe/probe.cpp"
if ! command -v clang++ >/dev/null ||
  ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  echo "No clang with libFuzzer: the saved-state fuzz run is skipped"
  exit 0
fi
[ -f "$core" ] || { echo "fuzz_state.sh: build the Release core first ($core)" >&2; exit 1; }
jobs=$(nproc)
jobs=$((jobs < 8 ? jobs : 8))
flags="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DZARN_FUZZ=ON -DZARN_LTO=OFF -DZARN_PREBUILT_CORE="$core" \
  "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address
cmake --build "$build" -j"$jobs" --target zarn_state_fuzz
mkdir -p "$build/corpus" "$build/artifacts"
"$build/tests/plugin/fuzz/zarn_state_fuzz" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 -artifact_prefix="$build/artifacts/" \
  "$build/corpus" tests/plugin/fuzz/inputs
