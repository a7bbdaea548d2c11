#!/usr/bin/env bash
# True volts from the built-in generator's tone through the calibration dialog, from the
# keyboard: settings whose MaxVoltage is three times too small, the dialog opened from the
# scope's menu, the tone's RMS typed and Return; the sampled recording then holds the true
# readout, and so it does after a restart, from the settings file the dialog wrote.
#   calibration_test.sh PROGRAM DEFAULT_INI OUTPUT_DIR
source "$(dirname "$0")/lib.sh"
program=$1 defaultIni=$2 out=$3
e2e_begin "$out"
e2e_start_x "$out"
export XDG_CONFIG_HOME="$work/config"

# The generator's sine on A is 7542 counts, 5333 counts RMS: 0.1 V RMS when 16000 counts are
# 0.3 V. With MaxVoltage=0.1 the panel reads a third of the truth: 0.030 V instead of 0.090 V,
# the mean of the rectified sine.
e2e_install "$program" "$work/app"
{ sed -e 's/^MaxVoltage=.*/MaxVoltage=0.1/' "$defaultIni"
  e2e_capture NameOfFile=readouts.csv SamplingType=CSV CaptureTime=1 TimeMeasure=s SamplingPeriod=1
} > "$work/app/Kalvinta.ini"
csv="$work/app/readouts.csv"
# record EXPECTED: a sampled recording of 1 s (R) holds channel A's readout EXPECTED.
record() {
  rm -f "$csv"
  e2e_key "$E2E_WINDOW" r
  e2e_wait_for 10 grep -q '^1;' "$csv" || e2e_fail "R did not record the readouts"
  tr -d '\r' <"$csv" | awk -F';' -v want="$1" 'NR > 1 && $2 != want { bad = 1 } END { exit bad }' ||
    { cat "$csv" >&2; e2e_fail "the readout of A is not $1"; }
}

e2e_run "$work/app"
record 0.030V

# Start, and the dialog from the scope's right-click menu: its last entry.
e2e_key "$E2E_WINDOW" space
e2e_place Oscilloscope
xdotool mousemove --window "$E2E_WINDOW" "$E2E_CX" "$E2E_CY" click 3
sleep 0.5
xdotool key Up Return
dialog=$(e2e_window Calibration) || e2e_fail "the calibration dialog did not open"
# Channel A, range 1, AC: as it opens. The value is the fourth control; a second of the tone.
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key Tab Tab Tab ctrl+a
xdotool type 0.1
sleep 1.5
e2e_shot "$out/calibration-dialog.png"
xdotool key Return
e2e_wait_for 5 grep -q '^MaxVoltage=0.3' "$work/app/Kalvinta.ini" ||
  e2e_fail "the calibration was not written to the settings file"
e2e_shot "$out/calibration-done.png"
# Stop: the recording starts the capture and its end stops it, as before.
e2e_key "$E2E_WINDOW" space
record 0.090V
e2e_escape

e2e_run "$work/app"
record 0.090V
e2e_escape
echo "PASS: calibration"
