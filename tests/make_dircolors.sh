#!/bin/sh
# Writes LS_COLORS as a Debian login sets it (dircolors -b, for a colour terminal) into OUT;
# where dircolors is missing or gives no colours, the copy of its output kept in FALLBACK.
# Usage: make_dircolors.sh OUT FALLBACK
out=$1
fallback=$2
if command -v dircolors >/dev/null 2>&1 &&
   env -u COLORTERM TERM=xterm-256color dircolors -b >"$out.new" 2>/dev/null &&
   grep -q "^LS_COLORS='..*'" "$out.new"; then
    mv "$out.new" "$out"
else
    rm -f "$out.new"
    cp "$fallback" "$out"
fi
