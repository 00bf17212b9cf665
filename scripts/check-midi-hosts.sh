#!/usr/bin/env bash
# Plays the target from MIDI in real hosts and measures what the plug-in sings.
# A small JACK client of ours (tools/jack_note_player) plays a steady 450 Hz
# tone (A4 +39 cents) and, counted from the tone's first sample, note-on/off,
# pitch bend and all-notes-off, into the host's ports on a dummy JACK server;
# jack_rec records the host's output, and the recording's pitch, read by
# `tonequiver analyze`, must follow each played note within 5 cents over the
# middle half of the note. The recording's first sound marks the tone's first
# sample (the plug-in's latency delays notes and audio alike), so the note
# times hold in it as sent.
#   jalv:   the LV2 plug-in as a JACK client, the notes on its port midi_in.
#   Ardour: a vocal audio track with the plug-in (LV2, then VST 2.4) and a MIDI
#           sidechain input, fed by a MIDI track whose input plays the notes;
#           the session is made with ardour7-lua and opened in Ardour under a
#           virtual X server.
# Prints the cents of each note; exits 0 when every note holds, 1 when one
# fails, 77 when a host or JACK is missing (scripts/install-deps.sh --hosts).
#   [ONLY_HOST=jalv|ardour-lv2|ardour-vst] [KEEP_WORK=1] scripts/check-midi-hosts.sh [BUILD_DIR]
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/jack-own-shm.sh
source "$here/scripts/jack-own-shm.sh"
# shellcheck source=scripts/ardour-config.sh
source "$here/scripts/ardour-config.sh"
build=$(realpath "${1:-build}")
for tool in jalv jackd jack_rec jack_connect jack_lsp ardour ardour7-lua Xvfb sox pkg-config; do
  command -v "$tool" >/dev/null || { echo "check-midi-hosts: $tool is missing"; exit 77; }
done
pkg-config --exists jack || { echo "check-midi-hosts: the JACK headers are missing"; exit 77; }
[[ -d "$build/Tonequiver.lv2" && -f "$build/Tonequiver.so" && -x "$build/tonequiver" ]] ||
  { echo "no plug-in in $build"; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  [[ -n "${KEEP_WORK:-}" ]] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

player="$work/jack_note_player"
# shellcheck disable=SC2046
c++ -std=c++20 -O2 -Wall -Wextra -Werror "$here/tools/jack_note_player/jack_note_player.cpp" \
  $(pkg-config --cflags --libs jack) -o "$player" || { echo "cannot build the note player"; exit 1; }

# What is played, from the tone's first sample: "seconds status data1 data2".
# Note-ons and -offs on two channels, an overlap whose later note ends by a
# note-on of velocity 0, a bend of +1 semitone, then all notes off. At 44.1 kHz
# in 512-frame cycles none of these times falls on a cycle's start.
cat >"$work/schedule" <<'EOF'
1.0 144 67 100
2.0 128 67 64
2.0 144 72 100
3.0 128 72 64
3.0 145 64 100
3.5 144 65 100
4.0 144 65 0
4.5 129 64 64
5.0 224 0 96
5.0 144 69 100
6.0 128 69 64
6.0 224 0 64
6.0 144 71 100
7.0 176 123 0
EOF
# What the output must sing: "from to note", the note that sounds (A4, 69,
# where the scale's hard tune holds between notes; 70 for A4 bent up 1).
cat >"$work/expected" <<'EOF'
0.0 1.0 69
1.0 2.0 67
2.0 3.0 72
3.0 3.5 64
3.5 4.0 65
4.0 4.5 64
4.5 5.0 69
5.0 6.0 70
6.0 7.0 71
7.0 8.0 69
EOF

# The played notes alone, for hosts where the plug-in keeps its own settings
# (no correction): there the tone between notes stays as it is.
awk '$1 >= 1.0 && $1 < 7.0 && !($1 == 4.5)' "$work/expected" >"$work/expected-notes"

mkdir -p "$work/lv2" "$work/vst"
ln -s "$build/Tonequiver.lv2" "$work/lv2/"
ln -s "$build/Tonequiver.so" "$work/vst/"
export LV2_PATH="$work/lv2:/usr/lib/lv2"
export JACK_DEFAULT_SERVER="tqmidi$$"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 512 >"$work/jackd.log" 2>&1 &
pids+=($!)
sleep 2
rate=44100

# Plays the schedule into the host's ports and records its output into REC.
play() {  # audio input, MIDI input, output, recording
  local audio=$1 midi=$2 output=$3 rec=$4 player_pid rec_pid
  "$player" 450 0.5 8.5 <"$work/schedule" >"$work/player.log" 2>&1 & player_pid=$!
  pids+=($player_pid)
  for _ in $(seq 20); do
    jack_lsp 2>/dev/null | grep -q '^note_player:midi$' && break
    sleep 0.5
  done
  jack_connect note_player:tone "$audio" && jack_connect note_player:midi "$midi" ||
    { echo "cannot connect to the host's ports: $(jack_lsp 2>&1 | tr '\n' ' ')"; return 1; }
  jack_rec -f "$rec" -d 10 -b 32 "$output" >"$rec.log" 2>&1 & rec_pid=$!
  pids+=($rec_pid)
  sleep 0.5
  kill -USR1 "$player_pid"
  wait "$rec_pid"
  wait "$player_pid"
}

# Measures the recording REC against the notes in EXPECTED ("from to note")
# over the middle half of each; prints a line a note and fails when one is
# off by more than 5 cents. The tone's first sample is its first sound. Also
# prints when the pitch first comes within 20 cents of the note, from the note's
# time, in whole analysis hops (a figure beside the verdict: it holds the
# detector's delay and the glide).
measure() {  # label, recording, expected
  local label=$1 rec=$2 expected=$3 onset
  onset=$(sox "$rec" -t dat - 2>/dev/null |
    awk '!/^;/ { if ($2 > 0.01 || $2 < -0.01) { print NR - 3; exit } }')
  [[ -n "$onset" ]] || { echo "$label: FAIL: the output is silent"; return 1; }
  "$build/tonequiver" analyze "$rec" -q --set "Correction strength=0" \
    --csv "$rec.csv" >/dev/null 2>"$rec.err" ||
    { echo "$label: FAIL: tonequiver analyze: $(head -n 1 "$rec.err")"; return 1; }
  echo "$label: the tone sounds from sample $onset of the recording"
  awk -F, -v onset="$onset" -v rate="$rate" -v expected="$expected" '
  BEGIN {
    while ((getline line < expected) > 0) {
      split(line, f, " "); n++; from[n] = f[1]; to[n] = f[2]; note[n] = f[3]
    }
    split("C C# D Eb E F F# G Ab A Bb B", names, " ")
  }
  FNR > 1 && $6 == 1 {
    t = $1 - onset / rate
    for (i = 1; i <= n; i++) {
      if (!(i in reached) && t >= from[i] - 0.1 && t < to[i]) {
        off = 1200 * log($2 / (440 * 2 ^ ((note[i] - 69) / 12))) / log(2)
        if (off > -20 && off < 20) reached[i] = t - from[i]
      }
      quarter = (to[i] - from[i]) / 4
      if (t >= from[i] + quarter && t < to[i] - quarter) {
        cents = 1200 * log($2 / (440 * 2 ^ ((note[i] - 69) / 12))) / log(2)
        count[i]++; sum[i] += cents
        if (count[i] == 1 || cents > high[i]) high[i] = cents
        if (count[i] == 1 || cents < low[i]) low[i] = cents
      }
    }
  }
  END {
    status = 0
    for (i = 1; i <= n; i++) {
      name = names[note[i] % 12 + 1] int(note[i] / 12 - 1)
      if (count[i] == 0) {
        printf "  %.2f-%.2f s %-4s no voiced hop mid-note: FAIL\n", from[i], to[i], name
        status = 1; continue
      }
      worst = (high[i] > -low[i]) ? high[i] : low[i]
      verdict = (high[i] <= 5 && low[i] >= -5) ? "ok" : "FAIL"
      if (verdict == "FAIL") status = 1
      within = (i in reached) ? sprintf("%+5.1f ms", 1000 * reached[i]) : "never"
      printf "  %.2f-%.2f s %-4s mean %+6.2f cents, worst %+6.2f over %d hops: %s" \
        " (within 20 cents from %s)\n",
        from[i], to[i], name, sum[i] / count[i], worst, count[i], verdict, within
    }
    exit status
  }' "$rec.csv"
}

check_jalv() {
  # jalv reads commands from its standard input and quits at its end: hold it open.
  mkfifo "$work/jalv.in"
  exec 3<>"$work/jalv.in"
  # A hard tune to every note ("snap", 2), as the command corrects by default, so
  # that between notes the voice goes to A4.
  local snap=() key jalv_pid
  for key in a bb b c db d eb e f gb g ab; do snap+=(-c "$key=2"); done
  jalv -n Tonequiver -x -c correction_strength=1 "${snap[@]}" urn:kestrelab:tonequiver \
    >"$work/jalv.out" 2>"$work/jalv.err" <&3 & jalv_pid=$!
  pids+=($jalv_pid)
  for _ in $(seq 20); do
    jack_lsp 2>/dev/null | grep -q '^Tonequiver:midi_in$' && break
    sleep 0.5
  done
  play Tonequiver:in Tonequiver:midi_in Tonequiver:out "$work/jalv.wav" &&
    measure "jalv, LV2" "$work/jalv.wav" "$work/expected"
  local result=$?
  kill "$jalv_pid" 2>/dev/null
  wait "$jalv_pid" 2>/dev/null
  return $result
}

# Ardour's own folders, apart from the user's: first run done, the JACK
# backend chosen, the VST 2.4 folder on its path and scanned.
ardour_setup() {
  ardour_config "$work" "$work/vst"
  LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -f -q \
    "$work/vst/Tonequiver.so" >/dev/null 2>&1
  display=":$((200 + RANDOM % 500))"
  Xvfb "$display" -screen 0 1600x1200x24 >"$work/xvfb.log" 2>&1 & pids+=($!)
}

# A user's routing: the plug-in on the vocal track, a MIDI sidechain input
# added to it (its pin connections), and a MIDI track's output connected to
# that input; the MIDI track monitors its input, where the notes are played.
check_ardour() {  # lv2|vst
  local format=$1 session="$work/session-$1"
  local plugin_args='"urn:kestrelab:tonequiver", ARDOUR.PluginType.LV2'
  [[ $format == vst ]] && plugin_args='"Tonequiver", ARDOUR.PluginType.LXVST'
  cat >"$work/make-$format.lua" <<LUA
AudioEngine:set_backend("JACK", "", "")
local s = create_session("$session", "check", 44100)
local voice = s:new_audio_track(1, 1, nil, 1, "Voice", ARDOUR.PresentationInfo.max_order,
                                ARDOUR.TrackMode.Normal, true, false):front()
local midi = ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1)
s:new_midi_track(midi, midi, false, ARDOUR.PluginInfo(), nil, nil, 1, "Keys",
                 ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
local p = ARDOUR.LuaAPI.new_plugin(s, $plugin_args, "")
assert(not p:isnil(), "the plug-in is not found")
voice:add_processor_by_index(p, 0, nil, true)
-- A moment for the engine to take the new track's ports before the sidechain's.
os.execute("sleep 1")
assert(voice:add_sidechain(p), "no sidechain")
local sidechain = p:to_insert():sidechain_input()
sidechain:add_port("", nil, ARDOUR.DataType("midi"))
sidechain:remove_port(sidechain:audio(0), nil)
s:save_state("", false, false, false, false, false)
close_session()
LUA
  # ardour7-lua now and then fails to register the sidechain's first port and
  # aborts; another try goes through.
  local try made=0
  for try in 1 2 3; do
    rm -rf "$session"
    timeout 120 ardour7-lua "$work/make-$format.lua" >"$work/lua-$format.log" 2>&1 && { made=1; break; }
    echo "Ardour, $format: ardour7-lua failed on try $try: $(grep -m1 -i 'fail' "$work/lua-$format.log")"
  done
  if [[ $made == 0 ]]; then
    echo "Ardour, $format: FAIL: no session ($(grep -m1 Error "$work/lua-$format.log"))"
    return 1
  fi
  local file="$session/check.ardour" sidechain
  sidechain=$(sed -n 's|.*<Port type="midi" name="\(SC Voice/[^"]*\)"/>.*|\1|p' "$file" | head -n 1)
  # The sidechain's MIDI wired to the plug-in's MIDI input, as a user does in the
  # pin connections window (a manual configuration): Ardour does not wire it.
  sed -i '/<Processor id="[0-9]*" name="Tonequiver"/s/custom="0"/custom="1"/' "$file"
  sed -i 's|<InputMap-0>|<InputMap-0><Channelmap type="midi" from="0" to="0"/>|' "$file"
  sed -i 's|<Option name="session-monitoring" value=""/>|<Option name="session-monitoring" value="MonitorInput"/>|' "$file"
  sed -i "s|<Port type=\"midi\" name=\"Keys/midi_out 1\"/>|<Port type=\"midi\" name=\"Keys/midi_out 1\"><Connection other=\"$sidechain\"/></Port>|" "$file"

  DISPLAY=$display ardour -n "$file" >"$work/ardour-$format.log" 2>&1 &
  local ardour=$!
  pids+=($ardour)
  for _ in $(seq 60); do
    jack_lsp 2>/dev/null | grep -q '^ardour:Keys/midi_in 1$' && break
    sleep 1
  done
  sleep 3
  echo "Ardour, $format: Keys/midi_out 1 -> $(jack_lsp -c 'ardour:Keys/midi_out 1' | tail -n +2 | tr -d ' ' | tr '\n' ' ')"
  play "ardour:Voice/audio_in 1" "ardour:Keys/midi_in 1" "ardour:Voice/audio_out 1" \
    "$work/ardour-$format.wav" &&
    measure "Ardour, $format" "$work/ardour-$format.wav" "$work/expected-notes"
  local result=$?
  kill "$ardour" 2>/dev/null
  wait "$ardour" 2>/dev/null
  return $result
}


status=0
wanted() { [[ -z "${ONLY_HOST:-}" || $ONLY_HOST == "$1" ]]; }
wanted jalv && { check_jalv || status=1; }
if wanted ardour-lv2 || wanted ardour-vst; then
  ardour_setup
  wanted ardour-lv2 && { check_ardour lv2 || status=1; }
  wanted ardour-vst && { check_ardour vst || status=1; }
fi
exit $status
