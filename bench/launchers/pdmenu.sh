#!/bin/sh
# pdmenu as a launcher: it keeps its own menu between commands.
. "$(dirname "$0")/common.sh"
rc=$(mktemp)
{
  echo "menu:main:TIDEWARDEN:Make A Selection"
  items | paste -d '\t' - - | while IFS="$(printf '\t')" read -r key label; do
    if [ "$key" = 8 ]; then
      echo "exit:$key $label"
    else
      echo "exec:$key $label::$BENCH_CHILD"
    fi
  done
} >"$rc"
exec pdmenu "$rc"
