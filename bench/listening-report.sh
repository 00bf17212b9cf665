#!/usr/bin/env bash
# The listening report: runs every clip of the listening corpus through
#   on       Tonequiver, hard tune to the chromatic scale, "Formant correction" on
#   off      the same with "Formant correction" off
#   default  Tonequiver with its default settings (formant correction on)
#   fat1     x42's fat1 autotuner through lv2file, strongest correction, chromatic
# and prints, per configuration, each clip's level change, peak rise, energy below
# 20 Hz, runaway and tuning (bench/listening/listening_report), then the worst
# clip of each column. It measures and prints; it asserts nothing.
#   bench/listening-report.sh [--tonequiver PATH] [--corpus DIR] [--keep DIR] [--build DIR]
#     --tonequiver PATH  the tonequiver command to measure (default: BUILD/tonequiver);
#                        it loads the Tonequiver.so beside it
#     --corpus DIR       where the corpus is cached (default: BUILD/listening-corpus);
#                        made there when missing or out of date
#     --keep DIR         keep every processed file there, to listen to
#     --build DIR        this checkout's build folder with the measuring tools
#                        (default: build; configured and built when they are missing)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build
tonequiver=""
corpus=""
keep=""
while [[ $# -gt 0 ]]; do
  [[ $# -ge 2 ]] || { echo "listening-report.sh: $1 needs a value" >&2; exit 2; }
  case $1 in
    --tonequiver) tonequiver=$(realpath -m "$2") ;;
    --corpus) corpus=$2 ;;
    --keep) keep=$2 ;;
    --build) build=$(realpath -m "$2") ;;
    *) echo "listening-report.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
tonequiver=${tonequiver:-$build/tonequiver}
corpus=${corpus:-$build/listening-corpus}

for tool in text2wave sox lv2file; do
  command -v "$tool" >/dev/null || { echo "listening-report.sh: $tool is not installed" >&2; exit 1; }
done

report=$build/bench/listening/listening_report
synth=$build/bench/listening/vowel_synth
targets=()
[[ -x $report && -x $synth ]] || targets+=(listening_report vowel_synth)
[[ -x $tonequiver || $tonequiver != "$build/tonequiver" ]] || targets+=(tonequiver Tonequiver)
if [[ ${#targets[@]} -gt 0 ]]; then
  echo "building ${targets[*]} in $build" >&2
  cmake -S "$repo" -B "$build" >/dev/null
  cmake --build "$build" -j"$(( $(nproc) < 4 ? $(nproc) : 4 ))" --target "${targets[@]}" >/dev/null
fi
[[ -x $tonequiver ]] || { echo "listening-report.sh: no tonequiver at $tonequiver" >&2; exit 1; }

# The corpus is remade when its recipe, the vowel generator or the tonequiver
# that sings the demo phrase changes.
"$repo/bench/listening/cached-corpus.sh" "$tonequiver" "$synth" "$corpus" ||
  { echo "listening-report.sh: no corpus in $corpus" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
outputs=${keep:-$work}
mkdir -p "$outputs"

fat1=http://gareus.org/oss/lv2/fat1
# fat1 at its strongest: automatic mode on all twelve notes, full correction, fast
# correction and the fast pitch filter.
fat1_strongest=(-p mode:0 -p corr:1 -p fastmode:1 -p filter:0.02)
for note in 00 01 02 03 04 05 06 07 08 09 10 11; do fat1_strongest+=(-p "m$note:1"); done
hard=(--scale chromatic --key C --set "Correction strength=1" --set "Correction smoothness=0")
configs=(on off default fat1)
declare -A titles=(
  [on]="Tonequiver, hard tune, formant correction on"
  [off]="Tonequiver, hard tune, formant correction off"
  [default]="Tonequiver, default settings (formant correction on)"
  [fat1]="x42 fat1 through lv2file: auto, all notes, correction 1, fast, fast filter"
)

run() {  # CONFIG IN OUT
  case $1 in
    on) "$tonequiver" process "$2" "$3" -q -f "${hard[@]}" --set "Formant correction=on" ;;
    off) "$tonequiver" process "$2" "$3" -q -f "${hard[@]}" --set "Formant correction=off" ;;
    default) "$tonequiver" process "$2" "$3" -q -f ;;
    fat1) lv2file -i "$2" -o "$3" "${fat1_strongest[@]}" "$fat1" >/dev/null ;;
  esac
}

measure_clip() {  # CLIP: one line per configuration into work/CONFIG/CLIP.tsv
  local clip=$1 name config out
  name=$(basename "$clip" .wav)
  for config in "${configs[@]}"; do
    out=$outputs/$name.$config.wav
    mkdir -p "$work/$config"
    if run "$config" "$clip" "$out" 2>"$work/$config/$name.log" &&
      figures=$("$report" --tsv "$clip" "$out" 2>>"$work/$config/$name.log"); then
      printf '%s\t%s\n' "$name" "$figures" >"$work/$config/$name.tsv"
    else
      printf '%s\tfailed: %s\n' "$name" "$(tail -1 "$work/$config/$name.log")" >"$work/$config/$name.tsv"
    fi
  done
}

# Two clips at a time: enough to keep the run short on a small machine.
pids=()
for clip in "$corpus"/*.wav; do
  measure_clip "$clip" &
  pids+=($!)
  if [[ ${#pids[@]} -ge 2 ]]; then
    wait "${pids[0]}"
    pids=("${pids[@]:1}")
  fi
done
wait

header=$("$report" --tsv-header)
table() {  # CONFIG
  awk -F'\t' -v title="${titles[$1]}" '
    BEGIN {
      print "== " title
      printf "%-22s %6s %8s %8s %8s %9s %9s %8s %8s %8s\n", "clip", "lag", "p95|dL|", "rise", \
        "peak", "<20Hz", "<20Hz-in", "runaway", "tuned", "tuned-in"
    }
    $2 ~ /^failed/ { printf "%-22s %s\n", $1, $2; next }
    { printf "%-22s %6d %8.1f %+8.1f %+8.1f %9.1f %9.1f %+8.1f %8.2f %8.2f\n", $1, $2, $3, $4, $5, \
        $6, $7, $8, $9, $10 }' "$work/$1"/*.tsv
  echo
}
for config in "${configs[@]}"; do table "$config"; done

# Worst clip per column, one column per configuration.
summary() {
  local config
  for config in "${configs[@]}"; do cat "$work/$config"/*.tsv | sed "s/^/$config\t/"; done |
    awk -F'\t' '
      $3 ~ /^failed/ { failed[$1]++; next }
      {
        c = $1; clip = $2
        worst(c, "p95", $4, clip, 1); worst(c, "rise", $5, clip, 1); worst(c, "peak", $6, clip, 1)
        worst(c, "low", $7, clip, 1); worst(c, "runaway", $9, clip, 1)
        worst(c, "tuned", $10, clip, -1)
        if (clip ~ /^vowel-ah-C5/) ahc5[c] = $10
        if (clip ~ /^voice-/) { worst(c, "vp95", $4, clip, 1); worst(c, "vlow", $7, clip, 1) }
      }
      function worst(c, m, v, clip, sign) {
        if (!((c, m) in best) || sign * v > sign * best[c, m]) { best[c, m] = v; at[c, m] = clip }
      }
      function cell(c, m, fmt) {
        if (!((c, m) in best)) return "-"
        return sprintf(fmt " (%s)", best[c, m], at[c, m])
      }
      END {
        n = split("on off default fat1", cs, " ")
        split("95th percentile of |level change| (dB);largest rise (dB);peak rise (dB);" \
              "energy below 20 Hz re input (dB);runaway (dB);share within 15 cents, lowest;" \
              "95th percentile, real voices only;below 20 Hz, real voices only", \
              names, ";")
        split("p95 rise peak low runaway tuned vp95 vlow", ms, " ")
        split("%.1f %+.1f %+.1f %.1f %+.1f %.2f %.1f %.1f", fmts, " ")
        printf "== worst clip per measure\n%-40s", "measure"
        for (i = 1; i <= n; i++) printf " | %-30s", cs[i]
        print ""
        for (m = 1; m <= 8; m++) {
          printf "%-40s", names[m]
          for (i = 1; i <= n; i++) printf " | %-30s", cell(cs[i], ms[m], fmts[m])
          print ""
        }
        printf "%-40s", "share within 15 cents, \"ah\" at C5"
        for (i = 1; i <= n; i++) printf " | %-30s", (cs[i] in ahc5) ? sprintf("%.2f", ahc5[cs[i]]) : "-"
        print ""
        for (i = 1; i <= n; i++) if (failed[cs[i]]) printf "%s: %d clips failed\n", cs[i], failed[cs[i]]
      }'
}
summary
echo
echo "columns: $header" | tr '\t' ' '
echo "measured: $tonequiver"
