#!/usr/bin/env bash
# Writes the shipped presets with the tonequiver command itself:
#   presets/make-presets.sh [path/to/tonequiver]   (default: build/tonequiver)
set -euo pipefail
here=$(dirname "$0")
tool=${1:-$here/../build/tonequiver}
# A path is taken from where the script was called; a bare name from PATH.
if [[ "$tool" == */* ]]; then tool=$(realpath -m -- "$tool"); fi
cd "$here"

# Hard tune: the notes of C major attract with full strength, no smoothing.
"$tool" params -q --key C --scale major \
  --set "Correction strength=1" --set "Correction smoothness=0" \
  --save-preset hard-tune-c-major.fxp >/dev/null

# Gentle natural correction: every semitone attracts, at partial strength and
# with a soft transition, so that slides and vibrato survive.
"$tool" params -q --key C --scale chromatic \
  --set "Correction strength=0.5" --set "Correction smoothness=0.6" \
  --save-preset gentle-natural.fxp >/dev/null

# Formant shift down: the pitch stays, the voice's resonances move down.
"$tool" params -q --set "Formant warp=-0.5" \
  --save-preset formant-shift-down.fxp >/dev/null

# Octave-down double: twelve steps of the chromatic scale down, mixed half
# and half with the dry voice.
"$tool" params -q --set "Pitch shift=-12" --set "Mix=0.5" \
  --save-preset octave-down-double.fxp >/dev/null
