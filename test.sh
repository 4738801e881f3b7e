#!/usr/bin/env bash
# Runs every test: the full Release build with warnings as errors, then the core
# library's tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release -DZARN_WERROR=ON
cmake --build build/test -j"$jobs"
ctest --test-dir build/test --output-on-failure -j"$jobs"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DZARN_WERROR=ON \
  -DZARN_SANITIZE=ON -DZARN_CORE_ONLY=ON
cmake --build build/sanitize -j"$jobs" --target zarn_core_tests
ctest --test-dir build/sanitize --output-on-failure -j"$jobs" -L core
