#!/usr/bin/env bash
# The sound server killed under the real program while it captures, again and again: each run
# starts a private server and the program on its source, presses Start, kills the server, answers
# the message and presses Escape. Prints how many runs showed the message and ended the program,
# how long the message took after the kill (the server's death noticed and said), and how long
# the end took after Escape. Prints figures; asserts nothing.
#   bench/pulse-kill.sh BUILD_DIR [RUNS]
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/e2e/lib.sh"
source "$root/tests/e2e/pulse_server.sh"
build=${1:?usage: pulse-kill.sh BUILD_DIR [RUNS]}
runs=${2:-20}
signalTool=$build/tests/e2e/kalvinta-e2e-signal
[ -x "$build/Kalvinta" ] && [ -x "$signalTool" ] ||
  e2e_fail "build the targets Kalvinta and kalvinta-e2e-signal in $build first"
work=$(mktemp -d)
trap 'pulse_stop; e2e_stop; rm -rf "$work"' EXIT
e2e_start_x
"$signalTool" write meter 30 "$work/meter.raw"
e2e_install "$build/Kalvinta" "$work/app"
sed 's/^Device Name=.*/Device Name=Kalvinta Line In/' "$root/settings/Kalvinta.default.ini" \
  > "$work/app/Kalvinta.ini"

ended=0 shown=0 slowest=0 noticed=()

# ms_since NANOSECONDS: the milliseconds from then to now.
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }
for run in $(seq 1 "$runs"); do
  rm -rf "$work/pulse"
  pulse_start "$work/pulse"
  "$signalTool" feed "$work/meter.raw" "$work/pulse/source.fifo" & E2E_FEEDER=$!
  e2e_run "$work/app"
  window=$E2E_WINDOW
  e2e_rest
  e2e_shot "$work/stopped.png"
  e2e_click StartStop
  e2e_rest
  e2e_wait_for 10 e2e_changes "$work/stopped.png" ValueL || echo "run $run: no readout" >&2
  # The message has the program's title, as the main window has.
  message() {
    xdotool search --maxdepth 1 --onlyvisible --name '^Kalvinta and Devidozava$' | grep -vx "$window" | head -n 1
  }
  killed=$(date +%s%N)
  kill -KILL "$E2E_PULSE"
  until [ -n "$(message)" ] || [ "$(ms_since "$killed")" -gt 5000 ]; do sleep 0.02; done
  [ -n "$(message)" ] && noticed+=("$(ms_since "$killed")")
  wait "$E2E_PULSE" 2>/dev/null || true
  E2E_PULSE=""
  kill "$E2E_FEEDER" 2>/dev/null || true
  wait "$E2E_FEEDER" 2>/dev/null || true
  if e2e_wait_for 5 message >/dev/null; then
    shown=$((shown + 1))
    e2e_key "$(message)" Return
    no_message() { [ -z "$(message)" ]; }
    e2e_wait_for 5 no_message || echo "run $run: the message stayed" >&2
  fi
  start=$(date +%s%N)
  e2e_key "$window" Escape
  if e2e_wait_exit "$E2E_APP" 10; then
    ended=$((ended + 1))
    ms=$((($(date +%s%N) - start) / 1000000))
    [ "$ms" -gt "$slowest" ] && slowest=$ms
  else
    echo "run $run: the program did not end within 10 s of Escape" >&2
    kill -KILL "$E2E_APP" 2>/dev/null || true
  fi
  E2E_APP=""
done
echo "The sound server killed while Kalvinta captures from it, $runs runs"
printf '  message shown                %d of %d runs\n' "$shown" "$runs"
if [ "${#noticed[@]}" -gt 0 ]; then
  sorted=$(printf '%s\n' "${noticed[@]}" | sort -n)
  printf '  message after the kill       median %d ms, slowest %d ms (goal: within 1 s)\n' \
    "$(sed -n "$(((${#noticed[@]} + 1) / 2))p" <<<"$sorted")" "$(tail -n 1 <<<"$sorted")"
fi
printf '  program ended after Escape   %d of %d runs\n' "$ended" "$runs"
printf '  slowest end after Escape     %d ms (goal: 0.5 s at most)\n' "$slowest"
