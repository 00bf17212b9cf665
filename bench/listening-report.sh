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
# shellcheck source-path=SCRIPTDIR source=listening/report-common.sh
source "$(dirname "$0")/listening/report-common.sh"
report_setup listening-report.sh bench/listening/listening_report -- "$@"
report=$build/bench/listening/listening_report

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
    default) "$tonequiver" process "$2" "$3" -q -f --set "Correction strength=0" ;;
    fat1) lv2file -i "$2" -o "$3" "${fat1_strongest[@]}" "$fat1" >/dev/null ;;
  esac
}

measure_clips "$report" "$outputs" "$corpus"/*.wav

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
