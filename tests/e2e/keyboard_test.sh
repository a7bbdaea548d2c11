#!/usr/bin/env bash
# The real program from the keyboard alone, on the signal generator: Start, Hold, a range and a
# time base, a recording, Stop and Close, without a mouse click; with XPlook=1, whose client area
# stays that of the layout.
#   keyboard_test.sh PROGRAM DEFAULT_INI OUTPUT_DIR
source "$(dirname "$0")/lib.sh"
program=$1 defaultIni=$2 out=$3
e2e_begin "$out"
e2e_start_x "$out"
export XDG_CONFIG_HOME="$work/config"

e2e_install "$program" "$work/app"
{ sed -e 's/^XPlook=0/XPlook=1/' "$defaultIni"
  e2e_capture NameOfFile=readouts.csv SamplingType=CSV CaptureTime=1 TimeMeasure=s SamplingPeriod=1
} > "$work/app/Kalvinta.ini"
e2e_run "$work/app"
read -r width height < <(xdotool getwindowgeometry "$E2E_WINDOW" |
  awk '/Geometry/ {split($2, s, "x"); print s[1], s[2]}')
[ "$width" = 744 ] && [ "$height" = 549 ] ||
  e2e_fail "with XPlook=1 the client area is ${width}x${height}, not 744x549"
# The pointer away from every control, where it stays; the window has the keyboard, and Start/Stop
# the focus.
e2e_rest
xdotool windowfocus --sync "$E2E_WINDOW"
e2e_wait_for 10 e2e_settled "$out/keyboard-start.png" Panel1 || e2e_fail "the panel did not settle"
start="$out/keyboard-start.png"

# Space: Start, the key of the button that has the focus when the panel opens.
e2e_key "$E2E_WINDOW" space
e2e_wait_for 10 e2e_changes "$start" ValueL || e2e_fail "Space did not start the capture"
e2e_wait_for 10 e2e_changes "$start" StartStop || e2e_fail "Start/Stop does not show Stop"

# H: Hold; the picture stands while the readouts go on.
e2e_key "$E2E_WINDOW" h
e2e_wait_for 10 e2e_changes "$start" Hold || e2e_fail "H did not press Hold"
e2e_shot "$E2E_TMP/held.png"
sleep 0.5
e2e_looks_as "$E2E_TMP/held.png" ScopeTraces || e2e_fail "the picture moved under Hold"
e2e_key "$E2E_WINDOW" h
e2e_wait_for 10 e2e_looks_as "$start" Hold || e2e_fail "H did not release Hold"

# F6: range 2 of channel A, ten times the volts of range 1 in the shipped settings; 2: 3 ms per
# division.
e2e_key "$E2E_WINDOW" F6
e2e_wait_for 10 e2e_changes "$start" L3 || e2e_fail "F6 did not press range 2 of channel A"
e2e_looks_as "$start" L03 && e2e_fail "range 1 of channel A stayed down"
e2e_key "$E2E_WINDOW" 2
e2e_wait_for 10 e2e_changes "$start" T16k || e2e_fail "2 did not press the 3 ms time base"
e2e_shot "$out/keyboard-running.png"

# R: a sampled recording of 1 s, which ends by itself with the readouts of range 2; its end
# stops the capture that ran before it.
e2e_key "$E2E_WINDOW" r
csv="$work/app/readouts.csv"
e2e_wait_for 10 grep -q '^1;' "$csv" || e2e_fail "R did not record the readouts"
tr -d '\r' <"$csv" | awk -F';' 'NR == 2 && $2 + 0 > 0.1 { ok = 1 } END { exit !ok }' ||
  { cat "$csv" >&2; e2e_fail "the recording does not hold range 2's readout"; }
e2e_wait_for 10 e2e_looks_as "$start" StartStop || e2e_fail "the recording's end did not stop"

# Tab moves the focus on from Start/Stop, and Space then presses Hold beside it; Shift+Tab back,
# Space starts the capture and Space again stops it.
e2e_key "$E2E_WINDOW" Tab
e2e_key "$E2E_WINDOW" space
e2e_wait_for 10 e2e_changes "$start" Hold || e2e_fail "Tab and Space did not press Hold"
e2e_key "$E2E_WINDOW" h
e2e_key "$E2E_WINDOW" shift+Tab
e2e_key "$E2E_WINDOW" space
e2e_wait_for 10 e2e_changes "$start" StartStop || e2e_fail "Space did not start the capture again"
e2e_key "$E2E_WINDOW" space
e2e_wait_for 10 e2e_looks_as "$start" StartStop || e2e_fail "Space did not stop the capture"
e2e_shot "$E2E_TMP/stopped.png"
sleep 0.5
e2e_looks_as "$E2E_TMP/stopped.png" ValueL || e2e_fail "the readouts go on after Stop"

# I opens the device list; Escape closes it and leaves the program running; Escape again ends it.
e2e_key "$E2E_WINDOW" i
sleep 0.5
e2e_shot "$out/keyboard-device-list.png"
e2e_key "$E2E_WINDOW" Escape
sleep 0.5
kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "Escape in the open device list ended the program"
e2e_visible "Kalvinta and Devidozava" "$E2E_APP" >/dev/null ||
  e2e_fail "Escape in the open device list closed the window"
e2e_escape
echo "PASS: keyboard"
