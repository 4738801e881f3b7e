#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing need, when any is missing.
set -euo pipefail
packages=(
  build-essential clang-14 cmake pkg-config python3 clang-format
  libgtest-dev libbenchmark-dev
  juce-modules-source libcurl4-openssl-dev
  libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxrandr-dev
  libxinerama-dev libxcursor-dev libasound2-dev libpng-dev libjpeg-dev zlib1g-dev
  lv2-dev lilv-utils liblilv-dev sordi jalv jackd2 espeak-ng sox locales
  xvfb x11-utils imagemagick
  libebur128-dev pocketsphinx-testdata
  ardour clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = 'install ok installed' ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  cmd="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    sh -c "$cmd"
  else
    echo "Missing Debian packages. Run as root:" >&2
    echo "  sudo sh -c '$cmd'" >&2
    exit 1
  fi
fi

# The JSON number test runs under a decimal-comma locale when one exists.
if [ "$(id -u)" -eq 0 ] && command -v localedef >/dev/null && ! grep -qi '^de_DE.utf8$' <<<"$(locale -a 2>/dev/null)"; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
fi
