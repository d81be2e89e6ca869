# The eight choices of the menu, as each launcher shows them; sourced by
# the launchers, which run "$BENCH_CHILD" for every choice but the last.
items() {
  printf '%s\n' "1" "Execute TideGate 3.51" "2" "TG Node" "3" "Night Audit" \
    "4" "TG System" "5" "TG Door" "6" "Modify TG.BAT" \
    "7" "Compile Menu's (Need MKTGMENU.EXE)" "8" "Quit"
}
