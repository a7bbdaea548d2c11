#!/usr/bin/env bash
# The real program on two Wayland compositors that composite on the CPU, as a desktop does: on
# sway, which draws the title bars of the windows that ask it to, the program loads no GPU
# client buffers (no Mesa), its main window and the analyser get sway's title bars, sway's close
# request ends it, and the help page's browser gets the environment the program got; a
# user's choice of client buffers is kept. On weston, which draws none, Qt draws its own, and
# their minimise and close buttons work when clicked.
#   wayland_title_bars_test.sh PROGRAM DEFAULT_INI OUTPUT_DIR
source "$(dirname "$0")/lib.sh"
program=$1 defaultIni=$2 out=$3
for tool in sway swaymsg wtype grim weston jq; do
  command -v "$tool" >/dev/null || e2e_fail "no $tool: scripts/install-deps --test installs it"
done
work=$(mktemp -d)
compositor=""
trap '[ -n "$compositor" ] && kill "$compositor" 2>/dev/null; e2e_stop; rm -rf "$work"' EXIT
mkdir -p "$out"
e2e_install "$program" "$work/app"
cp "$defaultIni" "$work/app/Kalvinta.ini"
cp "$(dirname "$program")/Kalvinta.html" "$work/app/"  # the help page, found beside the program
export XDG_RUNTIME_DIR=$work/runtime XDG_STATE_HOME=$work/state
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The help page's browser: a stand-in that keeps the environment it was started with.
mkdir "$work/bin"
printf '#!/bin/sh\nenv >"%s/browser-env"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH=$work/bin:$PATH
title='Kalvinta and Devidozava'

# start_program [VARIABLE=VALUE...]: the program on the compositor of WAYLAND_DISPLAY, its pid
# in E2E_APP.
start_program() {
  (cd "$work/app" && exec env -u DISPLAY QT_QPA_PLATFORM=wayland "$@" ./Kalvinta) \
    >"$work/app.log" 2>&1 &
  E2E_APP=$!
}
gpu_loaded() { grep -qE 'libEGL_mesa|libLLVM' "/proc/$E2E_APP/maps"; }
ended_well() {
  e2e_wait_for 10 e2e_ended "$E2E_APP" || return 1
  wait "$E2E_APP"
}

# --- sway: the compositor draws the title bars. It refuses to run as root: then as nobody.
as_user=()
if [ "$(id -u)" = 0 ]; then
  chmod 711 "$work"
  chown nobody "$XDG_RUNTIME_DIR"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
printf 'output HEADLESS-1 resolution 1024x768\ndefault_border normal\n' >"$work/sway.config"
chmod 644 "$work/sway.config"
HOME=$work WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  "${as_user[@]}" sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
compositor=$!
sway_ready() { compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" >/dev/null; }
e2e_wait_for 10 sway_ready || e2e_fail "sway did not start: $(tail -n 3 "$work/sway.log")"
SWAYSOCK=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock")
WAYLAND_DISPLAY=$(basename "$(compgen -G "$XDG_RUNTIME_DIR/wayland-*[0-9]")")
export SWAYSOCK WAYLAND_DISPLAY
# windows NAME: the program's windows of that title as sway sees them, one JSON a line.
windows() {
  swaymsg -t get_tree -r | jq -c --arg name "$1" --argjson pid "$E2E_APP" \
    '.. | objects | select(.pid? == $pid and .name? == $name) | {border, rect}'
}
shown() { [ -n "$(windows "$1")" ]; }
# press KEY: a key pressed on a keyboard that lives long enough for the focused window to take
# it up (Qt binds a keyboard when the seat gets one, after wtype has made it).
press() { wtype -s 500 -k "$1" -s 300; }

start_program
e2e_wait_for 20 shown "$title" || e2e_fail "no main window on sway: $(cat "$work/app.log")"
press F2
e2e_wait_for 10 shown Analyser || e2e_fail "F2 opened no analyser on sway"
for name in "$title" Analyser; do
  windows "$name" | grep -q '"border":"normal"' ||
    e2e_fail "sway draws no title bar for $name: $(windows "$name")"
done
! gpu_loaded || e2e_fail "the program loaded Mesa on a compositor that draws the title bars"
! grep -q 'client buffer' "$work/app.log" || e2e_fail "Qt complained: $(cat "$work/app.log")"
grim "$out/sway.png"
swaymsg "[title=\"^$title\$\"] focus" >/dev/null
press F1
browser_started() { [ -f "$work/browser-env" ]; }
e2e_wait_for 10 browser_started || e2e_fail "F1 started no browser"
! grep -q QT_WAYLAND_CLIENT_BUFFER_INTEGRATION "$work/browser-env" ||
  e2e_fail "the browser got the program's choice of Qt's client buffers"
swaymsg "[title=\"^$title\$\"] kill" >/dev/null
ended_well || e2e_fail "the program did not end well on sway's close request"

# The user's choice stands.
start_program QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=wayland-egl
e2e_wait_for 20 shown "$title" || e2e_fail "no main window with wayland-egl asked for"
gpu_loaded || e2e_fail "the user's wayland-egl was not loaded"
kill "$E2E_APP"
wait "$E2E_APP" 2>/dev/null || true
kill "$compositor"
wait "$compositor" 2>/dev/null || true
compositor=""

# --- weston, shown in a window of a private X server: its seat is the X server's pointer.
e2e_start_x "$out"
weston --backend=x11-backend.so --use-pixman --socket=kalvinta --width=1024 --height=768 \
  --idle-time=0 >"$work/weston.log" 2>&1 &
compositor=$!
weston_ready() { [ -S "$XDG_RUNTIME_DIR/kalvinta" ]; }
e2e_wait_for 10 weston_ready || e2e_fail "weston did not start: $(tail -n 3 "$work/weston.log")"
export WAYLAND_DISPLAY=kalvinta
# weston places a window where it likes: the window's corner is found from the scope's (4
# pixels in), whose teal reaches lowest and furthest left on the screen, 512 pixels high, and
# Qt's buttons from the corner: on the title bar 16 pixels above the window, 15 (close) and 61
# (minimise) from its right edge.
find_window() {
  e2e_shot "$work/weston.png"
  local box left top width height
  box=$(convert "$work/weston.png" -fill black +opaque '#008080' -trim \
    -format '%X %Y %w %h' info: 2>/dev/null)
  read -r left top width height <<<"${box//+/}"
  [ -n "$height" ] && [ "$height" -ge 512 ] || return 1
  buttonRow=$((top + height - 512 - 4 - 16))
  rightEdge=$((left - 4 + 744))
}
window_gone() { ! find_window; }
# click_at X Y: weston misses the pointer's first move in its window, and takes the others as
# they come: a move to the corner first, and the click once weston has the last.
click_at() {
  xdotool mousemove 0 0
  sleep 0.3
  xdotool mousemove "$1" "$2"
  sleep 0.5
  xdotool click 1
}

start_program
e2e_wait_for 20 find_window || e2e_fail "no main window on weston: $(cat "$work/app.log")"
cp "$work/weston.png" "$out/weston.png"
click_at $((rightEdge - 61)) "$buttonRow"
e2e_wait_for 10 window_gone || e2e_fail "the minimise button left the window on the screen"
cp "$work/weston.png" "$out/weston-minimised.png"
kill "$E2E_APP"
wait "$E2E_APP" 2>/dev/null || true

start_program
e2e_wait_for 20 find_window || e2e_fail "no main window on weston the second time"
click_at $((rightEdge - 15)) "$buttonRow"
ended_well || e2e_fail "the close button did not end the program well on weston"
