#!/usr/bin/env bash
# Installs what the build needs, builds in Release, installs the plug-in into ~/.lv2 and
# renders a short demo through a small LV2 host: a phrase spoken by espeak-ng as the
# voice and a chord as MIDI, written to build/release/zarn-demo.wav.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
jobs=$(nproc)
jobs=$((jobs < 8 ? jobs : 8))
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j"$jobs" --target ZarnVocoder_LV2 zarn_lv2_render
bundle=build/release/plugin/ZarnVocoder_artefacts/Release/LV2/ZarnVocoder.lv2
if [ ! -f "$bundle/manifest.ttl" ] || [ ! -f "$bundle/libZarnVocoder.so" ]; then
  echo "install.sh: FAILED: the build made no LV2 bundle ($bundle)" >&2
  exit 1
fi
mkdir -p ~/.lv2
rm -rf ~/.lv2/"$(basename "$bundle")"
cp -r "$bundle" ~/.lv2/
echo "Installed $(basename "$bundle") into ~/.lv2"

uri=$(awk '/^<.*>$/ { s = $0 } /a lv2:Plugin/ { gsub(/[<>]/, "", s); print s; exit }' \
  "$bundle/manifest.ttl")
espeak-ng -s 140 -w build/release/demo-voice.wav \
  "Hello. This is the Zarn vocoder, singing with a spoken voice."
build/release/tests/plugin/zarn_lv2_render ~/.lv2/"$(basename "$bundle")" "$uri" \
  build/release/demo-voice.wav build/release/zarn-demo.wav
echo "Listen to it: aplay build/release/zarn-demo.wav   (or: play build/release/zarn-demo.wav)"
