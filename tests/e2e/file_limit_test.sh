#!/usr/bin/env bash
# The real program under a file size limit (ulimit -f) during a continual recording on the
# signal generator: the limit is no kill, the recording ends with the disk-full box, the program
# goes on, and the WAV file's header states the data the file holds.
#   file_limit_test.sh PROGRAM DEFAULT_INI OUTPUT_DIR
source "$(dirname "$0")/lib.sh"
program=$1 defaultIni=$2 out=$3
e2e_begin "$out"
e2e_start_x "$out"

e2e_install "$program" "$work"
{ cat "$defaultIni"
  e2e_capture NameOfFile=captured.wav SamplingType=WAV CaptureTime=60 TimeMeasure=s; } > "$work/Kalvinta.ini"
# 300 KiB: about 1.7 s of recording at 44100 Hz.
e2e_run "$work" ulimit -f 300

e2e_click Saving
box=$(e2e_window "Confirm") || e2e_fail "no size question for the WAV recording"
e2e_key "$box" Return

# The error box bears the program's name, as the main window does: a second window of it.
boxes() { xdotool search --onlyvisible --name "^Kalvinta and Devidozava\$" 2>/dev/null | wc -l; }
two_windows() { [ "$(boxes)" -ge 2 ]; }
e2e_wait_for 20 two_windows || e2e_fail "no error box at the file size limit"
kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "the program did not outlive the limit"
e2e_shot "$out/file-limit.png"

wav="$work/captured.wav"
size=$(stat -c %s "$wav")
[ "$size" -le $((300 * 1024)) ] || e2e_fail "the file grew beyond the limit: $size bytes"
samples=$(soxi -s "$wav")
[ $((44 + 4 * samples)) -eq "$size" ] ||
  e2e_fail "the header states $samples frames, the file holds $(((size - 44) / 4))"
[ "$samples" -gt 44100 ] || e2e_fail "only $samples frames were kept"
echo "file size limit 300 KiB: the recording ended with $samples frames, header true"

box=$(xdotool search --onlyvisible --name "^Kalvinta and Devidozava\$" | tail -n 1)
e2e_key "$box" Return
e2e_escape
