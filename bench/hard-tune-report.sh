#!/usr/bin/env bash
# The hard-tune report: how steadily hard tune holds its notes, and how well
# the settings that correct nothing leave the voice alone, on the listening
# corpus plus two clips of its own (an "ah" at B4 sung 30 cents flat with a
# 40-cent vibrato, which crosses the midpoint to Bb4 on every cycle, and a
# steady "ee" at A3 sung 35 cents flat), side by side with x42's fat1:
#   hard      Tonequiver, hard tune to the chromatic scale, formant correction on
#   hard-off  the same with formant correction off
#   fat1      fat1 through lv2file: auto, all notes, correction 1, filter 0.02, bias 0
#   default   Tonequiver at its default settings (nothing corrected)
#   default-off  the same with formant correction off
# Per clip it prints (bench/hard_tune/hard_tune_measures) the output-only
# semitone flips per minute and the input's own, the share of voiced output
# frames within 10 and 25 cents of a note, and the null depth against the
# input; then "Mix" 0.5 of white noise: the largest band deviation from the
# noise's own spectrum up to 20 kHz. It measures and prints; it asserts nothing.
#   bench/hard-tune-report.sh [--tonequiver PATH] [--corpus DIR] [--build DIR]
#     --tonequiver PATH  the tonequiver command to measure (default: BUILD/tonequiver);
#                        it loads the Tonequiver.so beside it
#     --corpus DIR       where the listening corpus is cached (default: BUILD/listening-corpus)
#     --build DIR        this checkout's build folder with the measuring tools (default: build)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build
tonequiver=""
corpus=""
while [[ $# -gt 0 ]]; do
  [[ $# -ge 2 ]] || { echo "hard-tune-report.sh: $1 needs a value" >&2; exit 2; }
  case $1 in
    --tonequiver) tonequiver=$(realpath -m "$2") ;;
    --corpus) corpus=$2 ;;
    --build) build=$(realpath -m "$2") ;;
    *) echo "hard-tune-report.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
tonequiver=${tonequiver:-$build/tonequiver}
corpus=${corpus:-$build/listening-corpus}

for tool in text2wave sox lv2file; do
  command -v "$tool" >/dev/null || { echo "hard-tune-report.sh: $tool is not installed" >&2; exit 1; }
done

measures=$build/bench/hard_tune/hard_tune_measures
synth=$build/bench/listening/vowel_synth
targets=()
[[ -x $measures && -x $synth ]] || targets+=(hard_tune_measures vowel_synth)
[[ -x $tonequiver || $tonequiver != "$build/tonequiver" ]] || targets+=(tonequiver Tonequiver)
if [[ ${#targets[@]} -gt 0 ]]; then
  echo "building ${targets[*]} in $build" >&2
  cmake -S "$repo" -B "$build" >/dev/null
  cmake --build "$build" -j"$(( $(nproc) < 4 ? $(nproc) : 4 ))" --target "${targets[@]}" >/dev/null
fi
[[ -x $tonequiver ]] || { echo "hard-tune-report.sh: no tonequiver at $tonequiver" >&2; exit 1; }
"$repo/bench/listening/cached-corpus.sh" "$tonequiver" "$synth" "$corpus" ||
  { echo "hard-tune-report.sh: no corpus in $corpus" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/clips" "$work/out"
cp "$corpus"/*.wav "$work/clips/"
"$synth" ah 71 -30 44100 6 "$work/clips/vibrato-ah-B4-44k.wav" 40
"$synth" ee 57 -35 44100 5 "$work/clips/steady-ee-A3-44k.wav" 0

fat1=http://gareus.org/oss/lv2/fat1
fat1_hard=(-p mode:0 -p corr:1 -p filter:0.02 -p bias:0)
for note in 00 01 02 03 04 05 06 07 08 09 10 11; do fat1_hard+=(-p "m$note:1"); done
hard=(--scale chromatic --key C --set "Correction strength=1" --set "Correction smoothness=0")
configs=(hard hard-off fat1 default default-off)

run() {  # CONFIG IN OUT [SETTING...]
  local config=$1 in=$2 out=$3
  shift 3
  case $config in
    hard) "$tonequiver" process "$in" "$out" -q -f "${hard[@]}" "$@" ;;
    hard-off) "$tonequiver" process "$in" "$out" -q -f "${hard[@]}" -s "Formant correction=off" "$@" ;;
    fat1) lv2file -i "$in" -o "$out" "${fat1_hard[@]}" "$fat1" >/dev/null ;;
    default) "$tonequiver" process "$in" "$out" -q -f "$@" ;;
    default-off) "$tonequiver" process "$in" "$out" -q -f -s "Formant correction=off" "$@" ;;
  esac
}

measure_clip() {  # CLIP: one line per configuration into work/CONFIG/CLIP.tsv
  local clip=$1 name config out figures
  name=$(basename "$clip" .wav)
  for config in "${configs[@]}"; do
    out=$work/out/$name.$config.wav
    mkdir -p "$work/$config"
    if run "$config" "$clip" "$out" 2>"$work/$config/$name.log" &&
      figures=$("$measures" --tsv "$clip" "$out" 2>>"$work/$config/$name.log"); then
      printf '%s\t%s\n' "$name" "$figures" >"$work/$config/$name.tsv"
    else
      printf '%s\tfailed: %s\n' "$name" "$(tail -1 "$work/$config/$name.log")" >"$work/$config/$name.tsv"
    fi
    rm -f "$out"
  done
}

# Two clips at a time: enough to keep the run short on a small machine.
pids=()
for clip in "$work"/clips/*.wav; do
  measure_clip "$clip" &
  pids+=($!)
  if [[ ${#pids[@]} -ge 2 ]]; then
    wait "${pids[0]}"
    pids=("${pids[@]:1}")
  fi
done
wait

for config in "${configs[@]}"; do
  echo "== $config"
  awk -F'\t' '
    BEGIN { printf "%-24s %6s %10s %10s %9s %9s %8s\n", "clip", "lag", "flips/min", "input", \
              "within10", "within25", "null dB" }
    $2 ~ /^failed/ { printf "%-24s %s\n", $1, $2; next }
    { printf "%-24s %6d %10.1f %10.1f %9.3f %9.3f %8.1f\n", $1, $2, $3, $4, $5, $6, $7 }' \
    "$work/$config"/*.tsv
  echo
done

echo "== summary (sung clips: voice-*)"
for config in "${configs[@]}"; do cat "$work/$config"/*.tsv | sed "s/^/$config\t/"; done |
  awk -F'\t' '
    $3 ~ /^failed/ { failed[$1]++; next }
    {
      c = $1
      if ($2 ~ /^voice-/) {
        n[c]++; flips[c, n[c]] = $4; w10[c] += $6; w25[c] += $7
        if ($4 > worst[c]) { worst[c] = $4; worstAt[c] = $2 }
      }
      if ($2 ~ /^vibrato-/) vib[c] = $4
      if ($2 ~ /^steady-/) steady[c] = $6
      if (!(c in nullLow) || $8 < nullLow[c]) { nullLow[c] = $8; nullAt[c] = $2 }
    }
    function median(c,   i, j, t, m, a) {
      m = n[c]; for (i = 1; i <= m; i++) a[i] = flips[c, i]
      for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
    }
    END {
      printf "%-12s %12s %24s %10s %10s %14s %14s %22s\n", "config", "flips median", "flips worst", \
        "within10", "within25", "B4 vib flips", "ee A3 within10", "null dB, lowest"
      split("hard hard-off fat1 default default-off", cs, " ")
      for (k = 1; k <= 5; k++) {
        c = cs[k]
        if (!(c in n)) { printf "%-12s (no figures)\n", c; continue }
        printf "%-12s %12.1f %24s %10.3f %10.3f %14.1f %14.3f %22s\n", c, median(c), \
          sprintf("%.1f (%s)", worst[c], worstAt[c]), w10[c] / n[c], w25[c] / n[c], vib[c], \
          steady[c], sprintf("%.1f (%s)", nullLow[c], nullAt[c])
      }
      for (c in failed) printf "%s: %d clips failed\n", c, failed[c]
    }'
echo

# "Mix" 0.5 of white noise, at the default settings and with hard tune: the
# dry part lines up with the processed one, or the sum is a comb filter.
echo "== Mix 0.5 of white noise: largest band deviation up to 20 kHz (dB)"
for rate in 44100 48000; do
  sox -R -n -r "$rate" -e floating-point -b 32 -c 1 "$work/noise-$rate.wav" synth 4 whitenoise gain -12
  for config in default hard; do
    run "$config" "$work/noise-$rate.wav" "$work/noise-$rate.$config.wav" -s "Mix=0.5"
    printf '%-8s %-8s %s\n' "$rate" "$config" \
      "$("$measures" --flatness "$work/noise-$rate.wav" "$work/noise-$rate.$config.wav")"
  done
done
echo
echo "columns: $("$measures" --tsv-header | tr '\t' ' ')"
echo "measured: $tonequiver"
