#!/usr/bin/env bash
# How long the window stands still when the sound server hangs (SIGSTOP) under the real program,
# which captures from it. Each run starts a private server and the program on its source, presses
# Start and Stop, and opens the device box with the server well, for the reference; then starts
# the capture again, stops the server and at once clicks a time base (before the program has seen
# the server hang), opens the box once more, the capture stopped, 2 s later, and presses Start.
# Each figure is the time from the click to the program's next window on the screen (the list,
# or a message): while the window stands still, none can appear; a message may come later by
# itself, once what it says is known. With ALSA_DEFAULT=pulse, ALSA's default device leads to
# the server too, as on a desktop (PulseAudio's own ALSA configuration does that while it runs),
# and its listing waits on the server.
# Prints figures; asserts nothing.
#   [ALSA_DEFAULT=pulse] bench/hung-server-stall.sh BUILD_DIR [RUNS]
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/e2e/lib.sh"
source "$root/tests/e2e/pulse_server.sh"
build=${1:?usage: hung-server-stall.sh BUILD_DIR [RUNS]}
runs=${2:-5}
signalTool=$build/tests/e2e/kalvinta-e2e-signal
[ -x "$build/Kalvinta" ] && [ -x "$signalTool" ] ||
  e2e_fail "build the targets Kalvinta and kalvinta-e2e-signal in $build first"
work=$(mktemp -d)
trap 'kill -CONT "$E2E_PULSE" 2>/dev/null; pulse_stop; e2e_stop; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
e2e_start_x
"$signalTool" write meter 60 "$work/meter.raw"
e2e_install "$build/Kalvinta" "$work/app"
sed 's/^Device Name=.*/Device Name=Kalvinta Line In/' "$root/settings/Kalvinta.default.ini" \
  > "$work/app/Kalvinta.ini"

# The device box's list, a message: any window of the program's besides the main one.
other_window() {
  xdotool search --maxdepth 1 --onlyvisible --class Kalvinta 2>/dev/null | grep -vx "$window" |
    head -n 1
}
none_other() { [ -z "$(other_window)" ]; }
# ms_since NANOSECONDS: the milliseconds from then to now.
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }
# to_window SINCE: waits for another window (10 s at most) and prints the milliseconds since
# SINCE, then closes every other window with Escape.
to_window() {
  until [ -n "$(other_window)" ] || [ "$(ms_since "$1")" -gt 10000 ]; do sleep 0.005; done
  ms_since "$1"
  local other
  while other=$(other_window) && [ -n "$other" ]; do
    e2e_key "$other" Escape
    sleep 0.2
  done
}
# open_box: the box clicked; the milliseconds to its list.
open_box() {
  local clicked
  clicked=$(date +%s%N)
  e2e_click WaveInDevices
  to_window "$clicked"
}

well=() timeBase=() later=() start=()
for run in $(seq 1 "$runs"); do
  rm -rf "$work/pulse"
  pulse_start "$work/pulse"
  [ "${ALSA_DEFAULT:-}" = pulse ] && pulse_alsa_default "$work/pulse"
  "$signalTool" feed "$work/meter.raw" "$work/pulse/source.fifo" & E2E_FEEDER=$!
  e2e_run "$work/app"
  window=$E2E_WINDOW
  e2e_rest
  e2e_shot "$work/stopped.png"
  e2e_click StartStop
  e2e_rest
  e2e_wait_for 10 e2e_changes "$work/stopped.png" ValueL || echo "run $run: no readout" >&2
  e2e_click StartStop
  e2e_rest
  sleep 0.5
  well+=("$(open_box)")
  e2e_click StartStop
  e2e_rest
  sleep 1
  kill -STOP "$E2E_PULSE"
  clicked=$(date +%s%N)
  e2e_click T16k
  timeBase+=("$(to_window "$clicked")")
  sleep 2
  # The capture has stopped by now (the time base did not open the source), else this stops it.
  e2e_wait_for 10 none_other || true
  later+=("$(open_box)")
  clicked=$(date +%s%N)
  e2e_click StartStop
  start+=("$(to_window "$clicked")")
  kill -KILL "$E2E_APP" 2>/dev/null || true
  wait "$E2E_APP" 2>/dev/null || true
  E2E_APP=""
  kill -CONT "$E2E_PULSE"
  kill "$E2E_FEEDER" 2>/dev/null || true
  wait "$E2E_FEEDER" 2>/dev/null || true
  pulse_stop
done

# figures LABEL MS...: the median and the slowest.
figures() {
  local label=$1 sorted
  shift
  sorted=$(printf '%s\n' "$@" | sort -n)
  printf '  %-44s median %5d ms, slowest %5d ms\n' "$label" \
    "$(sed -n "$((($# + 1) / 2))p" <<<"$sorted")" "$(tail -n 1 <<<"$sorted")"
}
echo "The window while the sound server hangs, $runs runs, ALSA's default ${ALSA_DEFAULT:-as installed}"
echo "(from the click to the program's next window on the screen)"
figures "the box opened, server well (reference)" "${well[@]}"
figures "a time base clicked, just after SIGSTOP" "${timeBase[@]}"
figures "the box opened 2 s later, server still hung" "${later[@]}"
figures "Start pressed after that, to the message why" "${start[@]}"
