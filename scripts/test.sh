#!/usr/bin/env bash
# Installs what is missing, builds Plaxor with its tests into build/ (build-asan/ with --asan) and
# runs every test. Tests that need a window run on a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --test

dir=build
flags=()
if [ "${1:-}" = "--asan" ]; then dir=build-asan; flags+=(-DASAN=ON -DPLAXOR_BENCH=OFF); shift; fi

jobs=$(nproc)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"

export ALSOFT_DRIVERS=null
cd "$dir"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j "$jobs" --timeout 600 "$@"
