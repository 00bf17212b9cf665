#!/usr/bin/env bash
# Checks the engine's objects as they were built:
#   check-vector-objects.sh fma <objdump> <object or archive>...
#     no fused multiply-add instruction anywhere: the x86-64-v3 and v4 levels
#     allow them, and a fused product rounds once where the engine rounds twice;
#   check-vector-objects.sh symbols <nm> <level> <object>...
#     the objects of a wide vector path's build, for x86-64-<level>, define no
#     code outside the namespace tonequiver::<level>: a shared inline function
#     they emitted would carry their instruction set, and the linker might keep
#     that copy for every caller, also on machines without it.
set -euo pipefail

mode=$1
tool=$2
shift 2
case $mode in
  fma)
    found=$("$tool" -d --no-show-raw-insn "$@" |
      grep -E '^\s*[0-9a-f]+:\s+v?fn?m(add|sub)' || true)
    if [[ -n "$found" ]]; then
      echo "fused multiply-add instructions in the engine:" >&2
      head -n 20 <<<"$found" >&2
      exit 1
    fi
    echo "no fused multiply-add in $#  files"
    ;;
  symbols)
    level=$1
    shift
    prefix="_ZN10tonequiver${#level}${level}"
    # Global or weak code: T, W and i (indirect functions).
    foreign=$("$tool" --defined-only --extern-only "$@" | awk '$2 ~ /^[TWi]$/ {print $3}' |
      grep -v "^${prefix}" || true)
    if [[ -n "$foreign" ]]; then
      echo "the $level objects define code outside tonequiver::$level:" >&2
      echo "$foreign" >&2
      exit 1
    fi
    echo "the $level objects define code only in tonequiver::$level"
    ;;
  *)
    echo "usage: $0 fma <objdump> <files>... | symbols <nm> <level> <objects>..." >&2
    exit 2
    ;;
esac
