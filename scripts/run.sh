#!/usr/bin/env bash
# Installs what is missing, builds Plaxor into build/ and starts it: the game when there is a
# display, otherwise a dedicated server. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLAXOR_TESTS=OFF -DPLAXOR_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target plaxor
if [ -n "${DISPLAY:-}" ]; then
  exec build/plaxor "$@"
else
  exec build/plaxor -dedicated "$@"
fi
