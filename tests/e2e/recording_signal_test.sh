#!/usr/bin/env bash
# The real program ended by a signal (a kill, Ctrl+C, a closed terminal) during a continual
# recording on the signal generator: it ends as by its Close button, and the WAV file's header
# states the data the file holds.
#   recording_signal_test.sh PROGRAM DEFAULT_INI OUTPUT_DIR
source "$(dirname "$0")/lib.sh"
program=$1 defaultIni=$2 out=$3
e2e_begin "$out"
e2e_start_x "$out"

for signal in TERM INT HUP; do
  e2e_install "$program" "$work/$signal"
  { cat "$defaultIni"
    e2e_capture NameOfFile=captured.wav SamplingType=WAV CaptureTime=60 TimeMeasure=s; } > "$work/$signal/Kalvinta.ini"
  e2e_run "$work/$signal"

  # Saving; the size question takes Return. The signal comes once samples follow the header.
  e2e_click Saving
  box=$(e2e_window "Confirm") || e2e_fail "no size question for the WAV recording"
  e2e_key "$box" Return
  wav="$work/$signal/captured.wav"
  recorded() { [ -f "$wav" ] && [ "$(stat -c %s "$wav")" -gt 44 ]; }
  e2e_wait_for 10 recorded || e2e_fail "SIG$signal: nothing was recorded"
  e2e_shot "$out/recording-$signal.png"

  kill -s "$signal" "$E2E_APP"
  e2e_wait_exit "$E2E_APP" 10 || e2e_fail "SIG$signal did not end the program"
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "SIG$signal: the program ended with status $E2E_STATUS"
  E2E_APP=""

  size=$(stat -c %s "$wav")
  [ "$(soxi -r "$wav")" = 44100 ] || e2e_fail "SIG$signal: the WAV is not at 44100 Hz"
  samples=$(soxi -s "$wav")
  [ $((44 + 4 * samples)) -eq "$size" ] ||
    e2e_fail "SIG$signal: the header states $samples frames, the file holds $(((size - 44) / 4))"
done
