#!/usr/bin/env bash
# Writes the formant measure's corpus into OUTDIR: 2.5 s steady vowels, each
# line of the list below one clip, named after what the measure needs to know
# of it (source_vowel_width-or-voice_fundamental_rate.wav):
#   sung   festival's diphone voices (kal, ked) holding seven vowels in its
#          singing mode, low (110 Hz), mid (220 Hz) and high (294 Hz);
#   synth  steady synthetic vowels (formant_vowel) with narrow and wide
#          formants, from 110 to 330 Hz.
# The rates go round 44.1, 48 and 96 kHz. Reruns give byte-identical files.
#   make-vowels.sh FORMANT_VOWEL OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[[ $# -eq 2 ]] || { echo "usage: make-vowels.sh FORMANT_VOWEL OUTDIR" >&2; exit 2; }
synth=$1
out=$2
for tool in text2wave sox; do
  command -v "$tool" >/dev/null || { echo "make-vowels.sh: $tool is not installed" >&2; exit 1; }
done
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rates=(44100 48000 96000)
# festival sings an octave below the written note.
notes=(A3 A4 D5)
hz=(110 220 294)
words=(la mee who no day saw her)
vowels=(ah ee oo oh ay aw er)
n=0
for voice in kal ked; do
  for i in "${!words[@]}"; do
    rate=${rates[$((n % 3))]}
    pitch=$(( (n + n / 3) % 3 ))
    cat >"$work/song.xml" <<XML
<?xml version="1.0"?>
<!DOCTYPE SINGING PUBLIC "-//SINGING//DTD SINGING mark up//EN" "Singing.v0_1.dtd" []>
<SINGING BPM="30"><PITCH NOTE="${notes[$pitch]}"><DURATION BEATS="1.5">${words[$i]}</DURATION></PITCH></SINGING>
XML
    text2wave -mode singing -eval "(voice_${voice}_diphone)" "$work/song.xml" -o "$work/raw.wav" 2>/dev/null
    # 32-bit float, undithered, with headroom: the same bytes on every run.
    sox -D "$work/raw.wav" -e floating-point -b 32 "$out/sung_${vowels[$i]}_${voice}_${hz[$pitch]}_${rate}.wav" \
      gain -6 rate -v "$rate"
    n=$((n + 1))
  done
done
fundamentals=(110 180 260 330)
for width in narrow wide; do
  for vowel in ah eh ee oh oo; do
    rate=${rates[$((n % 3))]}
    f0=${fundamentals[$((n % 4))]}
    "$synth" "$vowel" "$width" "$f0" "$rate" 2.5 "$out/synth_${vowel}_${width}_${f0}_${rate}.wav"
    n=$((n + 1))
  done
done
