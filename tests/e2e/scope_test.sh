#!/usr/bin/env bash
# The scope of the real program on an ALSA test device, as a user would see it: the time base
# changed while capturing and the trigger on the rising edge of a sine, on the screen exactly as
# kalvinta-measure draws the recorded buffers offline; the picture saved through the file
# dialog under a typed name.
#   scope_test.sh PROGRAM DEFAULT_INI SIGNAL_TOOL MEASURE_TOOL OUTPUT_DIR
source "$(dirname "$0")/lib.sh"
program=$1 defaultIni=$2 signalTool=$3 measureTool=$4 out=$5
work=$(mktemp -d)
trap 'e2e_stop; rm -rf "$work"' EXIT
mkdir -p "$out"
export LC_ALL=C.UTF-8

# The scope signal repeats every 441 frames, 160 frames once converted to 16000 Hz, so every
# buffer triggered on A's sine shows the same picture, whatever frame it starts at.
"$signalTool" write scope 60 "$work/scope.raw"
e2e_test_pcm "$signalTool" "$work/scope.raw" "$work"
e2e_start_x
e2e_install "$program" "$work/app"
e2e_feed_settings "$defaultIni" "$work/app/Kalvinta.ini" NameOfFile=scope.wav SamplingType=WAV \
  CaptureTime=2 TimeMeasure=s
e2e_run "$work/app"
window=$E2E_WINDOW
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
lamp_lit() {
  e2e_shot "$work/now.png"
  [ "$(e2e_pixel "$work/now.png" $((X + 574 + 72 + 12)) $((Y + 4 + 260 + 12)))" = "255,255,0" ]
}

e2e_click_panel "$window" 6 416 75 26  # StartStop
sleep 1
e2e_shot "$out/scope-1ms.png"
e2e_click_panel "$window" $((8 + 43)) $((294 + 17)) 33 24  # T16k, 3 ms per division
e2e_click_panel "$window" 8 228 153 26  # TriggerEnable, on channel A
e2e_rest "$window"
e2e_poll 10 lamp_lit || e2e_fail "the trigger lamp did not light at 3 ms/div"
# The first buffers after the change of time base are past, their rate converter's start among
# them.
sleep 1.5
e2e_shot "$out/scope-3ms-triggered.png"

# The export: a click on the scope opens the file dialog; the typed name ends in ".bmp".
mkdir "$work/export"
picture="$work/export/scope-picture.bmp"
xdotool mousemove --window "$window" $((4 + 256)) $((4 + 256)) click 1
dialog=$(e2e_window "Save As") || e2e_fail "no file dialog after a click on the scope"
sleep 0.5
e2e_shot "$out/scope-export-dialog.png"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key ctrl+a
xdotool type --delay 20 "$picture"
xdotool key Return
e2e_poll 10 test -s "$picture" || {
  e2e_shot "$out/scope-export-failed.png"
  e2e_fail "the picture was not saved under the typed name"
}
cp "$picture" "$out/scope-exported.bmp"
# ImageMagick names an uncompressed Windows bitmap after the version of its header.
format=$(identify -format '%m %w %h' "$picture")
[[ "$format" =~ ^BMP[23]?\ 512\ 512$ ]] ||
  e2e_fail "the saved picture is $format, not a 512 x 512 BMP"
e2e_rest "$window"

# Recorded buffers for the offline picture; a continual recording holds the time base still.
e2e_click_panel "$window" 6 448 155 26  # Saving
box=$(e2e_window "Confirm") || e2e_fail "no size question for the WAV recording"
e2e_key "$box" Return
e2e_rest "$window"
sleep 1
e2e_shot "$out/scope-3ms-recording.png"
wav="$work/app/scope.wav"
wav_ended() {
  [ -f "$wav" ] &&
    [ "$(od -An -tu4 -j 40 -N4 "$wav" | tr -d ' ')" = $(($(stat -c %s "$wav") - 44)) ]
}
e2e_poll 20 wav_ended || e2e_fail "the continual recording did not end"
e2e_escape "$window"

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
  convert "$out/$shot.png" -crop "512x512+$((X + 4))+$((Y + 4))" +repage "$work/$shot.png"
done
for seen in "$work/scope-3ms-triggered.png" "$work/scope-3ms-recording.png" "$picture"; do
  cmp -s <(convert "$seen" rgb:-) <(convert "$out/scope-offline.png" rgb:-) || {
    differing=$(compare -metric AE "$seen" "$out/scope-offline.png" null: 2>&1 || true)
    e2e_fail "$(basename "$seen"): $differing pixels differ from the offline picture"
  }
done
