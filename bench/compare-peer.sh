#!/usr/bin/env bash
# Side by side with a peer on the same machine, in paired rounds: x42's fat1
# (Debian's x42-plugins) with its default settings, run by lv2file, and
# `tonequiver process` with default settings and with formant correction off
# (the peer does no formant work), each a whole process reading the same
# 60-second sung phrase from a WAV file and writing its corrected version.
# Every round runs the three one after the other (the order turning from round
# to round), so a machine whose speed drifts moves all three alike; each
# round gives the ratios fat1 / Tonequiver of the processor time (user +
# system, as bash's time reports it), and the script prints their median,
# smallest and largest over the rounds. Above 1, Tonequiver is the faster.
# File reading, writing and process start-up are part of every figure.
#   bench/compare-peer.sh [BUILD_DIR] [ROUNDS]    (default: build, 10)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
rounds=${2:-10}
tonequiver=$build/tonequiver
if [[ ! -x "$tonequiver" || ! -f "$build/Tonequiver.so" ]]; then
  echo "no tonequiver command and plug-in in $build: build the project first" >&2
  exit 1
fi
scripts/install-deps.sh --peer

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

# The command's own four-second demo phrase, repeated to 60 seconds (the demo's
# messages go to a log: only its input file is used).
if ! "$tonequiver" demo --quiet "$work/demo" >"$work/demo.log" 2>&1; then
  cat "$work/demo.log" >&2
  exit 1
fi
parts=()
for _ in $(seq 15); do parts+=("$work/demo/demo-input.wav"); done
sox "${parts[@]}" "$work/input.wav" trim 0 60
echo "input: $(soxi -d "$work/input.wav") at $(soxi -r "$work/input.wav") Hz, $(soxi -c "$work/input.wav") channel(s); $rounds rounds"

run() {  # NAME: one run, its processor seconds appended to work/NAME
  local command=()
  case $1 in
    fat1) command=(lv2file --ignore-clipping -i "$work/input.wav" -o "$work/fat1.wav"
                   http://gareus.org/oss/lv2/fat1) ;;
    tonequiver) command=("$tonequiver" process --quiet "$work/input.wav" "$work/tq.wav") ;;
    formant_off) command=("$tonequiver" process --quiet --set "Formant correction=off"
                          "$work/input.wav" "$work/tq-off.wav") ;;
  esac
  local TIMEFORMAT='%3U %3S'
  { time "${command[@]}" >/dev/null 2>&1; } 2>"$work/time"
  awk '{ print $1 + $2 }' "$work/time" >>"$work/$1"
}

names=(fat1 tonequiver formant_off)
for name in "${names[@]}"; do run "$name"; : >"$work/$name"; done  # one warm-up each
for ((round = 0; round < rounds; ++round)); do
  for ((i = 0; i < 3; ++i)); do run "${names[(round + i) % 3]}"; done
done

# Per round: fat1's time over each Tonequiver setting's.
summary() {  # NAME TITLE
  paste "$work/fat1" "$work/$1" | awk '$2 > 0 { print $1 / $2 }' | sort -g |
    awk -v title="$2" '{ r[NR] = $1 }
      END {
        median = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
        printf "fat1 / %s: median %.2f (%.2f … %.2f over %d rounds)\n", title, median, r[1], r[NR], NR
      }'
}
for name in "${names[@]}"; do
  sort -g "$work/$name" | awk -v n="$name" '{ t[NR] = $1 } END {
    printf "%-12s processor seconds: median %.3f (%.3f … %.3f)\n", n, t[int((NR + 1) / 2)], t[1], t[NR] }'
done
summary tonequiver "Tonequiver, default settings"
summary formant_off "Tonequiver, formant correction off"
