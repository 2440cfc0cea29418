#!/usr/bin/env bash
# Installs what is missing, builds Plaxor with its tests and runs every test. Tests that need a
# window run on a virtual X display.
#
#   bash scripts/test.sh                  g++ build in build/, every test, then a smoke run of the
#                                         string-table and bit-stream tests built by clang++ with
#                                         the address and undefined-behaviour sanitizers
#   bash scripts/test.sh --asan           every test under the sanitizers, g++ (build-asan/)
#   bash scripts/test.sh --asan --clang   every test under the sanitizers, clang++ (build-clang-asan/)
#   bash scripts/test.sh --clang          every test built by clang++ (build-clang/)
#
# PLAXOR_COMPILER=clang works as --clang. Any other argument goes to ctest (e.g. -R pattern).
# The tests are built whatever an earlier configuration of the folder said (scripts/run.sh
# configures build/ without them), and a run in which no test ran fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --test

asan=0
compiler=${PLAXOR_COMPILER:-gcc}
ctest_args=()
for arg in "$@"; do
  case "$arg" in
    --asan) asan=1 ;;
    --clang) compiler=clang ;;
    --gcc) compiler=gcc ;;
    *) ctest_args+=("$arg") ;;
  esac
done
case "$compiler" in
  gcc | clang) ;;
  *) echo "PLAXOR_COMPILER must be gcc or clang, not '$compiler'" >&2; exit 2 ;;
esac

# As many compilers as processors, but on a machine short of memory or busy with other work about
# one per free gigabyte (at least two), and no new one while the load is above the processor count.
cpus=$(nproc)
jobs=$cpus
mem_gb=$(awk '/MemAvailable/ {print int($2 / 1048576)}' /proc/meminfo)
if [ "$mem_gb" -lt "$jobs" ]; then jobs=$((mem_gb > 2 ? mem_gb : 2)); fi

# configure DIR SANITIZE COMPILER: configures the build folder with the tests on.
configure() {
  local dir=$1 sanitize=$2 cc=$3
  local flags=(-DPLAXOR_TESTS=ON)
  if [ "$sanitize" = 1 ]; then flags+=(-DASAN=ON -DPLAXOR_BENCH=OFF); fi
  if [ "$cc" = clang ]; then
    flags+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
  fi
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" >/dev/null
}

dir=build
if [ "$compiler" = clang ]; then dir=build-clang; fi
if [ "$asan" = 1 ]; then dir=${dir}-asan; fi
configure "$dir" "$asan" "$compiler"
cmake --build "$dir" -j "$jobs" -- -l "$cpus"

# The plain run also takes the string table and the bit stream (with its random round trips and
# garbage input) under clang's sanitizers, which see faults that g++'s do not.
if [ "$asan" = 0 ] && [ "$compiler" = gcc ] && [ ${#ctest_args[@]} -eq 0 ]; then
  smoke=build-clang-asan
  configure "$smoke" 1 clang
  cmake --build "$smoke" -j "$jobs" --target test_net_stringtable_test test_net_bitstream_test -- -l "$cpus"
  for program in test_net_stringtable_test test_net_bitstream_test; do
    echo "== $program, clang with the address and undefined-behaviour sanitizers"
    "$smoke/tests/$program" --gtest_brief=1
  done
fi

export ALSOFT_DRIVERS=null
cd "$dir"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --output-on-failure --no-tests=error -j "$cpus" --timeout 600 "${ctest_args[@]}"
