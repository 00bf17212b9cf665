#!/usr/bin/env bash
# Opens the plug-in's own LV2 editor in jalv under a virtual X server, with a
# dummy JACK server feeding it a 450 Hz tone (A4 +39 cents), and checks what
# a user would: the editor shows A4 +39 cents (within 3), and two clicks on
# its A key (in, snap, out) reach jalv's instance of the plug-in, whose
# target then leaves A for Bb. Prints what it saw; exits 0 when both hold,
# 1 when one fails, 77 when jalv, JACK or Xvfb is not installed
# (scripts/install-deps.sh --hosts installs them).
#   scripts/check-editor-jalv.sh [BUILD_DIR]
set -uo pipefail
# shellcheck source=scripts/jack-own-shm.sh
source "$(dirname "$(realpath "$0")")/jack-own-shm.sh"
build=$(realpath "${1:-build}")
for tool in jalv.gtk3 jackd jack_metro jack_connect Xvfb xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "check-editor-jalv: $tool is missing"; exit 77; }
done
[[ -f "$build/Tonequiver.lv2/TonequiverUI.so" ]] || { echo "no editor in $build"; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/lv2"
ln -s "$build/Tonequiver.lv2" "$work/lv2/"
display=":$((200 + RANDOM % 500))"
jack_name="tqcheck$$"
export JACK_DEFAULT_SERVER=$jack_name
Xvfb "$display" -screen 0 1280x1024x24 >"$work/xvfb.log" 2>&1 & pids+=($!)
jackd --no-realtime -n "$jack_name" -d dummy -r 44100 -p 512 >"$work/jackd.log" 2>&1 & pids+=($!)
# Without its server jalv cannot run at all: say so, rather than report an
# editor that shows nothing.
if ! jack_wait -w -t 10 >/dev/null 2>&1; then
  echo "check-editor-jalv: the JACK server did not start:"
  sed 's/^/  /' "$work/jackd.log"
  exit 1
fi
# Full correction, so that the A key's state decides the target.
TONEQUIVER_EDITOR_LOG="$work/editor.log" LV2_PATH="$work/lv2:/usr/lib/lv2" DISPLAY=$display \
  jalv.gtk3 -c correction_strength=1 --print-controls urn:kestrelab:tonequiver \
  >"$work/jalv.out" 2>"$work/jalv.err" & pids+=($!)
sleep 3
jack_metro -b 60 -f 450 -D 990 -A 0.5 -n metro >"$work/metro.log" 2>&1 & pids+=($!)
sleep 1
jack_connect metro:60_bpm Tonequiver:in
sleep 3

status=0
shown=$(grep 'voiced=1' "$work/editor.log" | tail -n 1)
echo "jalv editor shows: ${shown:-nothing voiced}"
cents=$(sed -n 's/.*note=A4 cents=\(-\?[0-9]*\) .*/\1/p' <<<"$shown")
if [[ -n "$cents" && ${cents#-} -le 99 && $((cents - 39)) -le 3 && $((39 - cents)) -le 3 ]]; then
  echo "  A4 $cents cents: within 3 of +39"
else
  echo "  FAIL: not A4 +39 cents within 3"; status=1
fi

# The editor is the 780x400 window inside jalv's; A's key sits at (252, 316) in it.
geometry=$(DISPLAY=$display xwininfo -root -tree | grep ' 780x400+0+0 ' | tail -n 1)
x=$(sed -n 's/.* +\([0-9]*\)+\([0-9]*\)$/\1/p' <<<"$geometry")
y=$(sed -n 's/.* +\([0-9]*\)+\([0-9]*\)$/\2/p' <<<"$geometry")
before=$(grep -c . "$work/jalv.out")
for click in 1 2; do
  DISPLAY=$display xdotool mousemove $((x + 252)) $((y + 316)) click 1
  sleep 0.5
done
sleep 2
target=$(tail -n +"$before" "$work/jalv.out" | sed -n 's/^target_pitch = //p' | tail -n 1)
notes=$(tail -n 1 "$work/editor.log" | sed -n 's/.*notes=\([a-z,]*\).*/\1/p')
echo "after two clicks on A: the editor shows notes=$notes, jalv's plug-in targets $target"
if [[ "$notes" == out,* ]] && awk -v t="$target" 'BEGIN { exit !(t > 0.9 && t < 1.1) }'; then
  echo "  A is out in the editor and in jalv's plug-in (target Bb4)"
else
  echo "  FAIL: the clicks did not reach jalv's plug-in"; status=1
fi
exit $status
