#!/usr/bin/env bash
# Installs what is missing, builds Plaxor into build/ and starts it: the game when there is a
# display, otherwise a dedicated server on the levels the game ships (data/levels, with their
# robots), after saying which address clients connect to and how to stop it. Extra arguments go
# to the program (e.g. -hostaddr IP:Any:28001, -leveldir FOLDER, -hostname NAME).
#
# PLAXOR_NO_BUILD=1 skips the package check and the build and starts what PLAXOR_BUILD_DIR
# (default build) holds: the tests start the server so.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PLAXOR_BUILD_DIR:-build}
if [ "${PLAXOR_NO_BUILD:-0}" != 1 ]; then
  bash scripts/deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLAXOR_TESTS=OFF -DPLAXOR_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target plaxor
fi

if [ -n "${DISPLAY:-}" ]; then
  exec "$build/plaxor" "$@"
fi

# The address the server will listen on, as the program chooses it: -hostaddr, else [Host]
# ServerAddress of the settings file (in -inidir, -rootdatadir or the working folder), else
# IP:Any:28000.
hostaddr="" inidir=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    -hostaddr) hostaddr=${args[i + 1]:-} ;;
    -inidir) inidir=${args[i + 1]:-} ;;
    -rootdatadir) [ -n "$inidir" ] || inidir=${args[i + 1]:-} ;;
  esac
done
if [ -z "$hostaddr" ]; then
  ini="${inidir:+$inidir/}plaxor.ini"
  if [ -r "$ini" ]; then
    hostaddr=$(awk -F= '/^\[/ { host = ($0 ~ /^\[Host\]/) } host && $1 == "ServerAddress" { print $2; exit }' "$ini" | tr -d '\r')
  fi
fi
hostaddr=${hostaddr:-IP:Any:28000}
port=${hostaddr##*:}
host=${hostaddr#IP:}
host=${host%:*}

echo "Plaxor dedicated server (no display found): it hosts the levels of the folder it names below."
if [ "$port" = 0 ]; then
  echo "Clients connect to the address of the \"Server listening on\" line below (the system picks the port)."
elif [ "$host" = Any ] || [ "$host" = 0.0.0.0 ]; then
  echo "Clients on this machine connect to IP:127.0.0.1:$port"
  lan=$(hostname -I 2>/dev/null | awk '{ print $1 }' || true)
  if [ -n "$lan" ]; then
    echo "Clients elsewhere connect to IP:$lan:$port (UDP port $port must be open to them)"
  fi
else
  echo "Clients connect to $hostaddr"
fi
echo "Stop the server with Ctrl+C, or from another terminal: kill $$"
echo "----------"
exec "$build/plaxor" -dedicated "$@"
