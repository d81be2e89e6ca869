#!/bin/sh
# fzf as a launcher: the menu, the chosen command, the menu again.
. "$(dirname "$0")/common.sh"
while choice=$(items | paste -d ' ' - - | fzf --prompt "Make A Selection "); do
  [ "${choice%% *}" = 8 ] && break
  "$BENCH_CHILD"
done
