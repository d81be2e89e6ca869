#!/bin/sh
# fzf as a launcher, as a user would write one: the menu (the command line
# given, the items from $BENCH_ITEMS), the chosen command, the menu again.
while choice=$("$@" <"$BENCH_ITEMS"); do
  [ "${choice%% *}" = 8 ] && break
  "$BENCH_CHILD"
done
