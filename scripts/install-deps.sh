#!/usr/bin/env bash
# Installs the Debian packages Tonequiver needs to build and test.
# As root it installs what is missing with apt-get; otherwise it lists what is missing and fails.
#   scripts/install-deps.sh            build and test packages
#   scripts/install-deps.sh --windows  also the Windows cross-build and Wine packages
#   scripts/install-deps.sh --peer     also what bench/compare-peer.sh runs: a peer corrector
#                                      (x42-plugins), its file runner and sox
#   scripts/install-deps.sh --hosts    also the hosts the manual host checks run in (jalv, JACK,
#                                      Ardour: scripts/check-editor-jalv.sh,
#                                      scripts/check-editor-ardour.sh, scripts/check-midi-hosts.sh)
#                                      and the JACK headers the note player builds with
set -euo pipefail

packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libsndfile1-dev libcairo2-dev libaubio-dev nlohmann-json3-dev
          dpf-plugins-vst clang-format clang libclang-rt-14-dev
          lv2-dev lilv-utils sordi lv2file liblilv-dev libx11-dev libxtst-dev xvfb xauth
          sox festival festvox-kallpc16k festvox-kdlpc16k festvox-italp16k
          festvox-us-slt-hts alsa-utils x42-plugins rubberband-cli praat aubio-tools bc)
# The options combine (--windows --hosts installs both sets); a mistyped one
# is refused rather than leaving its packages out without a word.
for option in "$@"; do
  case "$option" in
    --windows)
      packages+=(mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 binutils-mingw-w64-x86-64)
      ;;
    --hosts)
      packages+=(jalv jackd2 ardour xdotool x11-utils)
      packages+=(libjack-jackd2-dev)
      ;;
    --peer)
      packages+=(x42-plugins lv2file sox)
      ;;
    *)
      echo "install-deps.sh: unknown option '$option' (--windows, --hosts, --peer)" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
