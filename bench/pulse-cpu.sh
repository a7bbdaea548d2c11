#!/usr/bin/env bash
# The real program capturing from a private sound server's source at 44100 Hz with the display
# on, under Xvfb: its CPU time over a stretch after Start as a share of one core, and the
# server's beside it, with the server's own idle share over a stretch as long before the
# program starts as the reference. The source is the pipe source fed the meter signal in real
# time (line), or the monitor of the null sink (monitor). Prints figures; asserts nothing.
#   bench/pulse-cpu.sh BUILD_DIR [SECONDS] [line|monitor]
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/e2e/lib.sh"
source "$root/tests/e2e/pulse_server.sh"
build=${1:?usage: pulse-cpu.sh BUILD_DIR [SECONDS] [line|monitor]}
seconds=${2:-20}
source=${3:-line}
case $source in
  line) device="Kalvinta Line In" ;;
  monitor) device="Monitor of Kalvinta Output" ;;
  *) e2e_fail "the source is line or monitor, not $source" ;;
esac
signalTool=$build/tests/e2e/kalvinta-e2e-signal
[ -x "$build/Kalvinta" ] && [ -x "$signalTool" ] ||
  e2e_fail "build the targets Kalvinta and kalvinta-e2e-signal in $build first"
work=$(mktemp -d)
trap 'pulse_stop; e2e_stop; rm -rf "$work"' EXIT
e2e_start_x
pulse_start "$work/pulse"
"$signalTool" write meter $((2 * seconds + 30)) "$work/meter.raw"
"$signalTool" feed "$work/meter.raw" "$work/pulse/source.fifo" & E2E_FEEDER=$!

# ticks PID...: the CPU clock ticks (utime + stime) of each process, summed.
ticks() {
  local pid total=0
  for pid in "$@"; do
    total=$((total + $(sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }')))
  done
  echo "$total"
}
idleBefore=$(ticks "$E2E_PULSE")
idleStart=$(date +%s%N)
sleep "$seconds"
idleAfter=$(ticks "$E2E_PULSE")
idleEnd=$(date +%s%N)

e2e_install "$build/Kalvinta" "$work/app"
sed "s/^Device Name=.*/Device Name=$device/" "$root/settings/Kalvinta.default.ini" \
  > "$work/app/Kalvinta.ini"
e2e_run "$work/app"
e2e_rest
e2e_shot "$work/stopped.png"
e2e_click StartStop
e2e_rest
e2e_wait_for 10 e2e_changes "$work/stopped.png" ValueL ||
  e2e_fail "the readout did not change after Start: no buffers flow from the server"

programBefore=$(ticks "$E2E_APP") serverBefore=$(ticks "$E2E_PULSE")
start=$(date +%s%N)
sleep "$seconds"
programAfter=$(ticks "$E2E_APP") serverAfter=$(ticks "$E2E_PULSE")
end=$(date +%s%N)
awk -v program=$((programAfter - programBefore)) -v server=$((serverAfter - serverBefore)) \
    -v idle=$((idleAfter - idleBefore)) -v idleNs=$((idleEnd - idleStart)) \
    -v hz="$(getconf CLK_TCK)" -v ns=$((end - start)) -v device="$device" 'BEGIN {
  core = hz * ns / 1e9 / 100
  printf "Kalvinta capturing from \"%s\" at 44100 Hz under Xvfb, %.1f s after Start\n", device, ns / 1e9
  printf "  program CPU  %6.2f %% of one core (goal: no more than through ALSA, about 1.3 %%)\n", program / core
  printf "  server CPU   %6.2f %% of one core (goal: 0.4 %% at most on the monitor)\n", server / core
  printf "  server idle  %6.2f %% of one core over %.1f s before the program started (reference)\n", idle / (hz * idleNs / 1e9 / 100), idleNs / 1e9
}'
