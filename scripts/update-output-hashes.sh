#!/usr/bin/env bash
# Records the plug-in's present output as the table the output hash test
# compares against (tests/shell/output_hash_table.h), then checks it: run this
# after a change that is meant to alter the output, and commit the table with
# that change. A change meant only to make processing faster must pass the
# test without it.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-hashes
table=$PWD/tests/shell/output_hash_table.h

build() {
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONEQUIVER_BUILD_CLI=OFF \
    -DTONEQUIVER_BUILD_BENCH=OFF -DTONEQUIVER_BUILD_COMPAT_RUNNER=OFF >/dev/null
  cmake --build "$dir" -j4 --target shell_tests Tonequiver >/dev/null
}
run() {
  "$dir/tests/shell/shell_tests" --gtest_filter='OutputHashes.*' --gtest_brief=1
}

build
TONEQUIVER_WRITE_HASHES=$table run
build
run
echo "recorded: $table"
