#!/usr/bin/env bash
# The real program capturing from a private sound server's source at 44100 Hz with the display
# on, under Xvfb: its CPU time over a stretch after Start as a share of one core, and the
# server's beside it. The source is fed the meter signal in real time. Prints figures; asserts
# nothing.
#   bench/pulse-cpu.sh BUILD_DIR [SECONDS]
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/e2e/lib.sh"
source "$root/tests/e2e/pulse_server.sh"
build=${1:?usage: pulse-cpu.sh BUILD_DIR [SECONDS]}
seconds=${2:-20}
signalTool=$build/tests/e2e/kalvinta-e2e-signal
[ -x "$build/Kalvinta" ] && [ -x "$signalTool" ] ||
  e2e_fail "build the targets Kalvinta and kalvinta-e2e-signal in $build first"
work=$(mktemp -d)
trap 'pulse_stop; e2e_stop; rm -rf "$work"' EXIT
e2e_start_x
pulse_start "$work/pulse"
"$signalTool" write meter $((seconds + 30)) "$work/meter.raw"
"$signalTool" feed "$work/meter.raw" "$work/pulse/source.fifo" & E2E_FEEDER=$!

e2e_install "$build/Kalvinta" "$work/app"
sed 's/^Device Name=.*/Device Name=Kalvinta Line In/' "$root/settings/Kalvinta.default.ini" \
  > "$work/app/Kalvinta.ini"
e2e_run "$work/app"
e2e_rest
e2e_shot "$work/stopped.png"
e2e_click StartStop
e2e_rest
e2e_wait_for 10 e2e_changes "$work/stopped.png" ValueL ||
  e2e_fail "the readout did not change after Start: no buffers flow from the server"

# ticks PID...: the CPU clock ticks (utime + stime) of each process, summed.
ticks() {
  local pid total=0
  for pid in "$@"; do
    total=$((total + $(sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }')))
  done
  echo "$total"
}
programBefore=$(ticks "$E2E_APP") serverBefore=$(ticks "$E2E_PULSE")
start=$(date +%s%N)
sleep "$seconds"
programAfter=$(ticks "$E2E_APP") serverAfter=$(ticks "$E2E_PULSE")
end=$(date +%s%N)
awk -v program=$((programAfter - programBefore)) -v server=$((serverAfter - serverBefore)) \
    -v hz="$(getconf CLK_TCK)" -v ns=$((end - start)) 'BEGIN {
  core = hz * ns / 1e9 / 100
  printf "Kalvinta capturing from a sound-server source at 44100 Hz under Xvfb, %.1f s after Start\n", ns / 1e9
  printf "  program CPU  %6.2f %% of one core (goal: no more than through ALSA, about 1.3 %%)\n", program / core
  printf "  server CPU   %6.2f %% of one core\n", server / core
}'
