#!/usr/bin/env bash
# The scope of the real program on an ALSA test device, as a user would see it: the time base
# changed while capturing and the trigger on the rising edge of a sine, on the screen exactly as
# kalvinta-measure draws the recorded buffers offline; the picture saved through the file
# dialog under a typed name.
#   scope_test.sh PROGRAM DEFAULT_INI SIGNAL_TOOL MEASURE_TOOL OUTPUT_DIR
source "$(dirname "$0")/lib.sh"
program=$1 defaultIni=$2 signalTool=$3 measureTool=$4 out=$5
e2e_begin "$out"
export LC_ALL=C.UTF-8

# The scope signal repeats every 441 frames, 160 frames once converted to 16000 Hz, so every
# buffer triggered on A's sine shows the same picture, whatever frame it starts at.
"$signalTool" write scope 60 "$work/scope.raw"
e2e_test_pcm "$signalTool" "$work/scope.raw" "$work"
e2e_start_x "$out"
e2e_install "$program" "$work/app"
e2e_feed_settings "$defaultIni" "$work/app/Kalvinta.ini" NameOfFile=scope.wav SamplingType=WAV \
  CaptureTime=2 TimeMeasure=s
e2e_run "$work/app"
e2e_shot "$work/stopped.png"
lamp_lit() {
  e2e_shot "$work/now.png"
  [ "$(e2e_pixel "$work/now.png" Synchronized)" = "255,255,0" ]
}

e2e_click StartStop
e2e_wait_for 10 e2e_changes "$work/stopped.png" ValueL || e2e_fail "no readout after Start"
cp "$E2E_TMP/now.png" "$out/scope-1ms.png"
e2e_click T16k  # 3 ms per division
e2e_click TriggerEnable  # on channel A
e2e_rest
e2e_wait_for 10 lamp_lit || e2e_fail "the trigger lamp did not light at 3 ms/div"
# The first buffers after the change of time base, their rate converter's start among them,
# show pictures of their own; every later one shows the same. Settled, then, is a scope that
# looks the same in two screenshots more than a buffer apart (4096 frames at 16000 Hz: 0.26 s).
settled() {
  mv "$out/scope-3ms-triggered.png" "$work/earlier.png"
  sleep 0.3
  e2e_shot "$out/scope-3ms-triggered.png"
  e2e_same "$work/earlier.png" "$out/scope-3ms-triggered.png" Oscilloscope
}
e2e_shot "$out/scope-3ms-triggered.png"
e2e_wait_for 10 settled || e2e_fail "the triggered picture does not settle at 3 ms/div"

# The export: a click on the scope opens the file dialog; the typed name ends in ".bmp".
mkdir "$work/export"
picture="$work/export/scope-picture.bmp"
e2e_click Oscilloscope
dialog=$(e2e_window "Save As") || e2e_fail "no file dialog after a click on the scope"
e2e_shot "$out/scope-export-dialog.png"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key ctrl+a
xdotool type --delay 20 "$picture"
xdotool key Return
e2e_wait_for 10 test -s "$picture" || {
  e2e_shot "$out/scope-export-failed.png"
  e2e_fail "the picture was not saved under the typed name"
}
cp "$picture" "$out/scope-exported.bmp"
# ImageMagick names an uncompressed Windows bitmap after the version of its header.
format=$(identify -format '%m %w %h' "$picture")
[[ "$format" =~ ^BMP[23]?\ 512\ 512$ ]] ||
  e2e_fail "the saved picture is $format, not a 512 x 512 BMP"

# Recorded buffers for the offline picture; a continual recording holds the time base still.
# The screenshot is taken once a buffer is recorded: what the scope shows is then a recorded
# one. The recording has ended when the Saving button looks again as before the click, with
# the header stating the data written.
e2e_rest
e2e_wait_for 10 e2e_settled "$work/idle.png" Saving ||
  e2e_fail "the Saving button does not settle with the pointer away"
e2e_click Saving
box=$(e2e_window "Confirm") || e2e_fail "no size question for the WAV recording"
e2e_key "$box" Return
e2e_rest
wav="$work/app/scope.wav"
recording() { [ -f "$wav" ] && [ "$(stat -c %s "$wav")" -gt 44 ]; }
e2e_wait_for 10 recording || e2e_fail "the continual recording did not start"
e2e_shot "$out/scope-3ms-recording.png"
wav_ended() {
  e2e_looks_as "$work/idle.png" Saving &&
    [ "$(od -An -tu4 -j 40 -N4 "$wav" | tr -d ' ')" = $(($(stat -c %s "$wav") - 44)) ]
}
e2e_wait_for 20 wav_ended || e2e_fail "the continual recording did not end"
e2e_escape

[ "$(soxi -r "$wav")" = 16000 ] || e2e_fail "the recording is not at 16000 Hz"
"$measureTool" --ini "$work/app/Kalvinta.ini" --trigger a --picture 1 "$out/scope-offline.png" \
  "$wav" > "$work/measured.txt" || e2e_fail "kalvinta-measure could not draw the recording"
awk -F '\t' 'NR > 1 { buffers++; if ($3 != 1) untriggered++ }
  END { exit !(buffers >= 2 && untriggered == 0) }' "$work/measured.txt" || {
  cat "$work/measured.txt" >&2
  e2e_fail "the recorded buffers are not all triggered"
}

# The trace of A starts at the frame after the rising crossing of the start-up level: the slider
# at 0.9 of its travel, 1600 counts, 16 pixels above the centre line at 80 pixels for 8000
# counts. The sine rises by about 630 counts a frame there, so the first frame shown, the one
# after the crossing, lies 22 to 29 pixels above the centre, and the trace climbs from there.
lowest_yellow() {
  convert "$out/scope-offline.png" -crop "1x512+$1+0" +repage txt:- |
    awk -F '[,:]' '/#FFFF00/ { print $2 }' | sort -n | tail -n 1
}
start=$(lowest_yellow 0) later=$(lowest_yellow 8)
[ "${start:-0}" -ge $((256 - 30)) ] && [ "$start" -le $((256 - 21)) ] &&
  [ "${later:-512}" -lt "$start" ] ||
  e2e_fail "the trace of A does not start on the rising edge at the trigger level"

# The scope picture of both screenshots and the saved picture: pixel for pixel the offline one.
for shot in scope-3ms-triggered scope-3ms-recording; do
  convert "$out/$shot.png" -crop "$(e2e_rect Oscilloscope)" +repage "$work/$shot.png"
done
for seen in "$work/scope-3ms-triggered.png" "$work/scope-3ms-recording.png" "$picture"; do
  cmp -s <(convert "$seen" rgb:-) <(convert "$out/scope-offline.png" rgb:-) || {
    differing=$(compare -metric AE "$seen" "$out/scope-offline.png" null: 2>&1 || true)
    e2e_fail "$(basename "$seen"): $differing pixels differ from the offline picture"
  }
done
