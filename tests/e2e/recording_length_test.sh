#!/usr/bin/env bash
# Recordings from a sound server, whose sources deliver in bursts, as a user makes them: a 10 s
# WAV holds its 441000 frames from the server's pipe source and from its sine source, ending by
# itself once it has them. A second recording to the same name asks first, and the default
# answer keeps the take. A FIFO as the file is refused with a message, and the program goes on.
#   recording_length_test.sh PROGRAM DEFAULT_INI SIGNAL_TOOL OUTPUT_DIR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pulse_server.sh"
program=$1 defaultIni=$2 signalTool=$3 out=$4
pulse_required
e2e_begin "$out"
export LC_ALL=C.UTF-8

"$signalTool" write meter 60 "$work/meter.raw"
pulse_start "$work/pulse"
"${E2E_TIED[@]}" "$signalTool" feed "$work/meter.raw" "$work/pulse/source.fifo" & E2E_FEEDER=$!
sources=("Kalvinta Line In")
if pactl load-module module-sine-source source_name=kd_sine rate=44100 frequency=440 \
    "source_properties=\"device.description='Kalvinta Sine'\"" >/dev/null 2>&1; then
  sources+=("Kalvinta Sine")
else
  echo "NOTE: this sound server has no sine source; the pipe source alone is recorded"
fi
e2e_start_x "$out"

# setup DIR DEVICE FILE: the program in DIR on that source, for a 10 s WAV recording to FILE.
setup() {
  e2e_install "$program" "$1"
  { sed -e 's/^Debug=0/Debug=1/' -e "s/^Device Name=.*/Device Name=$2/" "$defaultIni"
    e2e_capture "NameOfFile=$3" SamplingType=WAV CaptureTime=10 TimeMeasure=s
  } > "$1/Kalvinta.ini"
}

# A box of the program's, its title the program's own, beside the main window.
other_window() {
  xdotool search --onlyvisible --name '^Kalvinta and Devidozava$' 2>/dev/null |
    grep -vx "$E2E_WINDOW"
}
box_gone() { ! other_window >/dev/null; }

for source in "${sources[@]}"; do
  name=${source// /-}
  setup "$work/$name" "$source" take.wav
  e2e_run "$work/$name"
  e2e_click_saving
  box=$(e2e_window "Confirm") || e2e_fail "$source: no size question for the WAV recording"
  e2e_key "$box" Return
  e2e_await_recording "$name" 30
  e2e_escape
  frames=$(soxi -s "$work/$name/take.wav")
  [ "$frames" -eq 441000 ] || e2e_fail "$source: the 10 s recording holds $frames frames"
  echo "$source: 441000 frames"
done

# The same name again: one question, whose default answer keeps the take; no size question.
dir="$work/${sources[0]// /-}"
cp "$dir/take.wav" "$work/first-take.wav"
e2e_run "$dir"
e2e_click Saving
e2e_wait_for 10 other_window >/dev/null || e2e_fail "no question before the take is replaced"
e2e_shot "$out/recording-replace-question.png"
e2e_key "$(other_window | head -n 1)" Return
e2e_wait_for 10 box_gone || e2e_fail "the question did not go with Return"
e2e_visible Confirm >/dev/null && e2e_fail "the size was asked after the take was kept"
cmp -s "$dir/take.wav" "$work/first-take.wav" || e2e_fail "the first take was replaced"
e2e_escape

# A FIFO as the file: the message names it, and the program stays responsive.
setup "$work/fifo" "${sources[0]}" fifo.wav
mkfifo "$work/fifo/fifo.wav"
e2e_run "$work/fifo"
e2e_click Saving
e2e_wait_for 10 other_window >/dev/null || e2e_fail "no message for a FIFO as the file"
e2e_shot "$out/recording-fifo-refused.png"
e2e_key "$(other_window | head -n 1)" Return
e2e_wait_for 10 box_gone || e2e_fail "the message did not go with Return"
[ -p "$work/fifo/fifo.wav" ] || e2e_fail "the FIFO was not left as it was"
e2e_escape
