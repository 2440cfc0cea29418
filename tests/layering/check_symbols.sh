#!/usr/bin/env bash
# The symbol check of the layering: no static library of the game leaves a game symbol (a name in
# namespace Wexor or Orv, its vtable, typeinfo or guard variable included) undefined that only a
# library it may not use defines. Symbols that a library it may use defines as well (inline
# functions and templates compiled everywhere) are fine.
#
# Usage: check_symbols.sh LIBRARY=ARCHIVE:ALLOWED,ALLOWED,... ...
#   one argument for each game library with sources: its static archive and the libraries it may
#   use, itself included.
# Prints what each library needs from a library it may not use and exits 1 when there is any.
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

gameSymbol='^((vtable|typeinfo|typeinfo name|VTT|construction vtable|guard variable) for (.* in )?)?(Orv|Wexor)::'
libs=()
declare -A allowedOf
for arg in "$@"; do
   lib=${arg%%=*}
   rest=${arg#*=}
   archive=${rest%%:*}
   allowedOf[$lib]=",${rest#*:},"
   libs+=("$lib")
   # nm -C: "ADDRESS TYPE NAME" for defined symbols, "TYPE NAME" (padded) for undefined ones.
   nm -C "$archive" 2>/dev/null | sed -nE 's/^[0-9a-f]* *([A-Za-z]) (.*)$/\1\t\2/p' > "$work/$lib.all"
   awk -F'\t' '$1 == "U" { print $2 }' "$work/$lib.all" | grep -E "$gameSymbol" | sort -u > "$work/$lib.undefined" || true
   awk -F'\t' '$1 ~ /^([A-TV-Z]|u)$/ { print $2 }' "$work/$lib.all" | grep -E "$gameSymbol" | sort -u > "$work/$lib.defined" || true
done

failures=0
for lib in "${libs[@]}"; do
   : > "$work/allowed.defined"
   for other in "${libs[@]}"; do
      if [[ ${allowedOf[$lib]} == *",$other,"* ]]; then
         cat "$work/$other.defined" >> "$work/allowed.defined"
      fi
   done
   sort -u -o "$work/allowed.defined" "$work/allowed.defined"
   # What the library needs that no library it may use defines.
   comm -23 "$work/$lib.undefined" "$work/allowed.defined" > "$work/missing"
   for other in "${libs[@]}"; do
      [[ ${allowedOf[$lib]} == *",$other,"* ]] && continue
      comm -12 "$work/missing" "$work/$other.defined" > "$work/upward"
      if [ -s "$work/upward" ]; then
         count=$(wc -l < "$work/upward")
         echo "$lib needs $count symbol(s) that only $other defines, which $lib may not use:"
         head -n 20 "$work/upward" | sed 's/^/   /'
         failures=$((failures + count))
      fi
   done
done

if [ $failures -gt 0 ]; then
   echo "$failures symbol(s) reach a library above (see ENGINEERING.md's layout)."
   exit 1
fi
echo "No library needs a game symbol from a library it may not use."
