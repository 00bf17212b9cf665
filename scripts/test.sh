#!/usr/bin/env bash
# Builds Tonequiver and runs its whole test suite:
#   0. every C and C++ file as clang-format lays it out;
#   1. the release build with warnings as errors, and every test, then the listening,
#      hard-tune, pitch-accuracy and formant reports on it (figures only: they never fail the run);
#   2. an AddressSanitizer + UndefinedBehaviorSanitizer build, and every test
#      (leak checking on);
#   3. a ThreadSanitizer build of the plug-in, host and engine tests (among them the
#      ones that drive the plug-in from several threads at once);
#   4. the Windows plug-in, cross-built and tested under Wine (when the
#      cross compilers and Wine are installed, which this script does as root);
#   5. the hostile host (tests/fuzz) for half a minute each on the release and
#      the sanitizer builds of steps 1 and 2;
#   6. the MIDI reader's fuzzers (tests/fuzz_midi) under the sanitizers: the seeded loop for
#      20 seconds, libFuzzer (clang) for a minute.
# Options: --quick runs steps 0 and 1 only.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
[[ "${1:-}" == "--quick" ]] && quick=1
jobs=$(nproc)

if [[ $quick -eq 1 ]]; then
  scripts/install-deps.sh
else
  scripts/install-deps.sh --windows
fi

build_and_test() {  # folder, extra cmake arguments..., then -- ctest arguments
  local dir=$1
  shift
  local cmake_args=() ctest_args=()
  while [[ $# -gt 0 && "$1" != "--" ]]; do cmake_args+=("$1"); shift; done
  [[ "${1:-}" == "--" ]] && shift
  ctest_args=("$@")
  echo "== $dir"
  cmake -S . -B "$dir" -DTONEQUIVER_WERROR=ON "${cmake_args[@]}" >/dev/null
  if ! cmake --build "$dir" -j"$jobs" >"$dir/build.log" 2>&1; then
    tail -n 50 "$dir/build.log" >&2
    echo "build failed: $dir (full log in $dir/build.log)" >&2
    exit 1
  fi
  (cd "$dir" && ctest --output-on-failure -j"$jobs" "${ctest_args[@]}")
}

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "== formatting"
  git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run --Werror
fi

build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The listening report measures the release build on the listening corpus (cached
# in build/); it prints figures and never fails the run.
if command -v text2wave >/dev/null && command -v lv2file >/dev/null &&
  [[ -x build/bench/listening/listening_report ]]; then
  echo "== listening report"
  bench/listening-report.sh --build build || echo "listening report: could not be made (see above)"
  echo "== hard-tune artefacts of the formant path"
  bench/formant_keep/hard-tune-artefacts.sh --build build || echo "artefacts report: could not be made"
else
  echo "== listening report skipped: needs festival, lv2file and the report built with aubio"
fi
# The hard-tune report: note flips and tuning beside fat1, the null at the
# default settings and "Mix" 0.5 of white noise, on the same corpus.
if command -v text2wave >/dev/null && command -v lv2file >/dev/null &&
  [[ -x build/bench/hard_tune/hard_tune_measures ]]; then
  echo "== hard-tune report"
  bench/hard-tune-report.sh --build build || echo "hard-tune report: could not be made (see above)"
else
  echo "== hard-tune report skipped: needs festival, lv2file and the measures built with aubio"
fi
# The pitch-accuracy report: the detector against praat and aubio, hard tune
# beside fat1 (corpus cached in build/); figures only.
if command -v praat >/dev/null && command -v aubiopitch >/dev/null &&
  command -v lv2file >/dev/null && [[ -x build/bench/pitch_accuracy/pitch_compare ]]; then
  echo "== pitch-accuracy report"
  bench/pitch-accuracy-report.sh --build build || echo "pitch-accuracy report: could not be made (see above)"
else
  echo "== pitch-accuracy report skipped: needs praat, aubio-tools, lv2file and the measures built"
fi
# The formant report: how much of the formant shift the correction undoes, beside
# Rubber Band's formant-preserving engines (corpus cached in build/); figures only.
if command -v text2wave >/dev/null && [[ -x build/bench/formant_keep/formant_kept ]]; then
  echo "== formant report"
  bench/formant_keep/formant-keep-report.sh --build build || echo "formant report: could not be made (see above)"
else
  echo "== formant report skipped: needs festival and the measure built with libsndfile"
fi
[[ $quick -eq 1 ]] && exit 0

ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug "-DTONEQUIVER_SANITIZE=address,undefined" \
  -DTONEQUIVER_BUILD_BENCH=OFF
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan-suppressions.txt" \
  build_and_test build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONEQUIVER_SANITIZE=thread \
  -DTONEQUIVER_BUILD_BENCH=OFF -DTONEQUIVER_BUILD_CLI=OFF

if [[ -x scripts/windows-check.sh ]]; then
  scripts/windows-check.sh
fi

fuzz_options=(--seconds 30 --instances 1000)
echo "== hostile host, release"
build/tests/fuzz/hostile_host --seed "${FUZZ_SEED:-1}" "${fuzz_options[@]}"
echo "== hostile host, address and undefined-behaviour sanitizers"
# Aborting on a report lets the hostile host print its last operations.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:abort_on_error=1 \
  build-asan/tests/fuzz/hostile_host --seed "${FUZZ_SEED:-1}" "${fuzz_options[@]}"

# The MIDI reader's fuzzers under the address and undefined-behaviour
# sanitizers: the seeded loop of the sanitizer build, then libFuzzer, which
# follows the reader's coverage, in a small clang build of its own.
echo "== MIDI reader fuzzer, seeded loop"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1 \
  build-asan/tests/fuzz_midi/midi_fuzzer --seed "${FUZZ_SEED:-1}" --seconds 20
echo "== MIDI reader fuzzer, libFuzzer"
cmake -S . -B build-fuzz-midi -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONEQUIVER_WERROR=ON "-DTONEQUIVER_SANITIZE=address,undefined" \
  -DTONEQUIVER_BUILD_BENCH=OFF -DTONEQUIVER_MIDI_LIBFUZZER=ON >/dev/null
cmake --build build-fuzz-midi -j"$jobs" --target midi_libfuzzer >build-fuzz-midi/build.log 2>&1 ||
  { tail -n 50 build-fuzz-midi/build.log >&2; exit 1; }
rm -rf build-fuzz-midi/seeds build-fuzz-midi/corpus
mkdir -p build-fuzz-midi/seeds build-fuzz-midi/corpus
build-asan/tests/fuzz_midi/midi_fuzzer --write-seeds build-fuzz-midi/seeds
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build-fuzz-midi/tests/fuzz_midi/midi_libfuzzer -seed="${FUZZ_SEED:-1}" -max_total_time=60 \
  -print_final_stats=1 -artifact_prefix=build-fuzz-midi/ build-fuzz-midi/corpus build-fuzz-midi/seeds
