#!/usr/bin/env bash
# Installs what the build needs, builds in Release and installs the plug-in into ~/.lv2.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j"$(nproc)"
bundle=build/release/plugin/ZarnVocoder_artefacts/Release/LV2/ZarnVocoder.lv2
if [ ! -f "$bundle/manifest.ttl" ]; then
  echo "install.sh: the build made no LV2 bundle ($bundle/manifest.ttl is missing)" >&2
  exit 1
fi
mkdir -p ~/.lv2
rm -rf ~/.lv2/"$(basename "$bundle")"
cp -r "$bundle" ~/.lv2/
echo "Installed $(basename "$bundle") into ~/.lv2"
