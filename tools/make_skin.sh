#!/usr/bin/env bash
# Rebuilds the editor's skin images (background and skin elements, @2x and @3x) into
# resources/ui. The output is deterministic: a rerun rewrites the same pixels.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/skin -DCMAKE_BUILD_TYPE=Release -DZARN_SKIN_ART=ON >/dev/null
cmake --build build/skin -j4 --target zarn_skin_art
build/skin/tools/zarn_skin_art resources/ui
