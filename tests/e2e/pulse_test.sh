#!/usr/bin/env bash
# The real program on a sound server, as a new user would meet it: it starts on the generator
# with the shipped settings, the user picks the server's source in the device box, and the
# readouts of the tone fed to that source appear, with no settings edited. When it ends, the
# source has its volume and mute back. The readouts are compared with those of the same tone
# through an ALSA test device, which the program is known to measure right.
#   pulse_test.sh PROGRAM DEFAULT_INI SIGNAL_TOOL OUTPUT_DIR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pulse_server.sh"
program=$1 defaultIni=$2 signalTool=$3 out=$4
command -v pulseaudio >/dev/null || { echo "SKIP: pulseaudio is not installed"; exit 77; }
work=$(mktemp -d)
trap 'pulse_stop; e2e_stop; rm -rf "$work"' EXIT
mkdir -p "$out"
export LC_ALL=C.UTF-8

# The meter signal, whose every buffer holds whole periods: the readouts do not depend on where
# a buffer starts.
"$signalTool" write meter 60 "$work/meter.raw"
e2e_start_x

# The reference: the same signal through the ALSA test device.
e2e_test_pcm "$signalTool" "$work/meter.raw" "$work"
e2e_install "$program" "$work/alsa"
e2e_feed_settings "$defaultIni" "$work/alsa/Kalvinta.ini"
e2e_run "$work/alsa"
window=$E2E_WINDOW
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
e2e_click_panel "$window" 6 416 75 26  # StartStop
sleep 2
e2e_shot "$out/pulse-reference.png"
e2e_escape "$window"
kill "$E2E_FEEDER" 2>/dev/null || true
wait "$E2E_FEEDER" 2>/dev/null || true
E2E_FEEDER=""
unset ALSA_CONFIG_PATH

pulse_start "$work/pulse"
pactl set-source-volume kd_source 19661
pactl set-source-mute kd_source 1
"$signalTool" feed "$work/meter.raw" "$work/pulse/source.fifo" & E2E_FEEDER=$!

e2e_install "$program" "$work/app"
cp "$defaultIni" "$work/app/Kalvinta.ini"
e2e_run "$work/app"
window=$E2E_WINDOW
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
e2e_shot "$out/pulse-generator.png"

# The device box: its arrow opens the list, whose first entry is the server's first source.
e2e_click_panel "$window" $((6 + 155 - 20)) 200 20 21
sleep 1
e2e_shot "$out/pulse-device-list.png"
xdotool key Home Return
sleep 1
e2e_shot "$out/pulse-chosen.png"
kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "the program ended on the device change"
[ "$(pulse_source Mute)" = no ] || e2e_fail "the source is still muted after the change"
pulse_source Volume | grep -q '65536 / 100%.*65536 / 100%' ||
  e2e_fail "the source is not at full volume: $(pulse_source Volume)"

e2e_click_panel "$window" 6 416 75 26  # StartStop
sleep 2
e2e_shot "$out/pulse-running.png"
e2e_same_readout_a "$out/pulse-generator.png" "$out/pulse-running.png" &&
  e2e_fail "the readout did not change from the generator's"
e2e_same_readout_a "$out/pulse-reference.png" "$out/pulse-running.png" ||
  e2e_fail "the readout is not the fed tone's"

e2e_escape "$window"
pulse_source Volume | grep -q '19661 /  30%.*19661 /  30%' ||
  e2e_fail "the source's volume was not given back: $(pulse_source Volume)"
[ "$(pulse_source Mute)" = yes ] || e2e_fail "the source's mute was not given back"
