#!/usr/bin/env bash
# The pitch-accuracy report: how well the detector reads a voice and where hard
# tune puts it, measured against independent trackers, beside x42's fat1.
#   detector  the engine's own detector (bench/pitch_accuracy/detector_track) on
#             each clip against praat's autocorrelation pitch, hops where a
#             second tracker (aubio's yin) disagrees with praat by more than
#             100 cents set aside: judged hops, the share more than 150 cents
#             off (gross errors), within 10 and 25 cents, the share of silent
#             or unvoiced hops (for both trackers) the detector voices, and the
#             share of praat-voiced hops it voices
#   tuned     hard tune (chromatic, strength 1, smoothness 0) by Tonequiver and
#             by fat1 at its hardest (correction 1, filter 0.02, bias 0), the
#             output tracked by praat: voiced frames, shares within 10 and 25
#             cents of a note, the median offset and the wobble (rms about it)
#   rates     one sung phrase at 96, 176.4 and 192 kHz, hard-tuned: the median
#             offset at each rate and its distance from the 96 kHz one
# The corpus is the listening corpus (tools/listening_corpus/make-corpus.sh) and, made
# here, steady vowels at every register (G2 ... C5, "ah", "oh", "ee", narrow and
# wide formants, 30 cents off), low narrow vowels with vibrato, basses below the
# detection range and the phrase at the three rates; all cached in
# BUILD/pitch-accuracy-corpus. It measures and prints; it asserts nothing.
#   bench/pitch-accuracy-report.sh [--build DIR] [--tonequiver PATH] [--keep DIR]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build
tonequiver=""
keep=""
while [[ $# -gt 0 ]]; do
  [[ $# -ge 2 ]] || { echo "pitch-accuracy-report.sh: $1 needs a value" >&2; exit 2; }
  case $1 in
    --build) build=$(realpath -m "$2") ;;
    --tonequiver) tonequiver=$(realpath -m "$2") ;;
    --keep) keep=$(realpath -m "$2") ;;
    *) echo "pitch-accuracy-report.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
tonequiver=${tonequiver:-$build/tonequiver}
for tool in praat aubiopitch lv2file sox text2wave bc; do
  command -v "$tool" >/dev/null || { echo "pitch-accuracy-report.sh: $tool is not installed" >&2; exit 1; }
done

measures=$build/bench/pitch_accuracy
targets=()
for t in detector_track pitch_compare steady_vowel; do [[ -x $measures/$t ]] || targets+=("$t"); done
[[ -x $build/tools/listening_corpus/vowel_synth ]] || targets+=(vowel_synth)
[[ -x $tonequiver || $tonequiver != "$build/tonequiver" ]] || targets+=(tonequiver Tonequiver)
if [[ ${#targets[@]} -gt 0 ]]; then
  echo "building ${targets[*]} in $build" >&2
  cmake -S "$repo" -B "$build" >/dev/null
  cmake --build "$build" -j"$(( $(nproc) < 4 ? $(nproc) : 4 ))" --target "${targets[@]}" >/dev/null
fi
[[ -x $tonequiver ]] || { echo "pitch-accuracy-report.sh: no tonequiver at $tonequiver" >&2; exit 1; }

# The corpus is remade when its recipes or generators change.
corpus=$build/pitch-accuracy-corpus
stamp=$(cat "$0" "$repo/tools/listening_corpus/make-corpus.sh" "$repo"/tools/listening_corpus/songs/*.xml \
  "$build/tools/listening_corpus/vowel_synth" "$measures/steady_vowel" "$tonequiver" | md5sum | cut -d' ' -f1)
if [[ ! -f $corpus/.stamp || $(cat "$corpus/.stamp") != "$stamp" ]]; then
  echo "making the pitch-accuracy corpus in $corpus" >&2
  rm -rf "$corpus"
  mkdir -p "$corpus/sung" "$corpus/steady" "$corpus/below" "$corpus/rates"
  "$repo/tools/listening_corpus/make-corpus.sh" --tonequiver "$tonequiver" \
    --vowel-synth "$build/tools/listening_corpus/vowel_synth" "$corpus/sung" >/dev/null
  vowel() { "$measures/steady_vowel" "$@"; }  # VOWEL MIDI CENTS VIBRATO RATE SECONDS OUT
  off=30
  for v in narrow-ah narrow-oh narrow-ee wide-ah wide-oh wide-ee; do
    for note in G2:43 D3:50 A3:57 E4:64 C5:72; do
      off=$(( -off ))
      vowel "$v" "${note#*:}" "$off" 0 44100 2 "$corpus/steady/$v-${note%:*}-44k.wav"
    done
  done
  vowel narrow-ah 50 0 25 44100 4 "$corpus/sung/vib-narrow-ah-D3-44k.wav"
  vowel narrow-oh 45 0 25 48000 4 "$corpus/sung/vib-narrow-oh-A2-48k.wav"
  vowel narrow-oh 45 0 25 44100 4 "$corpus/sung/vib-narrow-oh-A2-44k.wav"
  vowel narrow-ah 33 0 25 44100 4 "$corpus/below/narrow-ah-A1-44k.wav"
  vowel narrow-ee 36 0 25 44100 4 "$corpus/below/narrow-ee-C2-44k.wav"
  vowel wide-oh 35 0 25 48000 4 "$corpus/below/wide-oh-B1-48k.wav"
  for rate in 96000 176400 192000; do
    sox -D "$corpus/sung/voice-kal-low-44k.wav" -e floating-point -b 32 \
      "$corpus/rates/phrase-$rate.wav" rate -v "$rate"
  done
  echo "$stamp" >"$corpus/.stamp"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[[ -z $keep ]] || mkdir -p "$keep"

praatTrack() {  # IN OUT
  praat --run "$repo/bench/pitch_accuracy/praat-pitch.praat" "$1" "$2" 0.005 50 1100
}
aubioTrack() {  # IN RATE OUT: aubio's times moved to the centre of its window
  aubiopitch -i "$1" -p yin -H 256 -B 2048 -s -50 |
    awk -v s="$(echo "768 / $2" | bc -l)" '{ printf "%.6f %s\n", $1 - s, $2 }' >"$3"
}

fat1=http://gareus.org/oss/lv2/fat1
fat1_hardest=(-p mode:0 -p corr:1 -p fastmode:1 -p filter:0.02 -p bias:0)
for note in 00 01 02 03 04 05 06 07 08 09 10 11; do fat1_hardest+=(-p "m$note:1"); done
hard=(--scale chromatic --key C --set "Correction strength=1" --set "Correction smoothness=0")
tune() {  # WHO IN OUT
  case $1 in
    tonequiver) "$tonequiver" process "$2" "$3" -q -f "${hard[@]}" ;;
    fat1) lv2file -i "$2" -o "$3" "${fat1_hardest[@]}" "$fat1" >/dev/null ;;
  esac
  [[ -z $keep ]] || cp "$3" "$keep/$1-$(basename "$2")"
}
tunedFigures() {  # WHO IN: the tuned measures of IN through WHO
  tune "$1" "$2" "$work/out.wav"
  praatTrack "$work/out.wav" "$work/out.txt"
  "$measures/pitch_compare" tuned "$work/out.txt"
}

echo "detector against praat (aubio's yin as the second tracker)"
printf '%-26s %6s %7s %6s %6s %8s %7s\n' clip judged gross in10 in25 invented voiced
for clip in "$corpus"/sung/*.wav "$corpus"/below/*.wav; do
  rate=$(soxi -r "$clip" 2>/dev/null)
  praatTrack "$clip" "$work/ref.txt"
  aubioTrack "$clip" "$rate" "$work/second.txt"
  "$measures/detector_track" "$clip" >"$work/engine.txt"
  read -r judged gross in10 in25 invented voiced < <("$measures/pitch_compare" detector \
    "$work/ref.txt" "$work/second.txt" "$work/engine.txt")
  printf '%-26s %6s %7s %6s %6s %8s %7s\n' "$(basename "$clip" .wav)" "$judged" "$gross" \
    "$in10" "$in25" "$invented" "$voiced"
done

echo
echo "hard tune, output tracked by praat (Tonequiver | fat1)"
printf '%-26s %6s %6s %6s %7s %6s | %6s %6s %6s %7s %6s\n' clip frames in10 in25 median wobble \
  frames in10 in25 median wobble
for clip in "$corpus"/sung/*.wav "$corpus"/steady/*.wav; do
  read -r tf t10 t25 tm tw < <(tunedFigures tonequiver "$clip")
  read -r ff f10 f25 fm fw < <(tunedFigures fat1 "$clip")
  printf '%-26s %6s %6s %6s %7s %6s | %6s %6s %6s %7s %6s\n' "$(basename "$clip" .wav)" \
    "$tf" "$t10" "$t25" "$tm" "$tw" "$ff" "$f10" "$f25" "$fm" "$fw"
done

echo
echo "one phrase at three rates, hard tune (median offset in cents, and from 96 kHz)"
at96=""
for rate in 96000 176400 192000; do
  read -r _ _ _ median _ < <(tunedFigures tonequiver "$corpus/rates/phrase-$rate.wav")
  at96=${at96:-$median}
  printf '%-8s median %7s  from 96 kHz %6.2f\n' "$rate" "$median" "$(echo "$median - $at96" | bc -l)"
done
