#!/bin/sh
# A manual measurement, not run by ctest or CI: the answer line's keys typed
# into a real xterm with real X key events.
#
#   apt-get install xterm xvfb xdotool netpbm     (netpbm for screenshots)
#   cmake -S . -B build && cmake --build build
#   tests/manual/xterm_keys.sh [build-dir] [output-dir]
#
# For every case it starts Xvfb's xterm (TERM=xterm-256color, UTF-8, 80x25)
# running the program with COMSPEC pointed at the stand-in interpreter,
# waits until the program waits for a key, types the case's keys with
# xdotool (XTEST events, which xterm takes as real keys), and prints one
# line: the case, the command line the answer ran (from the interpreter's
# log, "-" when none ran), the bells the program wrote, and the exit code
# when it ended. Cases marked "meta" run with metaSendsEscape on. The
# program's output is kept through xterm's log, and cases marked "shot"
# leave a screenshot OUTPUT-DIR/NAME.png.
set -eu

build=$(cd "${1:-build}" && pwd)
out=$(mkdir -p "${2:-/tmp/xterm-keys}" && cd "${2:-/tmp/xterm-keys}" && pwd)
display=:$((90 + $$ % 9))

Xvfb "$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
export DISPLAY="$display"
# Xvfb is up once a client can talk to it.
until xdotool getdisplaygeometry >/dev/null 2>&1; do sleep 0.05; done

# Polls COMMAND until it succeeds, for at most 5 seconds.
wait_for() {
  tries=100
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.05
  done
}

# The program's pid: the child of the shell that xterm runs.
program_pid() {
  shell=$(pgrep -P "$xterm_pid" | head -1)
  [ -n "$shell" ] || return 0
  awk '{print $1}' "/proc/$shell/task/$shell/children" 2>/dev/null
}

# The program sleeps in a wait for input (its menu or key prompt).
waiting_for_input() {
  pid=$(program_pid)
  [ -n "$pid" ] || return 1
  state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)
  [ "$state" = S ] || return 1
  grep -qE 'poll|select|read|wait_woken' "/proc/$pid/wchan" 2>/dev/null
}

logged_run() { [ "$(wc -l <"$out/$name.log" 2>/dev/null || echo 0)" -ge 4 ]; }
ended() { [ -s "$out/$name.exit" ]; }

# run NAME FLAGS KEYS...: FLAGS is a comma list of meta, shot, end (wait
# for the program to end instead of for a choice), key (answer the key
# prompt after the break), or "-".
run() {
  name=$1 flags=$2
  shift 2
  rm -f "$out/$name".*
  resources="-xrm *metaSendsEscape:false"
  case $flags in *meta*) resources="-xrm *metaSendsEscape:true" ;; esac
  COMSPEC="$build/helpers/test_interpreter" \
    TEST_INTERPRETER_LOG="$out/$name.log" TEST_INTERPRETER_SCRIPT="" \
    LANG=C.UTF-8 LC_ALL=C.UTF-8 COLORTERM="" \
    xterm -tn xterm-256color -geometry 80x25 -u8 $resources \
    -l -lf "$out/$name.out" -title "keys-$name" \
    -e /bin/sh -c '"$0"; echo $? > "$1"; exec sleep 3600' \
    "$build/tdwarden" "$out/$name.exit" &
  xterm_pid=$!
  wait_for xdotool search --name "keys-$name" >/dev/null
  window=$(xdotool search --name "keys-$name" | head -1)
  wait_for waiting_for_input
  xdotool windowfocus --sync "$window"
  # 100 ms between keys: Esc must stand alone for longer than the
  # program's pause to be Esc rather than Alt with the next key.
  xdotool key --clearmodifiers --delay 100 "$@"
  case $flags in
    *end*) wait_for ended || true ;;
    *key*)
      wait_for grep -q "Hit any key" "$out/$name.out" || true
      wait_for waiting_for_input || true
      case $flags in *shot*) shoot ;; esac
      xdotool key space
      wait_for ended || true
      ;;
    *) wait_for logged_run || true ;;
  esac
  ended || wait_for waiting_for_input || true
  case $flags in *key*) ;; *shot*) shoot ;; esac
  ran=$(sed -n 4p "$out/$name.log" 2>/dev/null || true)
  bells=$(tr -cd '\007' <"$out/$name.out" | wc -c)
  code=$(cat "$out/$name.exit" 2>/dev/null || echo -)
  printf '%-28s ran=%-22s bells=%s exit=%s\n' "$name" "${ran:--}" "$bells" \
    "$code"
  kill "$xterm_pid" 2>/dev/null || true
  wait "$xterm_pid" 2>/dev/null || true
}

shoot() {
  xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >"$out/$name.png"
}

# The editing keys (each answer reveals what the keys did).
run left - 9 Left 3 Return
run home_delete - x 4 Home Delete Return
run end - 5 x Home End BackSpace Return
run backspace - 2 x BackSpace Return
run ctrl_backspace - 2 x ctrl+BackSpace Return
run backspace_at_start - x 3 Home BackSpace Return
run right_at_end shot Right 5 Return
run insert - 7 Home Insert space Return
run ctrl_left - x space 2 ctrl+Left ctrl+Left Delete Return
run ctrl_right - 4 space x Home ctrl+Right Delete Return
run ctrl_end - 7 x y Left Left ctrl+End Return
run escape - 1 2 Escape 3 Return
run tab shot Tab 3 Return
run ctrl_return - 2 ctrl+Return
run kp_enter - 2 KP_Enter
run kp_end_numlock_off - 5 x Home KP_End BackSpace Return
run kp_home_numlock_off - x 4 KP_Home Delete Return
run kp_left_numlock_off - 9 KP_Left 3 Return
run kp_insert_numlock_off - 7 Home KP_Insert space Return
run kp_delete_numlock_off - x 4 Home KP_Delete Return
run kp_digit_numlock_on - Num_Lock KP_2 KP_Enter Num_Lock
# Refused (a bell each) and ignored keys behind a 3.
run up - 3 Up Return
run down_pgup_pgdn - 3 Down Prior Next Return
run ctrl_home_ctrl_pgup - 3 ctrl+Home ctrl+Prior ctrl+Next Return
run shift_tab - 3 shift+Tab Return
run ctrl_2_ctrl_g_ctrl_l - 3 ctrl+2 ctrl+g ctrl+l Return
run ctrl_6 - 3 ctrl+6 Return
run ctrl_minus - 3 ctrl+minus Return
run ctrl_underscore - 3 ctrl+underscore Return
run shift_ctrl_alt_fn - 3 shift+F1 ctrl+F5 alt+F12 Return
run f1_f5_f12 - 3 F1 F5 F12 Return
run ctrl_up_ins_del - 3 ctrl+Up ctrl+Down ctrl+Insert ctrl+Delete Return
run alt_a shot 3 alt+a Return
run alt_a_meta meta 3 alt+a Return
run alt_1 - 3 alt+1 Return
run alt_1_meta meta 3 alt+1 Return
run alt_minus_equal_meta meta 3 alt+minus alt+equal Return
run alt_backspace - 3 alt+BackSpace Return
run alt_backspace_meta meta 3 alt+BackSpace Return
run alt_period_meta meta 3 alt+period Return
# Characters, Ctrl+T, Ctrl+C.
run ctrl_a shot ctrl+a ctrl+d ctrl+z 3 Return
run ctrl_t shot ctrl+t Return 3 Return
run ctrl_c shot,key 1 2 Home ctrl+c
run eight end KP_8 KP_Enter
