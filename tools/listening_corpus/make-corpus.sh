#!/usr/bin/env bash
# Writes the listening corpus into OUTDIR: 4-10 s mono clips at 44.1 and 48 kHz
#   voice-*   recorded diphone voices singing melodies through festival's singing
#             mode, detuned by slow pitch bends of 20-70 cents (seeded, so fixed);
#   vowel-*   synthetic sung vowels "ah", "oh", "ee" with narrow formants, low
#             (about 100 Hz), mid (D4) and high (C5), with vibrato, 20-40 cents off;
#   speech-*  the spoken channel names that alsa-utils ships, and a sentence from
#             festival's female HTS voice (which speaks, but does not follow a melody);
#   demo      the phrase `tonequiver demo` sings.
# Reruns give byte-identical files.
#   make-corpus.sh [--tonequiver PATH] [--vowel-synth PATH] OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
tonequiver=$repo/build/tonequiver
vowel_synth=$repo/build/tools/listening_corpus/vowel_synth

while [[ $# -gt 1 ]]; do
  case $1 in
    --tonequiver) tonequiver=$2; shift 2 ;;
    --vowel-synth) vowel_synth=$2; shift 2 ;;
    *) echo "make-corpus.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[[ $# -eq 1 ]] || { echo "usage: make-corpus.sh [--tonequiver PATH] [--vowel-synth PATH] OUTDIR" >&2; exit 2; }
out=$1
for tool in text2wave sox; do
  command -v "$tool" >/dev/null || { echo "make-corpus.sh: $tool is not installed" >&2; exit 1; }
done
for tool in "$tonequiver" "$vowel_synth"; do
  [[ -x $tool ]] || { echo "make-corpus.sh: $tool is not built" >&2; exit 1; }
done

mkdir -p "$out"
work=$(mktemp -d "$out/.work.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Clips are written as 32-bit float, undithered, so every run gives the same bytes;
# recorded material gets 12 dB of headroom first so that nothing clips on the way.
sox_out=(-D -e floating-point -b 32)
# Recorded material gets a recording chain's low cut (24 dB per octave below 40 Hz):
# festival's diphones carry rumble below 20 Hz, which would hide what an effect adds there.
low_cut=(highpass 40 highpass 40)

# A small linear congruential generator, so the bends are the same on every
# machine (bash's own RANDOM sequence differs between bash versions).
seed=1
draw() {  # LO HI: sets `drawn` to an integer in [LO, HI]
  seed=$(( (seed * 1103515245 + 12345) % 2147483648 ))
  drawn=$(( $1 + (seed / 65536) % ($2 - $1 + 1) ))
}

# sox bend arguments that wander slowly between +-20 and +-70 cents over SECONDS:
# each bend glides for 0.6-1.4 s to a new detune after a 0.1-0.4 s pause.
slow_bends() {  # SECONDS
  local end_ms=$(( ${1%.*} * 1000 )) t=0 detune=0 target gap len specs=()
  while true; do
    draw 100 400; gap=$drawn
    draw 600 1400; len=$drawn
    (( t + gap + len < end_ms - 200 )) || break
    draw 20 70; target=$drawn
    draw 0 1
    if (( drawn )); then target=$(( -target )); fi
    if (( target == detune )); then target=$(( -target )); fi
    specs+=("$(printf '%d.%03d,%d,%d.%03d' $((gap / 1000)) $((gap % 1000)) $((target - detune)) \
      $((len / 1000)) $((len % 1000)))")
    detune=$target
    t=$(( t + gap + len ))
  done
  echo "${specs[@]}"
}

# festival sings an octave below the written notes, so songs/low.xml is written
# an octave up to come out around 110-165 Hz.
sing() {  # VOICE SONG RATE SEED NAME
  local voice=$1 song=$2 rate=$3 name=$5 raw="$work/$5-raw.wav"
  seed=$4
  text2wave -mode singing -eval "(voice_$voice)" "$here/songs/$song.xml" -o "$raw" 2>/dev/null
  local seconds
  seconds=$(soxi -D "$raw")
  # shellcheck disable=SC2046  # the bend arguments are separate words
  sox -D "$raw" "${sox_out[@]}" "$work/$name.wav" gain -12 bend $(slow_bends "$seconds") \
    rate -v "$rate" "${low_cut[@]}" gain -n -3
}

vowel() {  # VOWEL MIDI_NOTE CENTS_OFF RATE NAME
  "$vowel_synth" "$1" "$2" "$3" "$4" 5 "$work/$5.wav"
}

speech() {  # RATE NAME FILE...
  local rate=$1 name=$2
  shift 2
  sox -D "$@" "${sox_out[@]}" "$work/$name.wav" gain -12 rate -v "$rate" "${low_cut[@]}" \
    gain -n -3
}

sing kal_diphone low 44100 11 voice-kal-low-44k
sing kal_diphone high 48000 12 voice-kal-high-48k
sing ked_diphone mid 44100 13 voice-ked-mid-44k
sing ked_diphone low 48000 14 voice-ked-low-48k
sing lp_diphone mid 48000 15 voice-lp-mid-48k
sing lp_diphone high 44100 16 voice-lp-high-44k

vowel ah 45 30 44100 vowel-ah-A2-44k
vowel oh 45 -25 48000 vowel-oh-A2-48k
vowel ee 43 35 44100 vowel-ee-G2-44k
vowel ah 62 -35 48000 vowel-ah-D4-48k
vowel oh 62 25 44100 vowel-oh-D4-44k
vowel ee 62 -30 48000 vowel-ee-D4-48k
vowel ah 72 30 48000 vowel-ah-C5-48k
vowel oh 72 -20 44100 vowel-oh-C5-44k
vowel ee 72 40 48000 vowel-ee-C5-48k

alsa=/usr/share/sounds/alsa
speech 48000 speech-front-48k "$alsa/Front_Center.wav" "$alsa/Front_Left.wav" "$alsa/Rear_Right.wav"
speech 44100 speech-side-44k "$alsa/Side_Left.wav" "$alsa/Side_Right.wav" "$alsa/Rear_Center.wav"
echo "The singer holds a long note, then sings a gentle melody over the piano." |
  text2wave -eval "(voice_cmu_us_slt_arctic_hts)" -o "$work/slt-raw.wav" 2>/dev/null
speech 48000 speech-slt-48k "$work/slt-raw.wav"

# The demo also corrects its phrase and may warn about that; only its input is kept.
if ! "$tonequiver" demo "$work/demo" -q 2>"$work/demo.log"; then
  cat "$work/demo.log" >&2
  exit 1
fi
sox -D "$work/demo/demo-input.wav" "${sox_out[@]}" "$work/demo-44k.wav"

rm -rf "$work/demo" "$work"/*-raw.wav
mv "$work"/*.wav "$out"/
