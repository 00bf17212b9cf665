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
#   bench/hard-tune-report.sh [--tonequiver PATH] [--corpus DIR] [--keep DIR] [--build DIR]
#     --tonequiver PATH  the tonequiver command to measure (default: BUILD/tonequiver);
#                        it loads the Tonequiver.so beside it
#     --corpus DIR       where the listening corpus is cached (default: BUILD/listening-corpus)
#     --keep DIR         keep every processed file there, to listen to
#     --build DIR        this checkout's build folder with the measuring tools (default: build)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=listening/report-common.sh
source "$(dirname "$0")/listening/report-common.sh"
report_setup hard-tune-report.sh bench/hard_tune/hard_tune_measures -- "$@"
measures=$build/bench/hard_tune/hard_tune_measures

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
outputs=${keep:-$work/out}
mkdir -p "$work/clips" "$outputs"
cp "$corpus"/*.wav "$work/clips/"
"$synth" ah 71 -30 44100 6 "$work/clips/vibrato-ah-B4-44k.wav" 40
"$synth" ee 57 -35 44100 5 "$work/clips/steady-ee-A3-44k.wav" 0

fat1=http://gareus.org/oss/lv2/fat1
fat1_hard=(-p mode:0 -p corr:1 -p filter:0.02 -p bias:0)
for note in 00 01 02 03 04 05 06 07 08 09 10 11; do fat1_hard+=(-p "m$note:1"); done
hard=(--scale chromatic --key C --set "Correction strength=1" --set "Correction smoothness=0")
# The plug-in's own defaults; the command's would hard-tune.
plain=(--set "Correction strength=0")
configs=(hard hard-off fat1 default default-off)

run() {  # CONFIG IN OUT [SETTING...]
  local config=$1 in=$2 out=$3
  shift 3
  case $config in
    hard) "$tonequiver" process "$in" "$out" -q -f "${hard[@]}" "$@" ;;
    hard-off) "$tonequiver" process "$in" "$out" -q -f "${hard[@]}" -s "Formant correction=off" "$@" ;;
    fat1) lv2file -i "$in" -o "$out" "${fat1_hard[@]}" "$fat1" >/dev/null ;;
    default) "$tonequiver" process "$in" "$out" -q -f "${plain[@]}" "$@" ;;
    default-off) "$tonequiver" process "$in" "$out" -q -f "${plain[@]}" -s "Formant correction=off" "$@" ;;
  esac
}

measure_clips "$measures" "$outputs" "$work"/clips/*.wav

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
