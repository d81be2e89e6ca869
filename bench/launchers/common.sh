# The eight choices of the menu, as each launcher shows them; sourced by
# the launchers, which run "$BENCH_CHILD" for every choice but the last.
items() {
  printf '%s\n' "1" "Execute TideGate 3.51" "2" "TG Node" "3" "Night Audit" \
    "4" "TG System" "5" "TG Door" "6" "Modify TG.BAT" \
    "7" "Compile Menu's (Need MKTGMENU.EXE)" "8" "Quit"
}

# whiptail and dialog take the same options: the menu, the chosen command,
# the menu again, until Quit, Cancel or Esc. The choice comes on standard
# error.
dialog_loop() {
  while choice=$(items | tr '\n' '\0' | xargs -0 "$1" --title TIDEWARDEN \
    --menu "Make A Selection" 18 60 8 3>&1 1>&2 2>&3); do
    [ "$choice" = 8 ] && break
    "$BENCH_CHILD"
  done
}
