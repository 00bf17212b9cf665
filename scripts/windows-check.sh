#!/usr/bin/env bash
# Cross-builds the Windows plug-in and proves it under Wine:
#   1. Tonequiver.dll for 64-bit (build-win64) and 32-bit (build-win32) Windows
#      with mingw-w64, and the cross-platform runner for 64-bit Windows;
#   2. both DLLs export exactly VSTPluginMain and main (one function) and
#      import only Windows system DLLs;
#   3. the runner checks the 64-bit DLL under Wine (identity, parameters,
#      chunk, latency) and renders the test signal with the compared settings;
#   4. the same runner, built for Linux against Tonequiver.so, renders the
#      same signal, and the Windows output must agree with it within the
#      tolerance below;
#   5. the 64-bit DLL forced onto each vector path this machine can run
#      (TONEQUIVER_VECTOR_PATH) renders it again, bit for bit the Linux output.
# The Linux build folder is `build` (the tree's normal build), or
# $TONEQUIVER_LINUX_BUILD. Ends with "windows: N passed, M failed"; exits
# non-zero when anything failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

# How closely the Windows output must follow the Linux output. The input is
# bit-identical (made without the C runtime) and both builds do the same IEEE
# arithmetic; what may differ is the C runtime under sin, cos, atan, pow and
# log10. The engine takes its single-precision log10 and pow through the
# double functions, rounded once (the runtimes' own single-precision versions
# differ by an ulp on many arguments), and with that the two outputs measured
# identical, sample for sample. The tolerance leaves room for a last-bit
# difference of a double function on another runtime version, which without
# tipping one of the engine's threshold decisions stays below 1e-5 of the
# peak; a real fault (a wrong setting, rate or channel) differs by the order
# of the signal.
largest=1e-4
rms=1e-5

linux_build=$(realpath -m "${TONEQUIVER_LINUX_BUILD:-build}")
win64=build-win64
win32=build-win32
# A cross-build leaves the tests, benchmarks, the command and the runner out by
# itself; the 64-bit build asks for the runner.
cross_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONEQUIVER_WERROR=ON)

passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAILED: $*" >&2; }
finish() {
  echo "windows: $passed passed, $failed failed"
  exit $((failed == 0 ? 0 : 1))
}

for tool in x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix \
  x86_64-w64-mingw32-objdump i686-w64-mingw32-objdump wine wineserver; do
  if ! command -v "$tool" >/dev/null; then
    fail "$tool is not installed (scripts/install-deps.sh --windows installs it)"
    finish
  fi
done

build() {  # folder, targets..., then -- cmake arguments
  local dir=$1
  shift
  local targets=()
  while [[ $# -gt 0 && "$1" != "--" ]]; do targets+=(--target "$1"); shift; done
  [[ "${1:-}" == "--" ]] && shift
  echo "== $dir"
  mkdir -p "$dir"
  if ! cmake -S . -B "$dir" "$@" >"$dir/configure.log" 2>&1 ||
    ! cmake --build "$dir" -j"$jobs" "${targets[@]}" >"$dir/build.log" 2>&1; then
    cat "$dir/configure.log" >&2
    tail -n 50 "$dir/build.log" >&2
    fail "build in $dir (logs in $dir/configure.log and $dir/build.log)"
    return 1
  fi
  pass
}

linux_args=()
[[ -f "$linux_build/CMakeCache.txt" ]] || linux_args=(-DTONEQUIVER_WERROR=ON)
build "$linux_build" Tonequiver windows_compat_runner -- "${linux_args[@]}" \
  -DTONEQUIVER_BUILD_COMPAT_RUNNER=ON || finish
build "$win64" Tonequiver windows_compat_runner -- \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake "${cross_options[@]}" \
  -DTONEQUIVER_BUILD_COMPAT_RUNNER=ON || finish
build "$win32" Tonequiver -- \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake "${cross_options[@]}" || finish

# Windows' own libraries; anything else would have to ship beside the DLL.
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|comctl32|shlwapi|winmm|ws2_32|bcrypt|ntdll|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'

check_binary() {  # objdump, file
  local objdump=$1 file=$2 table
  table=$("$objdump" -p "$file")

  local exports
  exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" |
    sed -n 's/^\s*\[ *[0-9]*\] \(.*\)$/\1/p' | LC_ALL=C sort | tr '\n' ' ')
  if [[ "$exports" == "VSTPluginMain main " ]]; then pass; else
    fail "$file exports '$exports', not exactly VSTPluginMain and main"
  fi
  local addresses
  addresses=$(sed -n '/^Export Address Table/,/^$/p' <<<"$table" |
    sed -n 's/.*+base\[ *[0-9]*\] *\([0-9a-f]*\) Export RVA/\1/p' | sort -u | wc -l)
  if [[ $addresses -eq 1 ]]; then pass; else
    fail "$file: VSTPluginMain and main are not the same function"
  fi

  local imports others
  imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$table")
  others=$(tr 'A-Z' 'a-z' <<<"$imports" | grep -Ev "$system_dlls" || true)
  if [[ -n "$imports" && -z "$others" ]]; then pass; else
    fail "$file imports non-system DLLs: ${others:-(no import table)}"
  fi
  echo "$file: exports $exports; imports $(tr '\n' ' ' <<<"$imports")"
}

check_binary x86_64-w64-mingw32-objdump "$win64/Tonequiver.dll"
check_binary i686-w64-mingw32-objdump "$win32/Tonequiver.dll"

# Adds a runner's own tally ("checks: N passed, M failed") to ours.
count_runner() {  # output of the runner, its exit status, what it was
  local line
  line=$(grep -E '^checks: [0-9]+ passed, [0-9]+ failed' <<<"$1" | tail -1 || true)
  if [[ -z "$line" ]]; then
    fail "$3 ended without its tally (exit status $2)"
    return
  fi
  local runner_failed
  runner_failed=$(sed -E 's/.*, ([0-9]+) failed.*/\1/' <<<"$line")
  passed=$((passed + $(sed -E 's/^checks: ([0-9]+) passed.*/\1/' <<<"$line")))
  failed=$((failed + runner_failed))
  if [[ $2 -ne 0 && $runner_failed -eq 0 ]]; then fail "$3 exited with status $2"; fi
}

compare_dir=$win64/compare
rm -rf "$compare_dir"
mkdir -p "$compare_dir/linux" "$compare_dir/wine"
linux_runner=$linux_build/tools/compat_runner/windows_compat_runner

echo "== Linux run"
status=0
output=$("$linux_runner" run "$linux_build/Tonequiver.so" "$compare_dir/linux" 2>&1) || status=$?
echo "$output"
count_runner "$output" $status "the Linux runner"

# Wine, in a prefix of its own that starts fresh each run, without a display,
# menus or desktop files, and with HOME in a throw-away folder.
echo "== Wine run"
export WINEPREFIX=$root/$win64/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
rm -rf "$WINEPREFIX"
wine_home=$(mktemp -d)
cleanup() {
  HOME=$wine_home wineserver -k 2>/dev/null || true
  rm -rf "$wine_home"
}
trap cleanup EXIT

# The prefix is made once, here, so its first-run messages go to a log of their
# own rather than into the runner's output.
if HOME=$wine_home timeout 600 wine wineboot --init >"$win64/wineboot.log" 2>&1; then pass; else
  fail "wineboot could not make a Wine prefix (log in $win64/wineboot.log)"
fi

windows_path() { echo "Z:${1//\//\\}"; }  # Wine maps drive Z: to the root folder

status=0
output=$(HOME=$wine_home timeout 900 wine "$win64/tools/compat_runner/windows_compat_runner.exe" run \
  "$(windows_path "$root/$win64/Tonequiver.dll")" "$(windows_path "$root/$compare_dir/wine")" \
  2>&1 | tr -d '\r') || status=$?
echo "$output"
count_runner "$output" $status "the Windows runner under Wine"

echo "== Wine against Linux"
status=0
output=$("$linux_runner" compare "$compare_dir/linux" "$compare_dir/wine" $largest $rms 2>&1) ||
  status=$?
echo "$output"
count_runner "$output" $status "the comparison with Linux"

# The vector paths all compute the same bits, on Windows as on Linux.
path_runner=$linux_build/tests/shell/run_on_vector_path
for path in sse2 avx2 avx512; do
  if [[ ! -x "$path_runner" ]]; then
    echo "== Wine on each vector path: skipped ($path_runner is not built)"
    break
  fi
  if ! "$path_runner" "$path" /bin/true >/dev/null; then
    echo "== Wine on $path: skipped, this machine cannot run it"
    continue
  fi
  echo "== Wine on $path against Linux, bit for bit"
  path_dir=$compare_dir/wine-$path
  mkdir -p "$path_dir"
  status=0
  output=$(HOME=$wine_home TONEQUIVER_VECTOR_PATH=$path timeout 900 wine \
    "$win64/tools/compat_runner/windows_compat_runner.exe" run \
    "$(windows_path "$root/$win64/Tonequiver.dll")" "$(windows_path "$root/$path_dir")" \
    2>&1 | tr -d '\r') || status=$?
  count_runner "$output" $status "the Windows runner on $path"
  status=0
  output=$("$linux_runner" compare "$compare_dir/linux" "$path_dir" 0 0 2>&1) || status=$?
  echo "$output"
  count_runner "$output" $status "the comparison with Linux on $path"
done

finish
