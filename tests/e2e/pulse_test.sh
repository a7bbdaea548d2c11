#!/usr/bin/env bash
# The real program on a sound server, as a new user would meet it: it starts on the generator
# with the shipped settings, the user picks the server's source in the device box, and the
# readouts of the tone fed to that source appear, with no settings edited. When it ends, the
# source has its volume and mute back. The readouts are compared with those of the same tone
# through an ALSA test device, which the program is known to measure right. Then a server that
# dies during a WAV recording: the message, a true WAV file of what was recorded, and a program
# that still ends.
#   pulse_test.sh PROGRAM DEFAULT_INI SIGNAL_TOOL OUTPUT_DIR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pulse_server.sh"
program=$1 defaultIni=$2 signalTool=$3 out=$4
pulse_required
e2e_begin "$out"
export LC_ALL=C.UTF-8

# The meter signal, whose every buffer holds whole periods: the readouts do not depend on where
# a buffer starts.
"$signalTool" write meter 60 "$work/meter.raw"
e2e_start_x "$out"

# The reference: the same signal through the ALSA test device.
e2e_test_pcm "$signalTool" "$work/meter.raw" "$work"
e2e_install "$program" "$work/alsa"
e2e_feed_settings "$defaultIni" "$work/alsa/Kalvinta.ini"
e2e_run "$work/alsa"
e2e_rest
e2e_shot "$work/alsa-stopped.png"
e2e_click StartStop
e2e_wait_for 10 e2e_changes "$work/alsa-stopped.png" ValueL ||
  e2e_fail "no readout from the ALSA reference"
# Every buffer of the signal holds whole periods: the first readout is the one to compare with.
e2e_shot "$out/pulse-reference.png"
e2e_escape
kill "$E2E_FEEDER" 2>/dev/null || true
wait "$E2E_FEEDER" 2>/dev/null || true
E2E_FEEDER=""
unset ALSA_CONFIG_PATH

pulse_start "$work/pulse"
pactl set-source-volume kd_source 19661
pactl set-source-mute kd_source 1
"${E2E_TIED[@]}" "$signalTool" feed "$work/meter.raw" "$work/pulse/source.fifo" & E2E_FEEDER=$!

e2e_install "$program" "$work/app"
cp "$defaultIni" "$work/app/Kalvinta.ini"
e2e_run "$work/app"
window=$E2E_WINDOW
e2e_rest
e2e_shot "$out/pulse-generator.png"

# The device box opens its list, whose first entry is the server's first source.
e2e_click WaveInDevices
list_open() { xdotool search --maxdepth 1 --onlyvisible --class Kalvinta 2>/dev/null | grep -vqx "$window"; }
e2e_wait_for 10 list_open || e2e_fail "the device box did not open its list"
e2e_shot "$out/pulse-device-list.png"
xdotool key Home Return
# The change ends with the line set to full volume, which unmutes the source.
source_chosen() { [ "$(pulse_source Mute)" = no ]; }
e2e_wait_for 10 source_chosen || e2e_fail "the device change did not open the source"
e2e_shot "$out/pulse-chosen.png"
kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "the program ended on the device change"
[ "$(pulse_source Mute)" = no ] || e2e_fail "the source is still muted after the change"
pulse_source Volume | grep -q '65536 / 100%.*65536 / 100%' ||
  e2e_fail "the source is not at full volume: $(pulse_source Volume)"

e2e_rest
e2e_click StartStop
e2e_rest
e2e_wait_for 10 e2e_looks_as "$out/pulse-reference.png" ValueL ||
  e2e_fail "the readout is not the fed tone's"
e2e_shot "$out/pulse-running.png"
e2e_same "$out/pulse-generator.png" "$out/pulse-running.png" ValueL &&
  e2e_fail "the readout did not change from the generator's"

# 30 ms per division: 2000 Hz, which the program converts from the source's 44100 Hz.
e2e_click T2k
e2e_rest
trace_a() { e2e_shot "$out/pulse-30ms.png"; e2e_colours "$out/pulse-30ms.png" ScopeTraces | grep -q '^#FFFF00$'; }
e2e_wait_for 15 trace_a || e2e_fail "no trace of channel A at 30 ms/div"
kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "the program ended at the 30 ms time base"

e2e_escape
pulse_source Volume | grep -q '19661 /  30%.*19661 /  30%' ||
  e2e_fail "the source's volume was not given back: $(pulse_source Volume)"
[ "$(pulse_source Mute)" = yes ] || e2e_fail "the source's mute was not given back"

# A WAV recording of 30 s from the server's source, and the server killed 2 s into it.
e2e_install "$program" "$work/wav"
{ sed -e 's/^Debug=0/Debug=1/' -e 's/^Device Name=.*/Device Name=Kalvinta Line In/' "$defaultIni"
  e2e_capture NameOfFile=captured.wav SamplingType=WAV CaptureTime=30 TimeMeasure=s
} > "$work/wav/Kalvinta.ini"
e2e_run "$work/wav"
window=$E2E_WINDOW
e2e_click Saving
box=$(e2e_window "Confirm") || e2e_fail "no size question for the WAV recording"
e2e_key "$box" Return
wav="$work/wav/captured.wav"
two_seconds_recorded() { [ "$(stat -c %s "$wav" 2>/dev/null || echo 0)" -ge $((44 + 176400)) ]; }
e2e_wait_for 20 two_seconds_recorded || e2e_fail "the WAV recording did not get 2 s of samples"
kill -KILL "$E2E_PULSE"
wait "$E2E_PULSE" 2>/dev/null || true
E2E_PULSE=""
# The error box has the program's title, as the main window has.
other_window() {
  xdotool search --maxdepth 1 --onlyvisible --name '^Kalvinta and Devidozava$' 2>/dev/null | grep -vx "$window"
}
e2e_wait_for 10 other_window >/dev/null || e2e_fail "no message after the server died"
e2e_shot "$out/pulse-server-killed.png"
grep -q $'^The input device stopped working: Connection terminated\r$' "$work/wav/log.txt" ||
  e2e_fail "the debug log lacks the server's reason"
e2e_key "$(other_window | head -n 1)" Return
box_gone() { ! other_window >/dev/null; }
e2e_wait_for 10 box_gone || e2e_fail "the message did not go with Return"
e2e_escape

header_field() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
size=$(stat -c %s "$wav")
data=$((size - 44))
[ "$(header_field "$wav" 4)" -eq $((size - 8)) ] && [ "$(header_field "$wav" 40)" -eq "$data" ] ||
  e2e_fail "the header's sizes are not those of the file's $size bytes"
[ "$(soxi -r "$wav")" = 44100 ] && [ $((4 * $(soxi -s "$wav"))) -eq "$data" ] ||
  e2e_fail "soxi does not find PCM at 44100 Hz of the file's length"
[ "$data" -ge 176400 ] || e2e_fail "the WAV holds only $data bytes of 2 s of recording"
offset=$("$signalTool" locate "$wav" 44 "$work/meter.raw") ||
  e2e_fail "the WAV's first frames are not the fed signal's"
# The buffer being filled when the server died is recorded whole, its unfilled tail silent.
cmp -s -n $((data - 16384)) -i "44:$offset" "$wav" "$work/meter.raw" ||
  e2e_fail "the WAV's data differ from the fed samples from byte $offset on"
