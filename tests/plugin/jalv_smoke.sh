#!/usr/bin/env bash
# Loads the plug-in in jalv on a dummy JACK server of its own, lists the presets, selects
# one, lists the controls, sets one and quits at the end of its input; then loads it again
# from a saved state directory holding a state whose byte count lies, which jalv must
# survive with the state refused.
# Usage: jalv_smoke.sh <bundle directory> <plug-in URI>
set -euo pipefail
bundle=$1 uri=$2
fail() { echo "jalv smoke run: $*" >&2; [ -f "$work/jalv.out" ] && cat "$work/jalv.out" >&2; exit 1; }
work=$(mktemp -d)
# No editor here. Without DISPLAY the framework opens ":0", and an X server that another
# program runs there may go away mid-run, taking the host with it: name none that exists.
export DISPLAY=:none
export JACK_DEFAULT_SERVER="zarn-smoke-$$" JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jack=$!
trap 'kill "$jack" 2>/dev/null || true; wait "$jack" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do
  grep -q 'JACK server starting\|self-connect-mode' "$work/jackd.log" && break
  kill -0 "$jack" 2>/dev/null || fail "jackd did not start: $(cat "$work/jackd.log")"
  sleep 0.1
done
sleep 0.5

{
  echo presets; sleep 1; echo "preset $uri:preset5"; sleep 1.5
  echo controls; sleep 0.5; echo "set knob3 99"; sleep 0.5; echo controls; sleep 0.5
} |
  LV2_PATH="$(dirname "$bundle")" timeout 30 jalv -n zarn-smoke "$uri" >"$work/jalv.out" 2>&1 ||
  fail "jalv exited with status $?"

grep -q "^Plugin: *$uri\$" "$work/jalv.out" || fail "jalv did not load $uri"
grep -q "Sample rate: *48000 Hz" "$work/jalv.out" || fail "jalv did not run on the dummy server"
presets=$(grep -c "$uri:preset[0-9]* (" "$work/jalv.out" || true)
[ "$presets" -eq 21 ] || fail "jalv lists $presets presets, not 21"
grep -q "preset5 (cylon vocoder)" "$work/jalv.out" || fail "no cylon vocoder preset"
# The console lists the control ports with the preset's knob values, and `set` moves one.
for pair in knob1=28 knob2=47 knob3=0 knob6=95 knob7=127 morph=48; do
  grep -q "^\(> \)\?${pair%%=*} = ${pair#*=}\.000000\$" "$work/jalv.out" ||
    fail "jalv's controls do not list ${pair} after the preset"
done
grep -q '^\(> \)\?knob3 = 99\.000000$' "$work/jalv.out" || fail "jalv's set did not move knob3"
! grep -qi 'error\|failed\|unknown command' "$work/jalv.out" || fail "jalv reported an error"
kill -0 "$jack" 2>/dev/null || fail "the JACK server went down"

state="$work/state"
mkdir "$state"
cat >"$state/manifest.ttl" <<EOF
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .
<state.ttl> a pset:Preset ; lv2:appliesTo <$uri> ; rdfs:seeAlso <state.ttl> .
EOF
cat >"$state/state.ttl" <<EOF
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
<> a pset:Preset ; lv2:appliesTo <$uri> ; state:state [ <$uri:StateString> "-1.ABCD" ] .
EOF
status=0
sleep 1.5 | LV2_PATH="$(dirname "$bundle")" timeout 30 jalv -n zarn-state -l "$state" "$uri" \
  >"$work/jalv.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "jalv exited with status $status on a state of -1.ABCD"
grep -q "^Plugin: *$uri\$" "$work/jalv.out" || fail "jalv did not load $uri from the state"
grep -q "saved state refused" "$work/jalv.out" || fail "the state of -1.ABCD was not refused"
kill -0 "$jack" 2>/dev/null || fail "the JACK server went down"
echo "jalv smoke run passed: loaded, $presets presets listed, cylon vocoder selected, its" \
  "knob values listed, knob3 set, a state of -1.ABCD refused"

