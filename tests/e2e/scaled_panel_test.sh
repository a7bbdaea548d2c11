#!/usr/bin/env bash
# The real program on a screen scaled by 1.25, as on a laptop set to 120 dpi: the controls are
# clicked where they are drawn at that scale, and they answer as at 1: Start makes the readouts
# flow, the trigger lights its lamp, a time base button changes the scope, Escape ends.
#   scaled_panel_test.sh PROGRAM DEFAULT_INI OUTPUT_DIR
source "$(dirname "$0")/lib.sh"
program=$1 defaultIni=$2 out=$3
e2e_begin "$out"
e2e_start_x "$out"
export QT_SCALE_FACTOR=1.25

e2e_install "$program" "$work/app"
cp "$defaultIni" "$work/app/Kalvinta.ini"
e2e_run "$work/app"
read -r width height < <(xdotool getwindowgeometry "$E2E_WINDOW" |
  awk '/Geometry/ {split($2, s, "x"); print s[1], s[2]}')
[ "$width" = 930 ] && [ "$height" = 686 ] ||
  e2e_fail "the window is ${width}x${height}, not 744x549 at 1.25"
e2e_shot "$out/scaled-stopped.png"

e2e_click StartStop
e2e_wait_for 10 e2e_changes "$out/scaled-stopped.png" ValueL ||
  e2e_fail "the readout of channel A did not change after Start"

e2e_click TriggerEnable
lamp_lit() {
  e2e_shot "$out/scaled-triggered.png"
  [ "$(e2e_pixel "$out/scaled-triggered.png" Synchronized)" = "255,255,0" ]
}
e2e_wait_for 10 lamp_lit || e2e_fail "the trigger lamp did not light"

# 10 ms per division.
e2e_click T6k
e2e_wait_for 10 e2e_changes "$out/scaled-triggered.png" Oscilloscope ||
  e2e_fail "the scope did not change with the time base"
e2e_escape
