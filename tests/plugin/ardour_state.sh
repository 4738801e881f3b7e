#!/usr/bin/env bash
# An Ardour 7 session holding a saved state whose byte count lies (-1.ABCD) opens, exports
# a second of its session range headless, and saves the plug-in back at its defaults.
# Skips (status 77) where Ardour's command-line tools are not installed.
# Usage: ardour_state.sh <bundle directory> <plug-in URI>
set -euo pipefail
bundle=$1 uri=$2
for tool in ardour7-lua ardour7-export; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "Ardour state run: $*" >&2; cat "$work"/*.log >&2 2>/dev/null || true; exit 1; }
# Ardour's settings and plug-in cache stay in the work folder; only this bundle is seen.
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" LV2_PATH="$(dirname "$bundle")"
session="$work/sess"
ardour() { # <log name> <tool> <arguments>: bounded in time, its output kept
  local log="$work/$1.log"
  shift
  timeout 120 "$@" >"$log" 2>&1 || fail "$1 exited with status $?"
}
state_string() { grep -o 'StateString> "[^"]*"' "$1"; }

cat >"$work/make.lua" <<EOF
AudioEngine:set_backend("None (Dummy)", "", "")
local s = create_session("$session", "sess", 48000)
assert(s, "no session")
local t = s:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
  ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true,
  ARDOUR.LuaAPI.new_plugin_info("$uri", ARDOUR.PluginType.LV2), nil, nil, 1, "Voc",
  ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert(t:size() == 1, "no track")
s:save_state("", false, false, false, false, false)
close_session()
EOF
cat >"$work/reopen.lua" <<EOF
AudioEngine:set_backend("None (Dummy)", "", "")
local s = load_session("$session", "sess")
assert(s, "the session did not open")
local found = 0
for r in s:get_routes():iter() do
  local i = 0
  while not r:nth_plugin(i):isnil() do
    if r:nth_plugin(i):display_name() == "Zarn Vocoder" then found = found + 1 end
    i = i + 1
  end
end
assert(found == 1, "the plug-in is not in the session")
s:save_state("", false, false, false, false, false)
close_session()
EOF

ardour make ardour7-lua "$work/make.lua"
saved=$(ls "$session"/plugins/*/state1/state.ttl 2>/dev/null) || fail "no plug-in state saved"
defaults=$(state_string "$saved") || fail "no state string in $saved"
sed -i 's|\(StateString> \)"[^"]*"|\1"-1.ABCD"|' "$saved"
# One second of session range (in Ardour's audio time, superclock ticks) to export.
sed -i 's|<Locations/>|<Locations><Location id="90000" name="session" start="a0" end="a282240000" flags="IsSessionRange" locked="0" timestamp="1" cue="0"/></Locations>|' \
  "$session/sess.ardour"

# Ardour 7.3's export tool aborts now and then as it tears its export channels down (about
# one run in six here, also on a session without any plug-in: "double free or corruption"
# in PortExportChannel's destructor). An abort is tried again, a few times; any other
# failure, or aborts every time, fails the run.
for try in 1 2 3 4 5; do
  rm -f "$work/out.wav"
  status=0
  timeout 120 ardour7-export -o "$work/out.wav" "$session" sess >"$work/export.log" 2>&1 ||
    status=$?
  [ "$status" -eq 134 ] || break
  echo "ardour7-export aborted (try $try); again"
done
[ "$status" -eq 0 ] || fail "ardour7-export exited with status $status"
[ -s "$work/out.wav" ] || fail "no exported file"
seconds=$(soxi -D "$work/out.wav")
[ "$seconds" = 1.000000 ] || fail "exported $seconds s, not 1 s"

ardour reopen ardour7-lua "$work/reopen.lua"
grep -q "saved state refused" "$work/reopen.log" || fail "the state of -1.ABCD was not refused"
resaved=$(ls "$session"/plugins/*/state2/state.ttl 2>/dev/null) || fail "no state saved again"
[ "$(state_string "$resaved")" = "$defaults" ] || fail "the plug-in was saved away from its defaults"
echo "Ardour state run passed: a session holding -1.ABCD opened, exported 1 s, saved at the defaults"
