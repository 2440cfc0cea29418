#!/usr/bin/env bash
# The layering checks catch what they are for: a small tree with an upward include, a sibling the
# library may not use, a window header in the game logic, an operating-system header outside the
# platform layer, a stale pending entry, and a client subfolder reaching the one above it (the
# screen framework into the in-game screen, the drawing floor into the screens) fails the include
# check with a line for each; two small
# archives where the lower one calls up fail the symbol check. The same trees without the faults
# pass.
#
# Usage: selftest.sh CHECK_DIR [C++ compiler]
set -uo pipefail

checks=$1
cxx=${2:-c++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {   # expect NAME WANTED_RC OUTPUT_FILE LINE...
   local name=$1 wanted=$2 out=$3 rc=$4
   shift 4
   if [ "$rc" != "$wanted" ]; then
      echo "FAIL $name: exit code $rc, wanted $wanted"; cat "$out"; failures=$((failures + 1))
   fi
   for line in "$@"; do
      if ! grep -qxF -- "$line" "$out"; then
         echo "FAIL $name: missing line: $line"; cat "$out"; failures=$((failures + 1))
      fi
   done
}

layers=(net=n:n core=c:c,n ui=u:u,c,n editor=e:e,u,c,n app=a:a,e,u,c,n script/lua=l:l script=s:s,l,c,n
        client=k:k,c,n client/screen=ks:ks,k,c,n client/game=kg:kg,ks,k,c,n)

# ---- includes ----------------------------------------------------------------------------------
tree=$work/tree
mkdir -p "$tree"/{net/platform,core,ui,editor,app,script/lua,client/gfx,client/screen,client/game}
touch "$tree"/core/Low.h "$tree"/editor/Editor.h "$tree"/net/Net.h "$tree"/script/lua/lua.h
printf '#include "core/Low.h"\n' > "$tree/net/Up.cpp"                       # upward
printf '#include "editor/Editor.h"\n#include "Low.h"\n' > "$tree/ui/Screen.cpp"   # sibling; "Low.h" is no file beside it
printf '#include <GL/gl.h>\n#include "net/Net.h"\n' > "$tree/core/Draw.cpp"  # window header in the logic
printf '#include <sys/stat.h>\n#include <unistd.h>\n' > "$tree/core/Os.cpp"  # outside the platform layer
printf '#include <unistd.h>\n' > "$tree/net/platform/Os.cpp"                 # the platform layer may
printf '#include <SDL/SDL.h>\n#include "ui/../ui/Screen.h"\n' > "$tree/app/Main.cpp"
touch "$tree/ui/Screen.h"
printf '#include "lua.h"\n#include "net/Net.h"\n' > "$tree/script/Run.cpp"  # the engine by its short name
printf '#include <unistd.h>\n#include "lua.h"\n' > "$tree/script/lua/lib_os.cpp"  # the engine's own os library
printf '#include <fcntl.h>\n' > "$tree/core/Pending.cpp"
printf '# pending\ncore/Pending.cpp\ncore/Done.cpp   # moved already\n' > "$work/pending.txt"
touch "$tree/core/Done.cpp"
touch "$tree"/client/gfx/Canvas.h "$tree"/client/screen/Menu.h "$tree"/client/game/GameScreen.h
printf '#include "client/game/GameScreen.h"\n' > "$tree/client/screen/Menu.cpp"   # the screens into the game screen
printf '#include "client/screen/Menu.h"\n#include <GL/gl.h>\n' > "$tree/client/gfx/Canvas.cpp"  # the floor into the screens
printf '#include "client/screen/Menu.h"\n#include "client/gfx/Canvas.h"\n' > "$tree/client/game/Hud.cpp"  # may

PLAXOR_POSIX_PENDING=$work/pending.txt bash "$checks/check_includes.sh" "$tree" "${layers[@]}" > "$work/out" 2>&1
expect "include faults" 1 "$work/out" $? \
   "net/Up.cpp:1: includes core/Low.h of c, which n may not use" \
   "ui/Screen.cpp:1: includes editor/Editor.h of e, which u may not use" \
   "core/Draw.cpp:1: includes <GL/gl.h>: window, drawing and sound headers belong in client/, ui/, editor/ or app/" \
   "core/Os.cpp:1: includes <sys/stat.h>: operating-system calls belong in net/platform/" \
   "core/Os.cpp:2: includes <unistd.h>: operating-system calls belong in net/platform/" \
   "posix_pending.txt: core/Done.cpp includes no operating-system header: take it off the list" \
   "client/screen/Menu.cpp:1: includes client/game/GameScreen.h of kg, which ks may not use" \
   "client/gfx/Canvas.cpp:1: includes client/screen/Menu.h of ks, which k may not use" \
   "8 include(s) break the layering (see ENGINEERING.md's layout)."

rm "$tree/net/Up.cpp" "$tree/ui/Screen.cpp" "$tree/core/Draw.cpp" "$tree/core/Os.cpp" "$tree/client/screen/Menu.cpp"
printf '#include "client/gfx/Canvas.h"\n#include <GL/gl.h>\n' > "$tree/client/gfx/Canvas.cpp"
printf 'core/Pending.cpp\n' > "$work/pending.txt"
PLAXOR_POSIX_PENDING=$work/pending.txt bash "$checks/check_includes.sh" "$tree" "${layers[@]}" > "$work/out" 2>&1
expect "includes clean" 0 "$work/out" $? "Includes follow the layering."

# ---- symbols -----------------------------------------------------------------------------------
cat > "$work/low.cpp" <<'CPP'
namespace Orv { int high(); int low() { return high() + 1; } }
CPP
cat > "$work/high.cpp" <<'CPP'
namespace Orv { int low(); int high() { return 2; } int user() { return low(); } }
CPP
"$cxx" -c "$work/low.cpp" -o "$work/low.o" && ar rcs "$work/liblow.a" "$work/low.o" &&
   "$cxx" -c "$work/high.cpp" -o "$work/high.o" && ar rcs "$work/libhigh.a" "$work/high.o" || {
   echo "FAIL: cannot build the sample archives with $cxx"; exit 1; }
bash "$checks/check_symbols.sh" "low=$work/liblow.a:low" "high=$work/libhigh.a:high,low" > "$work/out" 2>&1
expect "upward symbol" 1 "$work/out" $? \
   "low needs 1 symbol(s) that only high defines, which low may not use:" "   Orv::high()"

printf 'namespace Orv { int low() { return 1; } }\n' > "$work/low.cpp"
"$cxx" -c "$work/low.cpp" -o "$work/low.o" && rm "$work/liblow.a" && ar rcs "$work/liblow.a" "$work/low.o"
bash "$checks/check_symbols.sh" "low=$work/liblow.a:low" "high=$work/libhigh.a:high,low" > "$work/out" 2>&1
expect "symbols clean" 0 "$work/out" $? "No library needs a game symbol from a library it may not use."

if [ $failures -gt 0 ]; then
   echo "$failures self-test failure(s)"
   exit 1
fi
echo "The layering checks find every planted fault."
