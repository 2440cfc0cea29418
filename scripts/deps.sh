#!/usr/bin/env bash
# Installs the Debian packages Plaxor needs to build, run and test (--test), or to run the benchmarks
# (--bench), when any is missing.
# As root it runs apt-get itself; otherwise it prints the apt-get line and stops.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config g++ clang
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl1.2-dev libx11-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libopenal-dev libalure-dev libspeex-dev
  zlib1g-dev libpng-dev libsqlite3-dev
  libtomcrypt-dev libtommath-dev libpolyclipping-dev libcgal-dev
  libboost-dev libboost-date-time-dev
)
# Only the tests need these: a virtual display, keys and clicks typed into it and its windows' properties read, the reference
# script interpreter, sound checks, the statistics database's command-line reader, an independent
# polygon library for the wall outlines, the Hershey font data the stroke-font table is made from, the
# X fonts the console's glyph table is made from; and the sound generator (tools/soundgen): sox,
# Python and oggenc.
TEST_PACKAGES=(xvfb xauth xdotool x11-utils lua5.1 sox iproute2 sqlite3 python3-shapely hershey-fonts-data xfonts-base
  python3 vorbis-tools)
# Only the benchmarks need these: the interpreters bench_lua_compare times the engine against, and
# callgrind, which bench/count_instructions.sh counts instructions with.
BENCH_PACKAGES=(lua5.1 luajit valgrind)

want=("${PACKAGES[@]}")
case "${1:-}" in
  --test) want+=("${TEST_PACKAGES[@]}") ;;
  --bench) want+=("${BENCH_PACKAGES[@]}") ;;
esac
# xvfb is needed to start the client without a display only in tests; the game itself does not.

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Plaxor needs these Debian packages; install them with:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
