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
# It ends with a summary of every step that ran and one verdict line:
#   PASSED: N passed, 0 failed, N skipped   (or FAILED: ..., and exit status 1)
# counting the tests of every build and of the Windows check; a step that fails
# without tests of its own (formatting, a build, a fuzzer) counts as one failure.
set -euo pipefail
cd "$(dirname "$0")/.."

# The tally and the summary, printed however the script ends.
passed=0
failed=0
skipped=0
summary=()
step=""
started=$SECONDS
ran() { summary+=("$1"); }
finish() {
  local status=$?
  if [[ $status -ne 0 ]]; then
    [[ -n "$step" ]] && ran "$step: FAILED"
    [[ $failed -eq 0 ]] && failed=1
  fi
  echo
  echo "== summary ($(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s)"
  local line
  for line in "${summary[@]}"; do echo "  $line"; done
  if [[ $status -eq 0 && $failed -eq 0 ]]; then
    echo "PASSED: $passed passed, $failed failed, $skipped skipped"
  else
    echo "FAILED: $passed passed, $failed failed, $skipped skipped"
    exit 1
  fi
}
trap finish EXIT

# Adds a ctest log's figures to the tally: "N% tests passed, F tests failed
# out of T", skipped tests counted apart.
count_ctest() {  # log, what ran
  local line total failures skips
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$1" | tail -1 || true)
  [[ -z "$line" ]] && return
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  failures=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  skips=$(grep -cE '^\s+[0-9]+ - .*\((Skipped|Disabled)\)$' "$1" || true)
  passed=$((passed + total - failures - skips))
  failed=$((failed + failures))
  skipped=$((skipped + skips))
  ran "$2: $((total - failures - skips)) passed, $failures failed, $skips skipped"
}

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
  step="$dir: build (log in $dir/build.log)"
  cmake -S . -B "$dir" -DTONEQUIVER_WERROR=ON "${cmake_args[@]}" >/dev/null
  if ! cmake --build "$dir" -j"$jobs" >"$dir/build.log" 2>&1; then
    tail -n 50 "$dir/build.log" >&2
    echo "build failed: $dir (full log in $dir/build.log)" >&2
    exit 1
  fi
  step="$dir: tests"
  local status=0
  (cd "$dir" && ctest --output-on-failure -j"$jobs" "${ctest_args[@]}") 2>&1 |
    tee "$dir/ctest.log" || status=$?
  count_ctest "$dir/ctest.log" "$dir tests"
  step=""
  [[ $status -eq 0 ]] || exit "$status"
}

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "== formatting"
  step="formatting (clang-format)"
  git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run --Werror
  ran "formatting: clean"
  step=""
fi

build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo

# A report prints figures and never fails the run; the summary says whether
# it could be made.
report() {  # script, arguments...
  if "$@"; then
    ran "report $1: made"
  else
    echo "$1: could not be made (see above)"
    ran "report $1: could not be made (see its output above)"
  fi
}

# The listening report measures the release build on the listening corpus (cached
# in build/); it prints figures and never fails the run.
if command -v text2wave >/dev/null && command -v lv2file >/dev/null &&
  [[ -x build/bench/listening/listening_report ]]; then
  echo "== listening report"
  report bench/listening-report.sh --build build
  echo "== hard-tune artefacts of the formant path"
  report bench/formant_keep/hard-tune-artefacts.sh --build build
else
  echo "== listening report skipped: needs festival, lv2file and the report built with aubio"
  ran "listening report: skipped (needs festival, lv2file and aubio)"
fi
# The hard-tune report: note flips and tuning beside fat1, the null at the
# default settings and "Mix" 0.5 of white noise, on the same corpus.
if command -v text2wave >/dev/null && command -v lv2file >/dev/null &&
  [[ -x build/bench/hard_tune/hard_tune_measures ]]; then
  echo "== hard-tune report"
  report bench/hard-tune-report.sh --build build
else
  echo "== hard-tune report skipped: needs festival, lv2file and the measures built with aubio"
  ran "hard-tune report: skipped (needs festival, lv2file and aubio)"
fi
# The pitch-accuracy report: the detector against praat and aubio, hard tune
# beside fat1 (corpus cached in build/); figures only.
if command -v praat >/dev/null && command -v aubiopitch >/dev/null &&
  command -v lv2file >/dev/null && [[ -x build/bench/pitch_accuracy/pitch_compare ]]; then
  echo "== pitch-accuracy report"
  report bench/pitch-accuracy-report.sh --build build
else
  echo "== pitch-accuracy report skipped: needs praat, aubio-tools, lv2file and the measures built"
  ran "pitch-accuracy report: skipped (needs praat, aubio-tools and lv2file)"
fi
# The formant report: how much of the formant shift the correction undoes, beside
# Rubber Band's formant-preserving engines (corpus cached in build/); figures only.
if command -v text2wave >/dev/null && [[ -x build/bench/formant_keep/formant_kept ]]; then
  echo "== formant report"
  report bench/formant_keep/formant-keep-report.sh --build build
else
  echo "== formant report skipped: needs festival and the measure built with libsndfile"
  ran "formant report: skipped (needs festival)"
fi
[[ $quick -eq 1 ]] && exit 0

ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug "-DTONEQUIVER_SANITIZE=address,undefined" \
  -DTONEQUIVER_BUILD_BENCH=OFF
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan-suppressions.txt" \
  build_and_test build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONEQUIVER_SANITIZE=thread \
  -DTONEQUIVER_BUILD_BENCH=OFF -DTONEQUIVER_BUILD_CLI=OFF

if [[ -x scripts/windows-check.sh ]]; then
  step="Windows check"
  windows_status=0
  scripts/windows-check.sh 2>&1 | tee build/windows-check.log || windows_status=$?
  # Its last line is "windows: N passed, N failed".
  windows_line=$(grep -E '^windows: [0-9]+ passed, [0-9]+ failed' build/windows-check.log | tail -1 || true)
  if [[ -n "$windows_line" ]]; then
    passed=$((passed + $(sed -E 's/^windows: ([0-9]+) passed.*/\1/' <<<"$windows_line")))
    failed=$((failed + $(sed -E 's/.*, ([0-9]+) failed.*/\1/' <<<"$windows_line")))
    ran "Windows check (Wine): ${windows_line#windows: }"
  fi
  [[ $windows_status -eq 0 ]] || exit "$windows_status"
  step=""
fi

fuzz_options=(--seconds 30 --instances 1000)
echo "== hostile host, release"
step="hostile host, release"
build/tests/fuzz/hostile_host --seed "${FUZZ_SEED:-1}" "${fuzz_options[@]}"
ran "hostile host, release: 30 s without a fault"
echo "== hostile host, address and undefined-behaviour sanitizers"
step="hostile host, sanitizers"
# Aborting on a report lets the hostile host print its last operations.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:abort_on_error=1 \
  build-asan/tests/fuzz/hostile_host --seed "${FUZZ_SEED:-1}" "${fuzz_options[@]}"

# The MIDI reader's fuzzers under the address and undefined-behaviour
# sanitizers: the seeded loop of the sanitizer build, then libFuzzer, which
# follows the reader's coverage, in a small clang build of its own.
ran "hostile host, sanitizers: 30 s without a fault"
echo "== MIDI reader fuzzer, seeded loop"
step="MIDI reader fuzzer, seeded loop"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1 \
  build-asan/tests/fuzz_midi/midi_fuzzer --seed "${FUZZ_SEED:-1}" --seconds 20
ran "MIDI reader fuzzer, seeded loop: 20 s without a fault"
echo "== MIDI reader fuzzer, libFuzzer"
step="MIDI reader fuzzer, libFuzzer"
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
ran "MIDI reader fuzzer, libFuzzer: 60 s without a fault"
step=""
