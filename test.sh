#!/usr/bin/env bash
# Runs every test: the full Release build with warnings as errors (with the skin generator,
# whose rerun must redraw the committed images), the core tests once per instruction set
# the processor has, then the core library's tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer and in a Clang build, the update check's and the plug-in's
# tests under ThreadSanitizer, the editor's tests, the lilv host's and the saved-state
# inputs under AddressSanitizer, and where clang has libFuzzer, a minute of fuzzing the
# saved state.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
jobs=$((jobs < 8 ? jobs : 8))
# Nothing in a test run asks the maker's feed; the update check's own tests clear this
# and use a server of their own on the loopback address.
export QUORVANE_NO_UPDATE_CHECK=1
# No test needs an X server but the editor window's, which starts an Xvfb of its own on
# the first free display. Without DISPLAY the framework opens ":0", which may be that
# Xvfb, and a test still connected when it exits dies of an X I/O error.
export DISPLAY=:none
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release -DZARN_WERROR=ON -DZARN_SKIN_ART=ON
cmake --build build/test -j"$jobs"
ctest --test-dir build/test --output-on-failure -j"$jobs"
# The core tests again with the kernels held to each instruction set the processor has
# (ZARN_ISA caps the choice), so that every kernel runs on every machine that can run it.
for set in $(build/test/tools/zarn_isa_sets); do
  echo "core tests with ZARN_ISA=$set"
  ZARN_ISA=$set ctest --test-dir build/test --output-on-failure -j"$jobs" -L core
done
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DZARN_WERROR=ON \
  -DZARN_SANITIZE=ON -DZARN_CORE_ONLY=ON
cmake --build build/sanitize -j"$jobs" --target zarn_core_tests
ctest --test-dir build/sanitize --output-on-failure -j"$jobs" -L core
# The core builds with Clang as well, to the same words.
CC=clang-14 CXX=clang++-14 cmake -S . -B build/clang -DCMAKE_BUILD_TYPE=Release -DZARN_WERROR=ON \
  -DZARN_CORE_ONLY=ON
cmake --build build/clang -j"$jobs" --target zarn_core_tests
ctest --test-dir build/clang --output-on-failure -j"$jobs" -L core
cmake -S . -B build/thread -DCMAKE_BUILD_TYPE=Debug -DZARN_WERROR=ON \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
cmake --build build/thread -j"$jobs" --target quorvane_update_tests zarn_plugin_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/plugin/tsan.supp" \
  ctest --test-dir build/thread --output-on-failure -j"$jobs" -L 'update|plugin'
# The editor's tests in a Debug build under AddressSanitizer, where JUCE's assertions and
# leak checks are live; any report of theirs fails the test. The same build runs the lilv
# host's tests on its own bundle and the saved-state inputs, for over-reads.
cmake -S . -B build/editor-asan -DCMAKE_BUILD_TYPE=Debug -DZARN_WERROR=ON \
  "-DCMAKE_C_FLAGS=-fsanitize=address -fno-omit-frame-pointer" \
  "-DCMAKE_CXX_FLAGS=-fsanitize=address -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address \
  -DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=address
cmake --build build/editor-asan -j"$jobs" \
  --target zarn_editor_tests ZarnVocoder_LV2 zarn_lv2_host_tests zarn_state_inputs
ctest --test-dir build/editor-asan --output-on-failure -j"$jobs" -L 'editor|fuzz'
ctest --test-dir build/editor-asan --output-on-failure -R '^lv2_host$'
tools/fuzz_state.sh build/fuzz 60
