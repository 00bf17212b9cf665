#!/usr/bin/env bash
# Opens the plug-in's own editor in Ardour 7 under a virtual X server, once as
# the LV2 plug-in and once as the VST 2.4 plug-in, each on a track fed with a
# 450 Hz tone (A4 +39 cents) from a dummy JACK server. The session is made
# with ardour7-lua and asks Ardour to open the plug-in's window as it loads,
# as a session saved with the window open does. Checks that the editor shows
# A4 +39 cents (within 3) and that a click on its A key ("in" to "snap")
# reaches Ardour: the session Ardour then saves holds the new value. Prints
# what it saw; exits 0 when all holds, 1 when something fails, 77 when
# Ardour, JACK or Xvfb is missing (scripts/install-deps.sh --hosts).
# With CYCLES=N it then closes and opens the plug-in's window N times from
# the mixer strip (a double-click on the plug-in, as a user does) and prints
# Ardour's resident memory and open descriptors before and after: figures,
# no verdict, since Ardour's own windows take their share.
# With PEER_URI=<an LV2 plug-in's URI> (one with an X11 UI, such as x42's
# fat1, http://gareus.org/oss/lv2/fat1) it runs only those N cycles with that
# plug-in in place of ours, so that Ardour's own growth can be told apart.
#   [CYCLES=50] [PEER_URI=...] scripts/check-editor-ardour.sh [BUILD_DIR]
set -uo pipefail
# shellcheck source=scripts/jack-own-shm.sh
source "$(dirname "$(realpath "$0")")/jack-own-shm.sh"
# shellcheck source=scripts/ardour-config.sh
source "$(dirname "$(realpath "$0")")/ardour-config.sh"
build=$(realpath "${1:-build}")
for tool in ardour ardour7-lua jackd jack_metro jack_connect Xvfb xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "check-editor-ardour: $tool is missing"; exit 77; }
done
scanner=/usr/lib/ardour7/ardour-vst-scanner
[[ -f "$build/Tonequiver.lv2/TonequiverUI.so" && -f "$build/Tonequiver.so" ]] ||
  { echo "no editor in $build"; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  [[ -n "${KEEP_WORK:-}" ]] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

# Ardour's own folders, apart from the user's: first run done, the JACK
# backend chosen, the plug-in's folders on its paths.
mkdir -p "$work/lv2" "$work/vst"
ln -s "$build/Tonequiver.lv2" "$work/lv2/"
ln -s "$build/Tonequiver.so" "$work/vst/"
ardour_config "$work" "$work/vst"
export LV2_PATH="$work/lv2:/usr/lib/lv2"
export JACK_DEFAULT_SERVER="tqardour$$"
display=":$((200 + RANDOM % 500))"
Xvfb "$display" -screen 0 1600x1200x24 >"$work/xvfb.log" 2>&1 & pids+=($!)
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 512 >"$work/jackd.log" 2>&1 &
pids+=($!)
sleep 2
jack_metro -b 60 -f 450 -D 990 -A 0.5 -n metro >"$work/metro.log" 2>&1 & pids+=($!)
# Ardour finds VST 2.4 plug-ins through its scanner's cache.
LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f -q "$work/vst/Tonequiver.so" >/dev/null 2>&1

status=0
# Makes $work/session-NAME with the plug-in on a track "Voice", its window
# opening as the session loads; prints the plug-in's name in the session, or
# what failed.
make_session() {  # name, plug-in arguments to new_plugin
  local format=$1 plugin_args=$2 session="$work/session-$1"
  cat >"$work/make-$format.lua" <<LUA
AudioEngine:set_backend("JACK", "", "")
local s = create_session("$session", "check", 44100)
local track = s:new_audio_track(1, 2, nil, 1, "Voice", ARDOUR.PresentationInfo.max_order,
                                ARDOUR.TrackMode.Normal, true, false):front()
local p = ARDOUR.LuaAPI.new_plugin(s, $plugin_args, "")
assert(not p:isnil(), "the plug-in is not found")
track:add_processor_by_index(p, 0, nil, true)
s:save_state("", false, false, false, false, false)
close_session()
LUA
  if ! timeout 120 ardour7-lua "$work/make-$format.lua" >"$work/lua-$format.log" 2>&1; then
    echo "$format: FAIL: no session ($(grep -m1 Error "$work/lua-$format.log"))"; return 1
  fi
  local file="$session/check.ardour"
  local route processor name
  route=$(grep -o '<Route [^>]*name="Voice"' "$file" | sed -n 's/.* id="\([0-9]*\)".*/\1/p')
  # The track's one plug-in: the first processor that has a plug-in type.
  processor=$(grep -m1 -o '<Processor id="[0-9]*" name="[^"]*" [^>]*type="\(lv2\|lxvst\)"' "$file")
  name=$(sed -n 's/.* name="\([^"]*\)".*/\1/p' <<<"$processor")
  processor=$(sed -n 's/<Processor id="\([0-9]*\)".*/\1/p' <<<"$processor")
  # The track monitors its input, and the plug-in's window opens with the session.
  sed -i 's|<Option name="session-monitoring" value=""/>|<Option name="session-monitoring" value="MonitorInput"/>|' "$file"
  sed -i "s|</Session>|  <Extra><UI><Window name=\"P-$route-$processor\" visible=\"1\" x-off=\"0\" y-off=\"0\" x-size=\"780\" y-size=\"434\" custom-ui=\"1\"/></UI></Extra>\n</Session>|" "$file"
  echo "$name"
}

check_format() {  # lv2|vst
  local format=$1 file="$work/session-$1/check.ardour"
  local plugin_args='"urn:kestrelab:tonequiver", ARDOUR.PluginType.LV2'
  [[ $format == vst ]] && plugin_args='"Tonequiver", ARDOUR.PluginType.LXVST'
  local failure
  failure=$(make_session "$format" "$plugin_args") || { echo "$failure"; status=1; return; }

  local log="$work/editor-$format.log"
  TONEQUIVER_EDITOR_LOG="$log" DISPLAY=$display ardour -n -a "$file" >"$work/ardour-$format.log" 2>&1 &
  local ardour=$!
  pids+=($ardour)
  for _ in $(seq 60); do
    [[ -s "$log" ]] && jack_connect metro:60_bpm "ardour:Voice/audio_in 1" 2>/dev/null && break
    sleep 1
  done
  sleep 4
  local shown cents
  shown=$(grep 'voiced=1' "$log" 2>/dev/null | tail -n 1)
  echo "$format: Ardour's editor shows: ${shown:-nothing voiced}"
  cents=$(sed -n 's/.*note=A4 cents=\(-\?[0-9]*\) .*/\1/p' <<<"$shown")
  if [[ -n "$cents" && $((cents - 39)) -le 3 && $((39 - cents)) -le 3 ]]; then
    echo "  A4 $cents cents: within 3 of +39"
  else
    echo "  FAIL: not A4 +39 cents within 3"; status=1
  fi

  # The editor is the innermost 780x400 window; A's key sits at (252, 316) in it.
  local geometry x y
  geometry=$(DISPLAY=$display xwininfo -root -tree | grep ' 780x400+0+0 ' | tail -n 1)
  x=$(sed -n 's/.* +\([0-9]*\)+\([0-9]*\)$/\1/p' <<<"$geometry")
  y=$(sed -n 's/.* +\([0-9]*\)+\([0-9]*\)$/\2/p' <<<"$geometry")
  DISPLAY=$display xdotool mousemove $((x + 252)) $((y + 316)) click 1
  sleep 1
  # Saved from the editor's window, as a user presses Ctrl+S there.
  DISPLAY=$display xdotool key ctrl+s
  sleep 3
  local notes saved
  notes=$(tail -n 1 "$log" | sed -n 's/.*notes=\([a-z,]*\).*/\1/p')
  # "snap" is the value 2 on the LV2 port, the position 1 of the VST 2.4 parameter.
  local snap=2
  [[ $format == vst ]] && snap=1
  saved=$(grep -cE "<Controllable name=\"A\" [^>]*value=\"$snap\" parameter=\"3\"" "$file")
  echo "  after a click on A: the editor shows notes=$notes; Ardour saved it: $saved"
  if [[ "$notes" == snap,* && "$saved" -ge 1 ]]; then
    echo "  A is snap in the editor and in Ardour's session"
  else
    echo "  FAIL: the click did not reach Ardour"; status=1
  fi
  [[ "${CYCLES:-0}" -gt 0 ]] && cycle_window "$ardour" "$CYCLES" Tonequiver
  kill "$ardour" 2>/dev/null
  wait "$ardour" 2>/dev/null
}

# The plug-in's window moved aside, the mixer shown: its strip's plug-in sits
# at (330, 207) on this screen, and a double-click there closes or opens it.
cycle_window() {  # ardour's pid, cycles, the plug-in's name
  local pid=$1 cycles=$2 name=$3 window
  window=$(DISPLAY=$display xwininfo -root -tree | sed -n "s/^ *\\(0x[0-9a-f]*\\) \"Voice: $name.*/\\1/p")
  DISPLAY=$display xdotool windowmove "$window" 700 720
  DISPLAY=$display xdotool mousemove 1325 72 click 1
  sleep 2
  toggle() {
    for _ in 1 2; do
      DISPLAY=$display xdotool mousemove 330 207 click --repeat 2 --delay 80 1
      sleep 0.6
    done
  }
  for _ in 1 2 3; do toggle; done
  local rss0 fds0 rss1 fds1
  rss0=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  fds0=$(ls "/proc/$pid/fd" | wc -l)
  for _ in $(seq "$cycles"); do toggle; done
  rss1=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  fds1=$(ls "/proc/$pid/fd" | wc -l)
  echo "  $cycles closes and opens in Ardour: resident $rss0 -> $rss1 kB" \
    "($(((rss1 - rss0) / cycles)) kB a cycle), descriptors $fds0 -> $fds1," \
    "windows \"Voice: $name\" open: $(DISPLAY=$display xwininfo -root -tree | grep -c "\"Voice: $name")"
}

# Another plug-in's window cycled the same way, for Ardour's share alone.
check_peer() {  # the peer's URI
  local name ardour
  name=$(make_session peer "\"$1\", ARDOUR.PluginType.LV2") || { echo "$name"; status=1; return; }
  echo "peer $1 ($name):"
  DISPLAY=$display ardour -n -a "$work/session-peer/check.ardour" >"$work/ardour-peer.log" 2>&1 &
  ardour=$!
  pids+=("$ardour")
  for _ in $(seq 60); do
    DISPLAY=$display xwininfo -root -tree | grep -q "\"Voice: $name" && break
    sleep 1
  done
  sleep 4
  cycle_window "$ardour" "${CYCLES:-50}" "$name"
  kill "$ardour" 2>/dev/null
  wait "$ardour" 2>/dev/null
}

if [[ -n "${PEER_URI:-}" ]]; then
  check_peer "$PEER_URI"
  exit $status
fi

[[ -n "${ONLY_FORMAT:-}" && $ONLY_FORMAT != lv2 ]] || check_format lv2
[[ -n "${ONLY_FORMAT:-}" && $ONLY_FORMAT != vst ]] || check_format vst
exit $status
