#!/usr/bin/env bash
# Side by side with a peer: the wall-clock time of whole processes, each
# reading the same 60-second sung phrase from a WAV file and writing its
# corrected version, timed by hyperfine:
#   - `tonequiver process` with default settings, and with formant correction
#     off (the peer does no formant work);
#   - x42's fat1 (Debian's x42-plugins) with its default settings, run by
#     lv2file.
# File reading, writing and process start-up are part of every figure; the
# ratios printed at the end are Tonequiver's mean time over fat1's.
#   bench/compare-peer.sh [BUILD_DIR]    (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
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
echo "input: $(soxi -d "$work/input.wav") at $(soxi -r "$work/input.wav") Hz, $(soxi -c "$work/input.wav") channel(s)"

hyperfine --warmup 1 --runs 10 --export-csv "$work/times.csv" \
  -n tonequiver "$(printf '%q process --quiet %q %q' "$tonequiver" "$work/input.wav" "$work/tq.wav")" \
  -n tonequiver_formant_off \
  "$(printf '%q process --quiet --set "Formant correction=off" %q %q' "$tonequiver" \
    "$work/input.wav" "$work/tq-off.wav")" \
  -n fat1 "$(printf 'lv2file --ignore-clipping -i %q -o %q %q' "$work/input.wav" \
    "$work/fat1.wav" http://gareus.org/oss/lv2/fat1)"

# command,mean,stddev,median,user,system,min,max
awk -F, 'NR > 1 { mean[$1] = $2 }
  END {
    printf "mean seconds: tonequiver %.3f, tonequiver_formant_off %.3f, fat1 %.3f\n",
           mean["tonequiver"], mean["tonequiver_formant_off"], mean["fat1"]
    printf "ratio tonequiver / fat1: %.2f\n", mean["tonequiver"] / mean["fat1"]
    printf "ratio tonequiver_formant_off / fat1: %.2f\n", mean["tonequiver_formant_off"] / mean["fat1"]
  }' "$work/times.csv"
