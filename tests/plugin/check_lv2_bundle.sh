#!/usr/bin/env bash
# Checks the built LV2 bundle the way a host finds it: lv2ls lists the URI, lv2info shows
# an instrument with its presets and its ports named for their roles, no author e-mail,
# and the bundle describes the 15 host parameters.
# Usage: check_lv2_bundle.sh <bundle directory> <plug-in URI> <preset count>
set -euo pipefail
bundle=$1 uri=$2 presets=$3
fail() { echo "LV2 bundle check: $*" >&2; exit 1; }
[ -f "$bundle/manifest.ttl" ] || fail "no manifest.ttl in $bundle"
export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"
# The whole listing is read before matching: piped straight into a quiet grep, lv2ls would
# die of SIGPIPE once grep stops at the first match, and pipefail would fail the check.
listing=$(lv2ls)
grep -qxF "$uri" <<<"$listing" || fail "lv2ls does not list $uri"
info=$(lv2info "$uri")
grep -q 'Class: *Instrument Plugin' <<<"$info" || fail "not an instrument plug-in"
grep -q 'http://lv2plug.in/ns/ext/atom#AtomPort' <<<"$info" || fail "no atom port for MIDI"
listed=$(sed -n '/^\tPresets:/,/^\tPort 0:/p' <<<"$info" | grep -c $'^\t  *[^ ]' || true)
[ "$listed" -eq "$presets" ] || fail "lv2info lists $listed presets, not $presets"
for name in Voice 'Second input' 'Output left' 'Output right'; do
  grep -q $'^\t\tName: *'"$name"'$' <<<"$info" || fail "no port named $name"
done
! grep -q 'Audio In' <<<"$info" || fail "a port keeps the framework's name"
# An empty foaf:mbox reads as the Turtle file's own path.
! grep -qi 'mail.*file://' <<<"$info" || fail "lv2info shows a file path as the author's e-mail"
params=$(grep -c 'a lv2:Parameter' "$bundle/dsp.ttl" || true)
[ "$params" -eq 15 ] || fail "dsp.ttl describes $params parameters, not 15"
echo "LV2 bundle check passed: $uri, Instrument Plugin, $listed presets, $params parameters"
