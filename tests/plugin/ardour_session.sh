#!/usr/bin/env bash
# The plug-in in Ardour 7, headless through its Lua interpreter (ardour_session.lua) on
# Ardour's dummy audio backend: right after load Ardour's controls read the plug-in's
# values, after a factory preset that preset's knobs (and Ardour lists the presets as
# factory presets), and values set through Ardour's controls reach the plug-in (its saved
# state holds them) and come back when the session is reopened.
# Usage: ardour_session.sh <bundle directory> <plug-in URI>
set -euo pipefail
bundle=$(cd "$1" && pwd) uri=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
# No editor here. Without DISPLAY the framework opens ":0", and an X server that another
# program runs there may go away mid-run, taking the host with it: name none that exists.
export DISPLAY=:none
trap 'rm -rf "$work"' EXIT
fail() { echo "Ardour session check: $*" >&2; exit 1; }
lua=$(command -v ardour7-lua || true)
[ -n "$lua" ] || fail "ardour7-lua is not installed"
# Ardour's configuration and caches stay in the scratch folder; it finds the bundle first.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"
mkdir -p "$HOME"

run() { # phase, output file
  local status=0
  timeout 120 "$lua" "$here/ardour_session.lua" "$1" "$work/session" "$uri" >"$2" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { cat "$2" >&2; fail "ardour7-lua stopped in phase $1 with status $status"; }
  grep -q '^phase done$' "$2" || { cat "$2" >&2; fail "phase $1 did not finish"; }
}
run new "$work/new.out"
run reopen "$work/reopen.out"
out=$(cat "$work/new.out" "$work/reopen.out")

expect() { # stage, label, value
  grep -qxF "$1 $2=$3" <<<"$out" || fail "$1: Ardour reads $2 as $(grep -F "$1 $2=" <<<"$out" | cut -d= -f2) (expected $3)"
}
# The first preset's knobs and morph right after load; then cylon vocoder's. Read from the
# preset documents, so that a retuned preset needs no edit here.
knobs() {
  python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
print(*[k["value"] for k in d["knobs"]], d["morph"]["value"])' "$here/../../resources/presets/$1.json"
}
first_id=$(awk '!/^#/ && NF { print $1; exit }' "$here/../../resources/presets/shipped.txt")
read -ra first <<<"$(knobs "$first_id")"
read -ra cylon <<<"$(knobs cylon-vocoder)"
labels=('Knob 1' 'Knob 2' 'Knob 3' 'Knob 4' 'Knob 5' 'Knob 6' 'Knob 7' Morph)
for i in "${!labels[@]}"; do
  expect loaded "${labels[$i]}" "${first[$i]}.0"
  expect preset "${labels[$i]}" "${cylon[$i]}.0"
done
for stage in loaded preset; do
  expect $stage Input 0.0; expect $stage Voices 4.0; expect $stage Output 0.0
  expect $stage Hardware 1.0; expect $stage 'Velm volume' 127.0
done
for stage in set reopened; do
  expect $stage 'Knob 3' 99.0; expect $stage Output -3.5; expect $stage 'Knob 6' 95.0
done
presets=$(grep -c '^preset .* user=false$' <<<"$out" || true)
[ "$presets" -eq 21 ] || fail "Ardour lists $presets factory presets, not 21"
! grep -q '^preset .* user=true$' <<<"$out" || fail "Ardour lists a preset as a user preset"

# The plug-in's own saved state, in the reopened session's newest state folder.
state=$(ls -d "$work"/session/plugins/*/state* | sort -V | tail -1)/state.ttl
[ -f "$state" ] || fail "no saved plug-in state"
xml=$(python3 "$here/decode_state.py" "$state")
for pair in knob3=99.0 output=-3.5 knob1=28.0 morph=48.0; do
  grep -q "<PARAM id=\"${pair%%=*}\" value=\"${pair#*=}\"/>" <<<"$xml" ||
    fail "the plug-in's saved state does not hold ${pair}: $xml"
done
echo "Ardour session check passed: controls follow load, preset, set and reopen; 21 factory presets"
