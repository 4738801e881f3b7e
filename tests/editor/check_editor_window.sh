#!/usr/bin/env bash
# Opens the real editor in a real host: a private X server, a dummy JACK server and
# jalv.gtk3 with the built bundle. Captures the 900 x 672 editor window and checks it: the
# preset display shows preset 1 dark on the green glass, the voice display shows 04, the
# hardware LED is lit and no overlay is open (an overlay dims the whole panel).
# Usage: check_editor_window.sh <bundle directory> <plug-in URI> <capture.png>
set -euo pipefail
bundle=$(realpath "$1") uri=$2 capture=$3
fail() { echo "Editor window check: $*" >&2; exit 1; }
for tool in Xvfb jackd jalv.gtk3 xwininfo import convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/deps.sh installs it)"
done

work=$(mktemp -d /tmp/zarn-window-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A private home: no update check, no settings of the user's.
export HOME=$work/home QUORVANE_NO_UPDATE_CHECK=1
mkdir -p "$HOME"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")

export JACK_DEFAULT_SERVER=zarn-window-$$ JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jack.log" 2>&1 &
pids+=($!)
sleep 1

export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"
jalv.gtk3 "$uri" >"$work/jalv.log" 2>&1 &
pids+=($!)

# The editor is the innermost 900 x 672 window below the host's.
window=
for _ in $(seq 100); do
  window=$(xwininfo -root -tree 2>/dev/null | awk '/ 900x672\+/ { id = $1 } END { print id }')
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { cat "$work/jalv.log" >&2; fail "no 900 x 672 editor window appeared"; }
# Long enough for the panel's first ticks and for the no-voice help (two seconds of audio
# without a voice) to have appeared if it were going to.
sleep 4
import -window "$window" "$capture" || fail "cannot capture window $window"
size=$(identify -format '%wx%h' "$capture")
[ "$size" = 900x672 ] || fail "the capture is $size, not 900x672"

# "r g b" of the capture at a panel point.
rgb() { convert "$capture" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info:; }
read -r _ g _ <<<"$(rgb 520 72)"
[ "$g" -gt 160 ] || fail "the LCD glass is not bright green (g $g): dimmed by an overlay?"
dark=$(convert "$capture" -crop 160x16+62+38 -colorspace Gray -threshold 35% -format '%[fx:int(1000*(1-mean))]' info:)
[ "$dark" -gt 40 ] || fail "no dark text in the preset name area ($dark per mille)"
dark_glass=$(convert "$capture" -crop 40x12+480+64 -colorspace Gray -threshold 35% -format '%[fx:int(1000*(1-mean))]' info:)
[ "$dark_glass" -lt 10 ] || fail "the empty glass holds dark pixels ($dark_glass per mille)"

# Seven-segment digits: the top, middle and bottom segments of each digit. 0 has the middle
# segment dark, 4 the top and bottom.
red() { read -r r _ _ <<<"$(rgb "$1" "$2")"; echo "$r"; }
lit=("$(red 739 43)" "$(red 739 67)" "$(red 765 54)")
unlit=("$(red 739 54)" "$(red 765 43)" "$(red 765 67)")
for l in "${lit[@]}"; do
  for u in "${unlit[@]}"; do
    [ "$l" -gt $((u + 60)) ] || fail "the voice display does not read 04 (lit ${lit[*]}, dark ${unlit[*]})"
  done
done

read -r _ on _ <<<"$(rgb 607 155)"
read -r _ off _ <<<"$(rgb 607 173)"
[ "$on" -gt $((off + 60)) ] || fail "the hardware LED is not lit (green $on against $off)"

read -r r g b <<<"$(rgb 450 330)"
[ $((r + g + b)) -gt 120 ] || fail "an overlay panel covers the centre ($r $g $b)"
echo "Editor window check passed: $capture"
