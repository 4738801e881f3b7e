#!/usr/bin/env bash
# Validates the bundle's Turtle with lv2_validate. JUCE 7.0.5 writes Turtle that always
# draws a few errors; those are listed below by message and predicate and pass. Anything
# else fails, and so does a file that does not parse.
# Usage: validate_lv2_bundle.sh <bundle directory> <plug-in URI>
#        validate_lv2_bundle.sh --self-test <bundle directory> <plug-in URI>
set -euo pipefail

lv2=http://lv2plug.in/ns/lv2core
doap=http://usefulinc.com/ns/doap
known() { # message, predicate
  local uri=$1
  cat <<LIST
Subject not in domain <$doap#Project>|$doap#maintainer
Subject not in domain <$doap#Project>|$doap#release
Object not in range <$lv2#ExtensionData>|$lv2#extensionData
Object not in range <$lv2#Feature>|$lv2#optionalFeature
Subject not in domain <$lv2#Port>|$lv2#portProperty
Use of undefined property|$uri:Program
Property <$uri:Program> has no label|$uri:Program
LIST
}

validate() {
  local bundle=$1 uri=$2 report
  for f in "$bundle"/*.ttl; do
    sordi "$f" >/dev/null 2>&1 || { echo "lv2_validate check: $f does not parse" >&2; return 1; }
  done
  report=$(lv2_validate "$bundle"/*.ttl 2>&1 || true)
  grep -q 'checked [0-9]* restrictions' <<<"$report" ||
    { echo "lv2_validate check: no report from lv2_validate" >&2; echo "$report" >&2; return 1; }
  # One "message|predicate" line per error: the message, then (after an optional blank
  # line) the subject, the predicate and the object on their own lines.
  local found unknown
  found=$(awk '
    /^error: / { if (msg != "") print msg "|" pred; msg = substr($0, 8); n = 0; pred = ""; next }
    /^Found [0-9]+ errors/ { next }
    /^       / { if (msg != "") { n++; if (n == 2) { pred = $0; sub(/^ +/, "", pred) } } next }
    /^$/ { next }
    { if (msg != "") print msg "|" pred; msg = ""; print "unexpected: " $0 }
    END { if (msg != "") print msg "|" pred }
  ' <<<"$report" | grep -v '^unexpected: Skipping file' || true)
  unknown=$(grep -vxF -f <(known "$uri") <<<"$found" | grep . || true)
  if [ -n "$unknown" ]; then
    echo "lv2_validate check: errors beyond the known ones of the framework's Turtle:" >&2
    sort <<<"$unknown" | uniq -c >&2
    return 1
  fi
  echo "lv2_validate check passed: $(grep -c . <<<"$found" || true) known framework errors only"
}

if [ "$1" = --self-test ]; then
  bundle=$2 uri=$3
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  validate "$bundle" "$uri" >/dev/null
  cp -r "$bundle" "$work/syntax"
  echo '<urn:broken> a ;' >>"$work/syntax/dsp.ttl"
  if validate "$work/syntax" "$uri" 2>/dev/null; then echo "a syntax error passed" >&2; exit 1; fi
  cp -r "$bundle" "$work/error"
  echo "<$uri> <$lv2#port> <$lv2#Plugin> ." >>"$work/error/dsp.ttl"
  if validate "$work/error" "$uri" 2>/dev/null; then echo "an unknown error passed" >&2; exit 1; fi
  echo "lv2_validate check self-test passed"
  exit 0
fi
validate "$1" "$2"
