#!/bin/sh
# whiptail or dialog as a launcher, as a user would write one: the menu
# (the command line given), the chosen command, the menu again, until
# Quit, Cancel or Esc. The choice comes on standard error.
while choice=$("$@" 3>&1 1>&2 2>&3); do
  [ "$choice" = 8 ] && break
  "$BENCH_CHILD"
done
