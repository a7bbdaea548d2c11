#!/usr/bin/env bash
# The front panel on a Wayland compositor, its scope and readouts on surfaces of their own, looks
# exactly as Qt paints it: the same steady signal read on a headless weston (compositing with
# pixman) and on an X server without shared memory, where Qt paints everything, the whole window
# compared pixel for pixel. At a scale of 1 only: Qt sizes the readouts' seven-segment face
# otherwise on X11 with QT_SCALE_FACTOR=2 than on a compositor of scale 2 (the surfaces' picture at
# scale 2 is held by the test on weston of tests/gui/screen).
#   panel_wayland_test.sh PROGRAM DEFAULT_INI SIGNAL_TOOL PLUGIN_DIR OUTPUT_DIR
source "$(dirname "$0")/lib.sh"
program=$1 defaultIni=$2 signalTool=$3 plugins=$4 out=$5
command -v weston >/dev/null || { echo "no weston: apt-get install weston"; exit 77; }
work=$(mktemp -d)
weston=""
trap '[ -n "$weston" ] && kill "$weston" 2>/dev/null; e2e_stop; rm -rf "$work"' EXIT
mkdir -p "$out"
export LC_ALL=C.UTF-8
"$signalTool" write meter 60 "$work/meter.raw"
# The window's client area.
width=744 height=549
# The Start button, which has the focus on X11 (a pointer's click) and not on weston (pressed from
# inside), is left out, with its focus frame.
e2e_place StartStop
unfocused="rectangle $((E2E_LEFT - 2)),$((E2E_TOP - 2)) $((E2E_LEFT + E2E_WIDTH + 1)),$((E2E_TOP + E2E_HEIGHT + 1))"

# anchored SHOT: the window's client area of a screenshot, as raw RGB in $SHOT.rgb, found by the
# scope's top left (4 pixels into the window each way): the first pixel of its teal in the first
# row with hundreds of them (the window's icon in the title bar is teal too).
anchored() {
  local at x y
  # (convert is cut short once the row is found.)
  at=$({ convert "$1" txt:- || true; } | awk -F'[,:]' '
    $2 != row { if (count >= 300) { print first "," row; exit } row = $2; count = 0 }
    /#008080/ { if (count++ == 0) first = $1 }')
  [ -n "$at" ] || e2e_fail "no scope in $1"
  x=${at%,*} y=${at#*,}
  convert "$1" -crop "${width}x${height}+$((x - 4))+$((y - 4))" +repage \
    -fill black -draw "$unfocused" "$1.crop.png"
  convert "$1.crop.png" rgb:"$1.rgb"
}

# The window painted by Qt alone, on an X server without MIT-SHM.
mkdir -p "$work/x11"
e2e_test_pcm "$signalTool" "$work/meter.raw" "$work/x11"
E2E_XVFB_ARGS="-extension MIT-SHM" e2e_start_x "$out"
e2e_install "$program" "$work/x11/app"
e2e_feed_settings "$defaultIni" "$work/x11/app/Kalvinta.ini"
e2e_run "$work/x11/app"
e2e_click StartStop
e2e_rest
e2e_wait_for 20 e2e_settled "$out/x11.png" Panel1 ||
  e2e_fail "the panel does not hold still on a steady signal on X11"
e2e_wait_for 20 e2e_settled "$out/x11.png" ScrollBox1 ||
  e2e_fail "the scope does not hold still on a steady signal on X11"
anchored "$out/x11.png"
e2e_escape
e2e_stop
E2E_APP="" E2E_FEEDER="" E2E_XVFB=""

# The same on weston, the program's Start pressed from inside it by the benchmarks' plugin.
mkdir -p "$work/wayland" "$work/runtime" "$work/shots"
chmod 700 "$work/runtime"
printf '[shell]\nstartup-animation=none\nanimation=none\nclose-animation=none\n%s\n%s\n' \
  "focus-animation=none" "panel-position=none" > "$work/weston.ini"
XDG_RUNTIME_DIR=$work/runtime "${E2E_TIED[@]}" weston --backend=headless-backend.so --use-pixman --debug \
  --socket=e2e --width=1024 --height=768 --idle-time=0 \
  --config="$work/weston.ini" >"$out/weston.log" 2>&1 &
weston=$!
socket_ready() { [ -S "$work/runtime/e2e" ]; }
e2e_wait_for 10 socket_ready || e2e_fail "weston did not start: $(tail -n 3 "$out/weston.log")"
e2e_test_pcm "$signalTool" "$work/meter.raw" "$work/wayland"
e2e_install "$program" "$work/wayland/app"
e2e_feed_settings "$defaultIni" "$work/wayland/app/Kalvinta.ini"
(cd "$work/wayland/app" && exec env -u DISPLAY -u QT_SCALE_FACTOR QT_QPA_PLATFORM=wayland \
  XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=e2e QT_PLUGIN_PATH="$plugins" \
  QT_QPA_GENERIC_PLUGINS="kalvintabench:panel:$work/started" "${E2E_TIED[@]}" ./Kalvinta) \
  >"$out/wayland.log" 2>&1 &
E2E_APP=$!
started() { [ -f "$work/started" ]; }
e2e_wait_for 20 started || e2e_fail "the program did not start on weston: $(cat "$out/wayland.log")"
# wayland_settled: a screenshot in $out/wayland.png whose window looks as in the one before.
wayland_settled() {
  rm -f "$work/shots"/*.png
  (cd "$work/shots" && XDG_RUNTIME_DIR=$work/runtime WAYLAND_DISPLAY=e2e weston-screenshooter) ||
    return 1
  [ -f "$out/wayland.png.rgb" ] && mv "$out/wayland.png.rgb" "$work/before.rgb"
  mv "$work/shots"/*.png "$out/wayland.png"
  anchored "$out/wayland.png"
  [ -f "$work/before.rgb" ] && cmp -s "$work/before.rgb" "$out/wayland.png.rgb"
}
e2e_wait_for 30 wayland_settled || e2e_fail "the window does not hold still on weston"
grep -q "painted through Qt" "$work/wayland/app/log.txt" &&
  e2e_fail "the program painted through Qt on weston: $(grep 'painted through Qt' "$work/wayland/app/log.txt")"
kill "$E2E_APP"
wait "$E2E_APP" 2>/dev/null || true
E2E_APP=""

cmp -s "$out/x11.png.rgb" "$out/wayland.png.rgb" || {
  differing=$(compare -metric AE "$out/x11.png.crop.png" "$out/wayland.png.crop.png" \
    null: 2>&1 || true)
  e2e_fail "the window on weston differs from Qt's painting ($differing pixels)"
}
echo "the window on weston looks as Qt paints it"
