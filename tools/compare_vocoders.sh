#!/usr/bin/env bash
# CPU of this plug-in against the peer vocoders Debian packages (Calf Vocoder at 16 and
# 32 bands, lv2vocoder, MDA Vocoder), timed in one run on this machine. Installs the
# peers when they are missing, builds the timing host and runs it.
# Usage: tools/compare_vocoders.sh [bundle directory] [plug-in URI] [label part]
set -euo pipefail
cd "$(dirname "$0")/.."
bundle=${1:-build/release/plugin/ZarnVocoder_artefacts/Release/LV2/ZarnVocoder.lv2}
uri=${2:-https://quorvane.example/plugins/zarn-vocoder}

missing=()
for pkg in calf-plugins lv2vocoder mda-lv2; do
  [[ $(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null) == "install ok installed" ]] ||
    missing+=("$pkg")
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  $sudo apt-get install -y "${missing[@]}"
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O2 -o "$out/compare_vocoders" tools/compare_vocoders.cpp \
  $(pkg-config --cflags --libs lilv-0)
# Only the system's plug-ins and the given bundle: an installed copy of this plug-in
# under the same URI stays out of the comparison.
LV2_PATH=/usr/lib/lv2:/usr/local/lib/lv2 "$out/compare_vocoders" "$bundle" "$uri" ${3:+"$3"}
