#!/usr/bin/env bash
# The response window of the real program on a private sound server, at a screen scale of 1 or
# 2: the sweep plays into the server's null sink "Kalvinta Output" and comes back through the
# capture. First a plain loopback (the sink's monitor captured): flat within 0.05 dB and 0.5°
# from 20 Hz to 20 kHz, as its exported CSV says, and kalvinta-measure --response on the saved
# recording gives the CSV's figures. Then a known filter between output and input: the monitor
# read by parec, channel B through a 1 kHz low-pass of Q 0.707 (LOWPASS_TOOL), fed to the
# server's pipe source that the program captures; the figures match the filter's closed form
# within 0.1 dB and 1° to 15 kHz, its -3 dB point within 1 %. The generator's and the response
# window's pictures are kept in OUTPUT_DIR as generator-scaleN.png and response-scaleN.png.
#   response_test.sh PROGRAM DEFAULT_INI LOWPASS_TOOL MEASURE_TOOL OUTPUT_DIR SCALE
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pulse_server.sh"
program=$1 defaultIni=$2 lowPass=$3 measure=$4 out=$5 scale=$6
pulse_required
e2e_begin "$out"
pipeline=()
trap 'kill "${pipeline[@]}" 2>/dev/null; e2e_end' EXIT
export LC_ALL=C.UTF-8 E2E_SCREEN=3600x1600 QT_SCALE_FACTOR=$scale
e2e_start_x "$out"
pulse_start "$work/pulse"

# save_as KEY TITLE FILE: the window's button of that Alt key opens its file dialog, and the
# file is saved under the typed name.
save_as() {
  rm -f "$3"
  e2e_key "$response" "alt+$1"
  local dialog
  # The key waits in the X server while the window is busy (a sweep ending, at scale 2 under the
  # sanitizers with the whole test set beside): the dialog may take longer than a click's.
  dialog=$(e2e_wait_for 30 e2e_visible "$2") || e2e_fail "no dialog \"$2\""
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool key ctrl+a
  xdotool type --delay 10 "$3"
  xdotool key Return
  e2e_wait_for 10 test -s "$3" || e2e_fail "nothing saved as $3"
}

# sweep DIR INPUT: the program in DIR capturing INPUT at 44100 Hz, the response window's sweep
# played on "Kalvinta Output" at -10 dBFS (kept as the window's choices in the settings), so
# that the filter's stop band at 12 kHz still stands well above a count, its figures exported
# as DIR/response.csv once all 31 steps are in.
sweep() {
  local dir=$1
  e2e_install "$program" "$dir"
  { sed -e 's/^Debug=0/Debug=1/' -e "s/^Device Name=.*/Device Name=$2/" "$defaultIni"
    printf '\n[Response]\nOutput=Kalvinta Output\nLevelDbfs=-10\n'; } > "$dir/Kalvinta.ini"
  e2e_run "$dir"
  e2e_click T44k1
  e2e_click StartStop
  e2e_key "$E2E_WINDOW" F10
  response=$(e2e_window "Frequency response") || e2e_fail "F10 did not open the response window"
  xdotool windowmove --sync "$E2E_WINDOW" 2600 0
  xdotool windowmove --sync "$response" 0 0
  e2e_key "$response" alt+s
  # A 31-point sweep of 0.3 s steps: 9.3 s, and the server's latency.
  sleep 10
  local tries
  for tries in 1 2 3 4 5 6; do
    save_as c "Export the response" "$dir/response.csv"
    # A line a step measured: the header and 31 once the sweep is done.
    [ "$(wc -l <"$dir/response.csv")" -eq 32 ] && return 0
    sleep 2
  done
  import -window "$response" "$out/response-failed-scale$scale.png"
  e2e_fail "the sweep did not measure its 31 steps: $(cat "$dir/response.csv")"
}

# Flat: the sink's monitor itself.
sweep "$work/loop" "Monitor of Kalvinta Output"
awk -F';' 'NR > 1 {
    rows++
    if ($2 == "" || $3 == "") { print "no gain or phase at " $1 " Hz"; bad = 1; next }
    if ($2 > 0.05 || $2 < -0.05 || $3 > 0.5 || $3 < -0.5) { print "at " $1 " Hz: " $2 " dB, " $3 " deg"; bad = 1 }
  } END { exit bad || rows != 31 }' "$work/loop/response.csv" ||
  e2e_fail "the loopback is not flat within 0.05 dB and 0.5 degrees"

# The recording, and the same figures from it offline.
save_as r "Save the sweep's recording" "$work/loop/sweep.wav"
e2e_wait_for 5 test -s "$work/loop/sweep.wav.txt" || e2e_fail "no settings beside the recording"
plan=$(grep -o -- '--response [0-9.:]*' "$work/loop/sweep.wav.txt" | cut -d' ' -f2)
[ "$plan" = 20:20000:10:0.3 ] || e2e_fail "the recording's settings name the sweep $plan"
"$measure" --response "$plan" "$work/loop/sweep.wav" > "$work/loop/tool.txt" ||
  e2e_fail "kalvinta-measure --response failed on the window's recording"
# The CSV's figures are the tool's, rounded to the CSV's decimals.
paste -d';' <(tail -n +2 "$work/loop/response.csv") <(tail -n +2 "$work/loop/tool.txt" | tr '\t' ';') |
  awk -F';' 'function off(a, b, r) { return a - b > r || b - a > r }
    { rows++
      if (off($1, $6, 0.006) || off($2, $7, 0.0006) || off($3, $8, 0.006)) { print; bad = 1 } }
    END { exit bad || rows != 31 }' ||
  e2e_fail "the tool's figures on the recording are not the window's"
e2e_key "$response" Escape
e2e_escape

# Through the low-pass: the monitor read by parec, filtered, into the pipe source.
mkfifo "$work/monitor.fifo"
"${E2E_TIED[@]}" parec -d kd_sink.monitor --raw --format=s16le --rate=44100 --channels=2 \
  --latency-msec=20 > "$work/monitor.fifo" & pipeline+=($!)
"${E2E_TIED[@]}" "$lowPass" < "$work/monitor.fifo" > "$work/pulse/source.fifo" & pipeline+=($!)
sweep "$work/filter" "Kalvinta Line In"
awk -F';' 'BEGIN {
    pi = atan2(0, -1); w0 = 2 * pi * 1000 / 44100; alpha = sin(w0) / (2 * 0.707); a0 = 1 + alpha
    b0 = (1 - cos(w0)) / 2 / a0; b1 = 2 * b0; b2 = b0; a1 = -2 * cos(w0) / a0; a2 = (1 - alpha) / a0
  }
  # H(e^jw) of the cookbook low-pass: its gain in dB and phase in degrees.
  function response(f,   w, nr, ni, dr, di) {
    w = 2 * pi * f / 44100
    nr = b0 + b1 * cos(w) + b2 * cos(2 * w); ni = -b1 * sin(w) - b2 * sin(2 * w)
    dr = 1 + a1 * cos(w) + a2 * cos(2 * w); di = -a1 * sin(w) - a2 * sin(2 * w)
    gain = 10 * log((nr * nr + ni * ni) / (dr * dr + di * di)) / log(10)
    phase = (atan2(ni, nr) - atan2(di, dr)) * 180 / pi
  }
  NR > 1 {
    rows++
    # Above 15 kHz B sinks towards a count.
    if ($1 > 15000) next
    f[rows] = $1; g[rows] = $2
    if ($2 == "" || $3 == "") { print "no gain or phase at " $1 " Hz"; bad = 1; next }
    if ($2 + 0 > top || rows == 1) top = $2
    response($1)
    if ($2 - gain > 0.1 || gain - $2 > 0.1 || $3 - phase > 1 || phase - $3 > 1) {
      printf "at %s Hz: %s dB, %s deg; the filter %.3f dB, %.2f deg\n", $1, $2, $3, gain, phase; bad = 1
    }
  }
  END {
    # Where the gain falls 3 dB below its top: on a line in dB and log f between two steps.
    for (i = 2; i <= rows; i++) {
      if ((g[i - 1] - top + 3) * (g[i] - top + 3) < 0) {
        share = (top - 3 - g[i - 1]) / (g[i] - g[i - 1]); drop = f[i - 1] * exp(share * log(f[i] / f[i - 1]))
        break
      }
    }
    # The closed form: where it falls 3 dB below its top, 0 dB at DC.
    lo = 500; hi = 2000
    for (k = 0; k < 60; k++) { mid = sqrt(lo * hi); response(mid); if (gain > -3) lo = mid; else hi = mid }
    printf "-3 dB at %.1f Hz measured, %.1f Hz of the filter\n", drop, lo
    if (!drop || drop / lo > 1.01 || lo / drop > 1.01) { print "the -3 dB point is off"; bad = 1 }
    exit bad || rows != 31
  }' "$work/filter/response.csv" || e2e_fail "the response through the filter is not the filter's"

# The pictures of the sweep through the filter, and of the generator.
import -window "$response" -depth 8 "$out/response-scale$scale.png"
e2e_key "$E2E_WINDOW" F9
generator=$(e2e_window "Signal generator") || e2e_fail "F9 did not open the generator"
xdotool windowmove --sync "$generator" 0 0
sleep 0.5
import -window "$generator" -depth 8 "$out/generator-scale$scale.png"
e2e_key "$response" Escape
e2e_escape
