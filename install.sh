#!/usr/bin/env bash
# Installs what the build needs, builds in Release and installs the plug-in into ~/.lv2.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j"$(nproc)"
bundle=$(find build/release -type d -name '*.lv2' -path '*LV2*' | head -n 1 || true)
if [ -n "$bundle" ]; then
  mkdir -p ~/.lv2
  rm -rf ~/.lv2/"$(basename "$bundle")"
  cp -r "$bundle" ~/.lv2/
  echo "Installed $(basename "$bundle") into ~/.lv2"
fi
