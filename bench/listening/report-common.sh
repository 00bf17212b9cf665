# shellcheck shell=bash
# What the listening and hard-tune reports share (sourced, not run): their
# options, their tools, the cached listening corpus, and the clip-by-clip
# run of every configuration. The caller reads keep and synth, and sets work,
# configs and run for measure_clips.
# shellcheck disable=SC2034,SC2154

# report_setup NAME TOOL... -- OPTION...: parses the report's options
#   --tonequiver PATH  the tonequiver command to measure (default: BUILD/tonequiver)
#   --corpus DIR       where the corpus is cached (default: BUILD/listening-corpus)
#   --keep DIR         keep every processed file there
#   --build DIR        the build folder with the measuring tools (default: build)
# into repo, build, tonequiver, corpus and keep; builds the TOOLs (paths in the build
# folder, named by their targets) and vowel_synth (synth) when they are missing;
# and makes the corpus when it is missing or out of date.
report_setup() {
  report_name=$1
  shift
  local tools=() tool targets=()
  while [[ $1 != -- ]]; do
    tools+=("$1")
    shift
  done
  shift
  repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  build=$repo/build
  tonequiver=""
  corpus=""
  keep=""
  while [[ $# -gt 0 ]]; do
    [[ $# -ge 2 ]] || { echo "$report_name: $1 needs a value" >&2; exit 2; }
    case $1 in
      --tonequiver) tonequiver=$(realpath -m "$2") ;;
      --corpus) corpus=$2 ;;
      --keep) keep=$2 ;;
      --build) build=$(realpath -m "$2") ;;
      *) echo "$report_name: unknown option $1" >&2; exit 2 ;;
    esac
    shift 2
  done
  tonequiver=${tonequiver:-$build/tonequiver}
  corpus=${corpus:-$build/listening-corpus}

  for tool in text2wave sox lv2file; do
    command -v "$tool" >/dev/null || { echo "$report_name: $tool is not installed" >&2; exit 1; }
  done

  synth=$build/tools/listening_corpus/vowel_synth
  for tool in "${tools[@]}" tools/listening_corpus/vowel_synth; do
    [[ -x $build/$tool ]] || targets+=("$(basename "$tool")")
  done
  [[ -x $tonequiver || $tonequiver != "$build/tonequiver" ]] || targets+=(tonequiver Tonequiver)
  if [[ ${#targets[@]} -gt 0 ]]; then
    echo "building ${targets[*]} in $build" >&2
    cmake -S "$repo" -B "$build" >/dev/null
    cmake --build "$build" -j"$(( $(nproc) < 4 ? $(nproc) : 4 ))" --target "${targets[@]}" >/dev/null
  fi
  [[ -x $tonequiver ]] || { echo "$report_name: no tonequiver at $tonequiver" >&2; exit 1; }

  # The corpus is remade when its recipe, the vowel generator or the tonequiver
  # that sings the demo phrase changes.
  "$repo/tools/listening_corpus/cached-corpus.sh" "$tonequiver" "$synth" "$corpus" ||
    { echo "$report_name: no corpus in $corpus" >&2; exit 1; }
}

# measure_clips MEASURE OUTPUTS CLIP...: every configuration of the caller's
# `configs` through the caller's `run CONFIG IN OUT`, the output kept in
# OUTPUTS and measured by `MEASURE --tsv IN OUT`; one line per clip into
# work/CONFIG/CLIP.tsv (the clip's name, then the figures or why there are none).
# Two clips at a time: enough to keep the run short on a small machine.
measure_clips() {
  local measure=$1 outputs=$2 clip pids=()
  shift 2
  for clip in "$@"; do
    measure_one_clip "$measure" "$outputs" "$clip" &
    pids+=($!)
    if [[ ${#pids[@]} -ge 2 ]]; then
      wait "${pids[0]}"
      pids=("${pids[@]:1}")
    fi
  done
  wait
}

measure_one_clip() {  # MEASURE OUTPUTS CLIP
  local measure=$1 outputs=$2 clip=$3 name config out figures
  name=$(basename "$clip" .wav)
  for config in "${configs[@]}"; do
    out=$outputs/$name.$config.wav
    mkdir -p "$work/$config"
    if run "$config" "$clip" "$out" 2>"$work/$config/$name.log" &&
      figures=$("$measure" --tsv "$clip" "$out" 2>>"$work/$config/$name.log"); then
      printf '%s\t%s\n' "$name" "$figures" >"$work/$config/$name.tsv"
    else
      printf '%s\tfailed: %s\n' "$name" "$(tail -1 "$work/$config/$name.log")" >"$work/$config/$name.tsv"
    fi
  done
}
