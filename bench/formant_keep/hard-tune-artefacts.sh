#!/usr/bin/env bash
# What the formant path adds under hard tune, on the listening corpus' recorded
# voices (festival's diphone voices and the demo phrase): clicks above the
# input's band (formant_clicks) and, where praat is installed, the mean
# harmonics-to-noise ratio of the voiced parts, for Tonequiver with formant
# correction on and off and for x42's fat1 at its strongest. It measures and
# prints; it asserts nothing.
#   bench/formant_keep/hard-tune-artefacts.sh [--build DIR] [--tonequiver PATH] [--corpus DIR]
#     --corpus DIR  the listening corpus (default: BUILD/listening-corpus, which
#                   bench/listening-report.sh makes)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$repo/build
tonequiver=""
corpus=""
while [[ $# -gt 0 ]]; do
  [[ $# -ge 2 ]] || { echo "hard-tune-artefacts.sh: $1 needs a value" >&2; exit 2; }
  case $1 in
    --build) build=$(realpath -m "$2") ;;
    --tonequiver) tonequiver=$(realpath -m "$2") ;;
    --corpus) corpus=$(realpath -m "$2") ;;
    *) echo "hard-tune-artefacts.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
tonequiver=${tonequiver:-$build/tonequiver}
clicks=$build/bench/formant_keep/formant_clicks
corpus=${corpus:-$build/listening-corpus}
for tool in "$tonequiver" "$clicks"; do
  [[ -x $tool ]] || { echo "hard-tune-artefacts.sh: $tool is not built" >&2; exit 1; }
done
[[ -d $corpus ]] || { echo "hard-tune-artefacts.sh: no corpus in $corpus (bench/listening-report.sh makes it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hard=(--scale chromatic --key C --set "Correction strength=1" --set "Correction smoothness=0")
fat1=(-p mode:0 -p corr:1 -p fastmode:1 -p filter:0.02)
for note in 00 01 02 03 04 05 06 07 08 09 10 11; do fat1+=(-p "m$note:1"); done
harmonicity() { praat --run "$repo/bench/formant_keep/harmonicity.praat" "$1" 2>/dev/null || echo nan; }

printf "%-22s %12s %12s %12s %10s %10s %10s %10s\n" clip clicks-on clicks-off clicks-fat1 hnr-in hnr-on hnr-off hnr-fat1
for clip in "$corpus"/voice-*.wav "$corpus"/demo-*.wav; do
  name=$(basename "$clip" .wav)
  "$tonequiver" process "$clip" "$work/on.wav" -q -f "${hard[@]}" --set "Formant correction=on"
  "$tonequiver" process "$clip" "$work/off.wav" -q -f "${hard[@]}" --set "Formant correction=off"
  line=("$name" "$("$clicks" "$clip" "$work/on.wav")" "$("$clicks" "$clip" "$work/off.wav")" -)
  if command -v lv2file >/dev/null; then
    lv2file -i "$clip" -o "$work/fat1.wav" "${fat1[@]}" http://gareus.org/oss/lv2/fat1 >/dev/null 2>&1
    line[3]=$("$clicks" "$clip" "$work/fat1.wav")
  fi
  hnr=(- - - -)
  if command -v praat >/dev/null; then
    hnr=("$(harmonicity "$clip")" "$(harmonicity "$work/on.wav")" "$(harmonicity "$work/off.wav")" -)
    [[ -f $work/fat1.wav ]] && hnr[3]=$(harmonicity "$work/fat1.wav")
  fi
  printf "%-22s %12s %12s %12s %10s %10s %10s %10s\n" "${line[@]}" "${hnr[@]}"
done | tee "$work/table"
# Columns 2-4 clicks, 6 and 7 the harmonics-to-noise ratio with formant correction on and off.
awk '{ for (i = 2; i <= 4; ++i) c[i] += $i
       if ($6 != "nan" && $7 != "nan" && $6 != "-") { d = $6 - $7; if (n == 0 || d < worst) worst = d; n++ } }
     END { printf "total clicks: on %d, off %d, fat1 %d\n", c[2], c[3], c[4]
           if (n) printf "harmonics-to-noise, on less off, worst clip: %+.2f dB\n", worst }' "$work/table"
