#!/usr/bin/env bash
# Plays the target from MIDI in a real host: the LV2 plug-in runs in jalv as a
# JACK client of a dummy JACK server, a small client of ours
# (tools/jack_note_player) feeds it a steady 450 Hz tone (A4 +39 cents) and,
# counted from the tone's first sample, note-on/off, pitch bend and all-notes-off
# on its MIDI input "midi_in"; jack_rec records the output. The recording's
# pitch, read by `tonequiver analyze`, must follow each played note within
# 5 cents over the middle half of the note. The recording's first sound marks
# the tone's first sample (the plug-in's latency delays notes and audio alike),
# so the note times hold in it as sent. Prints the cents of each note; exits 0
# when every note holds, 1 when one fails, 77 when jalv or JACK is missing
# (scripts/install-deps.sh --hosts installs them).
#   [KEEP_WORK=1] scripts/check-midi-hosts.sh [BUILD_DIR]
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-build}")
for tool in jalv jackd jack_rec jack_connect sox pkg-config; do
  command -v "$tool" >/dev/null || { echo "check-midi-hosts: $tool is missing"; exit 77; }
done
pkg-config --exists jack || { echo "check-midi-hosts: the JACK headers are missing"; exit 77; }
[[ -d "$build/Tonequiver.lv2" && -x "$build/tonequiver" ]] || { echo "no plug-in in $build"; exit 1; }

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

mkdir "$work/lv2"
ln -s "$build/Tonequiver.lv2" "$work/lv2/"
export JACK_DEFAULT_SERVER="tqmidi$$"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 512 >"$work/jackd.log" 2>&1 &
pids+=($!)
sleep 2
# jalv reads commands from its standard input and quits at its end: hold it open.
mkfifo "$work/jalv.in"
exec 3<>"$work/jalv.in"
# A hard tune to every note ("snap", 2), as the command corrects by default, so
# that between notes the voice goes to A4.
snap=()
for key in a bb b c db d eb e f gb g ab; do snap+=(-c "$key=2"); done
LV2_PATH="$work/lv2:/usr/lib/lv2" jalv -n Tonequiver -x -c correction_strength=1 "${snap[@]}" \
  urn:kestrelab:tonequiver >"$work/jalv.out" 2>"$work/jalv.err" <&3 & pids+=($!)
"$player" 450 0.5 8.5 <"$work/schedule" >"$work/player.log" 2>&1 & player_pid=$!
pids+=($player_pid)
for _ in $(seq 20); do
  jack_lsp 2>/dev/null | grep -q '^Tonequiver:midi_in$' &&
    jack_lsp 2>/dev/null | grep -q '^note_player:midi$' && break
  sleep 0.5
done
jack_connect note_player:tone Tonequiver:in &&
  jack_connect note_player:midi Tonequiver:midi_in ||
  { echo "FAIL: cannot connect to jalv's ports: $(jack_lsp 2>&1 | tr '\n' ' ')"; exit 1; }
jack_rec -f "$work/out.wav" -d 10 -b 32 Tonequiver:out >"$work/rec.log" 2>&1 & rec_pid=$!
pids+=($rec_pid)
sleep 0.5
kill -USR1 "$player_pid"
wait "$rec_pid"

# The tone's first sample in the recording: its first sound.
rate=44100
onset=$(sox "$work/out.wav" -t dat - 2>/dev/null |
  awk '!/^;/ { if ($2 > 0.01 || $2 < -0.01) { print NR - 3; exit } }')
[[ -n "$onset" ]] || { echo "FAIL: jalv's output is silent"; exit 1; }
"$build/tonequiver" analyze "$work/out.wav" -q --set "Correction strength=0" \
  --csv "$work/pitch.csv" >/dev/null 2>"$work/analyze.err" ||
  { echo "FAIL: tonequiver analyze: $(head -n 1 "$work/analyze.err")"; exit 1; }

echo "jalv, LV2, 44.1 kHz, 512-frame cycles: the tone sounds from sample $onset of the recording"
awk -F, -v onset="$onset" -v rate="$rate" -v expected="$work/expected" '
  BEGIN {
    while ((getline line < expected) > 0) {
      split(line, f, " "); n++; from[n] = f[1]; to[n] = f[2]; note[n] = f[3]
    }
    split("C C# D Eb E F F# G Ab A Bb B", names, " ")
  }
  FNR > 1 && $6 == 1 {
    t = $1 - onset / rate
    for (i = 1; i <= n; i++) {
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
      printf "  %.2f-%.2f s %-4s mean %+6.2f cents, worst %+6.2f over %d hops: %s\n",
        from[i], to[i], name, sum[i] / count[i], worst, count[i], verdict
    }
    exit status
  }' "$work/pitch.csv"
