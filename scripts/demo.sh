#!/usr/bin/env bash
# Builds everything (the plug-in, the host library and the tonequiver command)
# and runs the demo: a synthetic, deliberately off-key sung phrase corrected to
# C major, written with its pitch plot into the folder given (default: demo/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
echo "== configuring (build/)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# The build's own percentages, one line that moves on a terminal, a line every
# tenth otherwise; the whole output goes to build/build.log.
show_progress() {
  local terminal=0
  [[ -t 1 ]] && terminal=1
  awk -v terminal=$terminal '
    match($0, /^\[ *[0-9]+%\]/) {
      percent = substr($0, RSTART + 1, RLENGTH - 3) + 0
      if (terminal) { printf "\rbuilding: %3d%%", percent; fflush() }
      else if (percent >= shown + 10 || percent == 100) { shown = percent - percent % 10; printf "building: %d%%\n", percent; fflush() }
    }
    END { if (terminal) printf "\n" }'
}

echo "== building with $(nproc) jobs (full log in build/build.log)"
status=0
cmake --build build -j"$(nproc)" 2>&1 | tee build/build.log | show_progress || status=$?
if [[ $status -ne 0 ]]; then
  tail -n 50 build/build.log >&2
  echo "build failed (full log in build/build.log)" >&2
  exit 1
fi
echo "== running the demo"
exec build/tonequiver demo "${1:-demo}"
