#!/usr/bin/env bash
# Builds everything (the plug-in, the host library and the tonequiver command)
# and runs the demo: a synthetic, deliberately off-key sung phrase corrected to
# C major, written with its pitch plot into the folder given (default: demo/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! cmake --build build -j"$(nproc)" >build/build.log 2>&1; then
  tail -n 50 build/build.log >&2
  echo "build failed (full log in build/build.log)" >&2
  exit 1
fi
exec build/tonequiver demo "${1:-demo}"
