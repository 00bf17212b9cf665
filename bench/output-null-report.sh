#!/usr/bin/env bash
# How far this build's output lies from another build's, clip by clip: every
# clip of the listening corpus through both tonequiver commands, hard tune
# (chromatic, full strength, no smoothness) and default settings, formant
# correction on, and per clip the null depth of this build's output against
# the other's in dB, the largest sample difference and the level change; then
# the worst clip of each setting. For a change of the arithmetic that must
# leave the output where it was. It measures and prints; it asserts nothing.
#   bench/output-null-report.sh --reference PATH [--tonequiver PATH] [--corpus DIR] [--build DIR]
#     --reference PATH   the other build's tonequiver command (it loads its own plug-in)
#     other options as for bench/listening-report.sh
set -euo pipefail
reference=""
args=()
while [[ $# -gt 0 ]]; do
  if [[ $1 == --reference && $# -ge 2 ]]; then
    reference=$(realpath -m "$2")
    shift 2
  else
    args+=("$1")
    shift
  fi
done
[[ -x $reference ]] || { echo "output-null-report.sh: give --reference TONEQUIVER" >&2; exit 2; }
# shellcheck source-path=SCRIPTDIR source=listening/report-common.sh
source "$(dirname "$0")/listening/report-common.sh"
report_setup output-null-report.sh bench/hard_tune/output_null -- "${args[@]}"
compare=$build/bench/hard_tune/output_null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hard=(--scale chromatic --key C --set "Correction strength=1" --set "Correction smoothness=0")

printf '%-10s %-24s %9s %10s %10s\n' setting clip "null dB" "largest" "level dB"
for setting in hard default; do
  options=()
  [[ $setting == hard ]] && options=("${hard[@]}")
  for clip in "$corpus"/*.wav; do
    name=$(basename "$clip" .wav)
    "$tonequiver" process "$clip" "$work/this.wav" -q -f "${options[@]}"
    "$reference" process "$clip" "$work/other.wav" -q -f "${options[@]}"
    read -r null largest level < <("$compare" "$work/other.wav" "$work/this.wav")
    printf '%-10s %-24s %9s %10s %10s\n' "$setting" "$name" "$null" "$largest" "$level"
  done
done | tee "$work/table"
# The shallowest null of each setting (+inf sorts last).
for setting in hard default; do
  awk -v s="$setting" '$1 == s' "$work/table" | sort -g -k3 | head -1 |
    awk '{ printf "worst %-8s %s: null %s dB, largest difference %s, level %s dB\n", $1, $2, $3, $4, $5 }'
done
