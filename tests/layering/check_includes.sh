#!/usr/bin/env bash
# The include check of the layering: every file of a game library may include only headers of the
# libraries it may use; SDL, OpenGL and OpenAL headers only in client/, ui/, editor/ and app/;
# operating-system headers only in net/platform/ (and in the files still listed in
# posix_pending.txt beside this script). The engine in script/lua/ includes nothing of the game and
# is exempt from the operating-system rule for its own os, io and package libraries. tests/,
# tools/ and bench/ are not checked.
#
# Usage: check_includes.sh SOURCE_DIR LAYER...
#   LAYER is FOLDER=LIBRARY:ALLOWED,ALLOWED,... (the library of the folder and the libraries it
#   may use, itself included), one for each game library.
# Prints one line for each include that breaks a rule and exits 1 when there is any.
set -euo pipefail

root=$(cd "$1" && pwd)
shift
pending_file=${PLAXOR_POSIX_PENDING:-$(dirname "$0")/posix_pending.txt}

declare -A libOfFolder allowedOf
folders=()
for layer in "$@"; do
   folder=${layer%%=*}
   rest=${layer#*=}
   lib=${rest%%:*}
   libOfFolder[$folder]=$lib
   allowedOf[$lib]=",${rest#*:},"
   folders+=("$folder")
done
# Longest folder first, so that script/lua wins over script.
mapfile -t folders < <(printf '%s\n' "${folders[@]}" | awk '{ print length($0) " " $0 }' | sort -rn | cut -d' ' -f2-)

declare -A pending
if [ -f "$pending_file" ]; then
   while IFS= read -r line; do
      line=${line%%#*}
      line=$(echo "$line" | tr -d '[:space:]')
      [ -n "$line" ] && pending[$line]=1
   done < "$pending_file"
fi

# Sets found to the library of a path relative to the root, or to nothing outside the game's
# folders.
libraryOf() {
   local f
   found=""
   for f in "${folders[@]}"; do
      if [[ $1 == "$f"/* ]]; then
         found=${libOfFolder[$f]}
         return
      fi
   done
}

# Operating-system headers (POSIX and Linux), and the window, drawing and sound libraries.
osHeader='^(unistd\.h|fcntl\.h|sys/.*|dirent\.h|pthread\.h|spawn\.h|netinet/.*|arpa/.*|poll\.h|signal\.h|csignal|netdb\.h|ifaddrs\.h|termios\.h|pwd\.h|grp\.h|dlfcn\.h|sched\.h|semaphore\.h|syslog\.h|glob\.h|wait\.h|net/if\.h|linux/.*|mqueue\.h|utime\.h|libgen\.h|ftw\.h|strings\.h)$'
mediaHeader='^(SDL/.*|SDL\.h|SDL_.*\.h|GL/.*|GLES.*/.*|AL/.*|al\.h|alc\.h|alure\.h|OpenAL/.*)$'
mediaFolders='^(client|ui|editor|app)/'

failures=0
declare -A pendingSeen
report() {
   echo "$1"
   failures=$((failures + 1))
}

while IFS= read -r file; do
   rel=${file#"$root"/}
   libraryOf "$rel"
   lib=$found
   [ -z "$lib" ] && continue
   dir=${rel%/*}
   while IFS= read -r hit; do
      lineNo=${hit%%:*}
      text=${hit#*:}
      [[ $text =~ include[[:space:]]*([<\"])([^>\"]+) ]] || continue
      header=${BASH_REMATCH[2]}
      quoted=0
      [ "${BASH_REMATCH[1]}" = '"' ] && quoted=1

      # A header of the game: beside the file, from the root, or in the engine's folder.
      target=""
      if [ $quoted = 1 ] && [ -f "$root/$dir/$header" ]; then
         target=$dir/$header
         [[ $target == *..* || $target == *./* ]] && target=$(realpath -m --relative-to="$root" "$root/$target")
      elif [ -f "$root/$header" ]; then
         target=$header
      elif [ $quoted = 1 ] && [ -f "$root/script/lua/$header" ]; then
         target=script/lua/$header
      fi
      if [ -n "$target" ]; then
         libraryOf "$target"
         targetLib=$found
         if [ -n "$targetLib" ] && [[ ${allowedOf[$lib]} != *",$targetLib,"* ]]; then
            report "$rel:$lineNo: includes $target of $targetLib, which $lib may not use"
         fi
         continue
      fi

      if [[ $header =~ $mediaHeader ]] && ! [[ $rel =~ $mediaFolders ]]; then
         report "$rel:$lineNo: includes <$header>: window, drawing and sound headers belong in client/, ui/, editor/ or app/"
      fi
      if [[ $header =~ $osHeader ]] && [[ $rel != net/platform/* ]] && [[ $rel != script/lua/* ]]; then
         if [ -n "${pending[$rel]:-}" ]; then
            pendingSeen[$rel]=1
         else
            report "$rel:$lineNo: includes <$header>: operating-system calls belong in net/platform/"
         fi
      fi
   done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]+[>"]' "$file" || true)
done < <(for f in "${folders[@]}"; do [ -d "$root/$f" ] && find "$root/$f" -type f \( -name '*.cpp' -o -name '*.c' -o -name '*.h' -o -name '*.hpp' \); done | sort -u)

# A pending file that includes no operating-system header any more leaves the list.
for rel in "${!pending[@]}"; do
   if [ -z "${pendingSeen[$rel]:-}" ]; then
      report "posix_pending.txt: $rel includes no operating-system header: take it off the list"
   fi
done

if [ $failures -gt 0 ]; then
   echo "$failures include(s) break the layering (see ENGINEERING.md's layout)."
   exit 1
fi
echo "Includes follow the layering."
