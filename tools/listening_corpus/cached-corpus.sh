#!/usr/bin/env bash
# Makes the listening corpus in CORPUS_DIR unless it is there already and was
# made by the same recipe, vowel generator and tonequiver (which sings the
# demo phrase). Only a folder this script made (it holds .stamp) is ever
# cleared: a folder of someone's own recordings is refused.
#   cached-corpus.sh TONEQUIVER VOWEL_SYNTH CORPUS_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[[ $# -eq 3 ]] || { echo "usage: cached-corpus.sh TONEQUIVER VOWEL_SYNTH CORPUS_DIR" >&2; exit 2; }
tonequiver=$1
synth=$2
corpus=$3

stamp=$(cat "$here/make-corpus.sh" "$here"/songs/*.xml "$synth" "$tonequiver" | md5sum | cut -d' ' -f1)
if [[ -d $corpus && ! -f $corpus/.stamp && -n $(ls -A "$corpus") ]]; then
  echo "$corpus is not empty and holds no listening corpus; choose a new folder" >&2
  exit 1
fi
if [[ ! -f $corpus/.stamp || $(cat "$corpus/.stamp") != "$stamp" ]]; then
  echo "making the listening corpus in $corpus" >&2
  rm -f "$corpus"/*.wav "$corpus/.stamp"
  "$here/make-corpus.sh" --tonequiver "$tonequiver" --vowel-synth "$synth" "$corpus"
  echo "$stamp" >"$corpus/.stamp"
fi
