#!/usr/bin/env bash
# The formant report: how much of a pitch shift's formant movement each
# effect undoes ("kept", bench/formant_keep/kept_measure.h), on steady sung and
# synthetic vowels (make-vowels.sh) moved by "Pitch shift" at "Correction
# strength" 0, so that the shift is exact and only the formant path is heard:
#   on       Tonequiver, "Formant correction" on (its default)
#   off      Tonequiver, "Formant correction" off
#   rb-r3    Rubber Band's command, R3 engine, formants preserved (-3 -F)
#   rb-r2    Rubber Band's command, R2 engine, formants preserved (-2 -F)
#   fat1     x42's fat1 through lv2file, its pitch offset (±1, ±2 only), no formant work
# Prints the median "kept" per group and shift, the on path per rate, how far
# "Formant warp" at ±0.5 and ±1 moves the envelope (no pitch shift), what the
# measure reads for formants truly moved by ±1.5 and ±3 semitones (Rubber
# Band's -F shift, played back at the sung pitch: ±3 is the reading a
# symmetric warp of ±0.5 should give, ±1.5 shows the measure reads small moves
# as symmetrically) and, where
# praat is installed, "kept" from praat's Burg formants F1 and F2 at ±5
# semitones as a cross-check. It measures and prints; it asserts nothing.
#   bench/formant_keep/formant-keep-report.sh [--build DIR] [--tonequiver PATH]
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$repo/build
tonequiver=""
while [[ $# -gt 0 ]]; do
  [[ $# -ge 2 ]] || { echo "formant-keep-report.sh: $1 needs a value" >&2; exit 2; }
  case $1 in
    --build) build=$(realpath -m "$2") ;;
    --tonequiver) tonequiver=$(realpath -m "$2") ;;
    *) echo "formant-keep-report.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
tonequiver=${tonequiver:-$build/tonequiver}
tools=$build/bench/formant_keep
for tool in "$tonequiver" "$tools/formant_kept" "$tools/formant_vowel"; do
  [[ -x $tool ]] || { echo "formant-keep-report.sh: $tool is not built" >&2; exit 1; }
done

# The corpus is cached under the build folder and remade when its recipe changes.
corpus=$build/formant-keep-corpus
stamp=$(cat "$repo/bench/formant_keep/make-vowels.sh" "$tools/formant_vowel" | md5sum | cut -d' ' -f1)
if [[ ! -f $corpus/.stamp || $(cat "$corpus/.stamp") != "$stamp" ]]; then
  echo "making the formant corpus in $corpus" >&2
  rm -rf "$corpus"
  "$repo/bench/formant_keep/make-vowels.sh" "$tools/formant_vowel" "$corpus"
  echo "$stamp" >"$corpus/.stamp"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
have() { command -v "$1" >/dev/null; }
shifts=(-7 -5 -3 -2 -1 1 2 3 5 7)
fat1=http://gareus.org/oss/lv2/fat1

# One job a line: SYSTEM CLIP SHIFT.
for clip in "$corpus"/*.wav; do
  for shift in "${shifts[@]}"; do
    echo "on $clip $shift"
    echo "off $clip $shift"
    if have rubberband; then
      echo "rb-r3 $clip $shift"
      echo "rb-r2 $clip $shift"
    fi
    if have lv2file && (( shift * shift <= 4 )); then echo "fat1 $clip $shift"; fi
  done
  for warp in -1 -0.5 0.5 1; do echo "warp $clip $warp"; done
  if have rubberband && have sox; then for move in -3 -1.5 1.5 3; do echo "moved $clip $move"; done; fi
done >"$work/jobs"

# Runs one job and prints: SYSTEM SOURCE WIDTH-OR-VOICE FUNDAMENTAL RATE SHIFT,
# formant_kept's four figures (a warp job: its warp in place of the shift) and
# praat's "kept" (nan where it is not taken).
run_job() {
  local system=$1 clip=$2 shift=$3 asked=$3
  local name out
  name=$(basename "$clip" .wav)
  out=$work/$system-$name-$shift.wav
  case $system in
    on) "$tonequiver" process -q -f -s "Correction strength=0" -s "Pitch shift=$shift" "$clip" "$out" ;;
    off) "$tonequiver" process -q -f -s "Correction strength=0" -s "Pitch shift=$shift" -s "Formant correction=off" "$clip" "$out" ;;
    rb-r3) rubberband -q -3 -F -p "$shift" "$clip" "$out" >/dev/null 2>&1 ;;
    rb-r2) rubberband -q -2 -F -p "$shift" "$clip" "$out" >/dev/null 2>&1 ;;
    fat1) lv2file -i "$clip" -o "$out" -p mode:0 -p corr:1 -p fastmode:1 -p offset:"$shift" "$fat1" \
            >/dev/null 2>&1 ;;
    warp) "$tonequiver" process -q -f -s "Correction strength=0" -s "Formant warp=$shift" "$clip" "$out"; asked=0 ;;
    moved)  # The pitch moved the other way with the formants kept, then both moved back.
      rubberband -q -3 -F -p "$(awk -v s="$shift" 'BEGIN { print -s }')" "$clip" "$out.rb.wav" >/dev/null 2>&1
      sox "$out.rb.wav" "$out" speed "$(awk -v s="$shift" 'BEGIN { print 2 ^ (s / 12) }')" \
        rate -v "$(soxi -r "$clip" 2>/dev/null)" 2>/dev/null
      rm -f "$out.rb.wav"
      asked=0 ;;
  esac
  local fields source vowel kind f0 rate
  IFS=_ read -r source vowel kind f0 rate <<<"$name"
  local envelope=()
  [[ $source == synth ]] && envelope=("$vowel" "$kind")
  fields=$("$tools/formant_kept" "$clip" "$out" "$f0" "$asked" "${envelope[@]}") || fields="nan nan nan nan"
  local praat_kept=nan
  if have praat && [[ $shift == 5 || $shift == -5 ]] && [[ $system =~ ^(on|off|rb-r3)$ ]]; then
    # The mean move of F1 and F2 in semitones against the measured pitch shift.
    praat_kept=$( (praat --run "$praat_script" "$clip"; praat --run "$praat_script" "$out"; echo "${fields%% *}") |
      awk 'NR == 1 { f1 = $1; f2 = $2 } NR == 2 { g1 = $1; g2 = $2 } NR == 3 { p = $1 }
           END { m = 6 * (log(g1 / f1) + log(g2 / f2)) / log(2); printf "%.1f", 100 * (1 - m / p) }' \
      2>/dev/null) || praat_kept=nan
  fi
  rm -f "$out"
  echo "$system $source $kind $f0 $rate $shift $fields ${praat_kept:-nan}"
}
praat_script=$repo/bench/formant_keep/formants.praat
export -f run_job have
export work tonequiver tools fat1 praat_script
xargs -P "$(nproc)" -L 1 bash -c 'run_job "$@"' _ <"$work/jobs" >"$work/results" 2>"$work/errors" || true
[[ -s $work/errors ]] && { echo "formant-keep-report.sh: some runs failed:" >&2; head -5 "$work/errors" >&2; }

# Medians by key: input lines "KEY VALUE", any order; DECIMALS (default 0) in the result.
medians() {
  sort -k1,1 -k2,2g | awk -v decimals="${1:-0}" '
    function flush() { if (n) printf "%s %.*f\n", key, decimals, (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2) }
    $1 != key { flush(); key = $1; n = 0 }
    $2 != "nan" { v[++n] = $2 }
    END { flush() }'
}
# Groups: sung vowels, synthetic vowels with narrow and with wide formants,
# and every voice above 250 Hz.
awk '$1 != "warp" && $1 != "moved" { group = ($2 == "sung" ? "sung" : "synth-" $3)
       print group "|" $6 "|" $1, $9
       if ($4 > 250) print "above-250Hz|" $6 "|" $1, $9 }' "$work/results" | medians >"$work/by_shift"
systems=(on off rb-r3 rb-r2 fat1)
echo "median \"kept\" (%) of the formant shift undone: 100 = formants stay, 0 = they move with the pitch"
printf "%-12s %6s" group shift
printf " %6s" "${systems[@]}"
echo
for group in sung synth-narrow synth-wide above-250Hz; do
  for shift in "${shifts[@]}"; do
    printf "%-12s %6s" "$group" "$shift"
    for system in "${systems[@]}"; do
      value=$(awk -v k="$group|$shift|$system" '$1 == k { print $2 }' "$work/by_shift")
      printf " %6s" "${value:--}"
    done
    echo
  done
done
echo
echo "Tonequiver, formant correction on, median over the shifts of 3 to 7 semitones, by rate:"
awk '$1 == "on" && $6 * $6 >= 9 { group = ($2 == "sung" ? "sung" : "synth-" $3); print group "|" $5, $9 }' \
  "$work/results" | medians | tr '|' ' ' | awk '{ printf "  %-12s %6d Hz %5d %%\n", $1, $2, $3 }'
echo
echo "\"Formant warp\" without a pitch shift: median shift of the envelope (semitones)"
awk '$1 == "warp" { print ($2 == "sung" ? "sung" : "synth") "|" $6, $8; print "all|" $6, $8 }' \
  "$work/results" | medians 2 | tr '|' ' ' | awk '{ printf "  %-6s warp %+5.1f: %+6.2f\n", $1, $2, $3 }'
if grep -q '^moved ' "$work/results"; then
  echo
  echo "formants truly moved (Rubber Band -F, back at the sung pitch): median reading (semitones)"
  awk '$1 == "moved" { print ($2 == "sung" ? "sung" : "synth") "|" $6, $8 }' "$work/results" |
    medians 2 | tr '|' ' ' | awk '{ printf "  %-6s moved %+4.1f: %+6.2f\n", $1, $2, $3 }'
fi
if have praat; then
  echo
  echo "cross-check: median \"kept\" (%) from praat's Burg F1 and F2, shifts of +-5 semitones"
  awk '$11 != "nan" && $1 != "warp" && $1 != "moved" { print ($2 == "sung" ? "sung" : "synth") "|" $1, $11 }' "$work/results" |
    medians | tr '|' ' ' | awk '{ printf "  %-6s %-6s %5d %%\n", $1, $2, $3 }'
fi
