#!/bin/sh
# dialog as a launcher: the menu, the chosen command, the menu again.
. "$(dirname "$0")/common.sh"
while choice=$(items | tr '\n' '\0' | xargs -0 dialog --title TIDEWARDEN \
  --menu "Make A Selection" 18 60 8 3>&1 1>&2 2>&3); do
  [ "$choice" = 8 ] && break
  "$BENCH_CHILD"
done
