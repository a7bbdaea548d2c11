#!/usr/bin/env bash
# The sound server comes and goes under the real program, as it does on a desktop (an update, a
# restart of the user's sound service). First a server that hangs (SIGSTOP) during a capture:
# within 2 s the status line says that no samples come and the readouts blank, the device box
# still opens its list and its listing gives up by itself, and Escape still ends the program at
# once, although the line it set waits to be given back. Then a server
# killed during a capture: the program says so and stays; once the server is back, a time-base
# change finds the source again by its name, Start measures again, and picking the source in the
# device box opens it. ROUNDS rounds of that (3 unless given; bench/pulse-restart.sh runs 10),
# the fed signal changing each round so that a readout shows a capture of the new server. Last,
# Escape with the device list open closes the list, not the program.
#   pulse_restart_test.sh PROGRAM DEFAULT_INI SIGNAL_TOOL OUTPUT_DIR [ROUNDS]
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pulse_server.sh"
program=$1 defaultIni=$2 signalTool=$3 out=$4 rounds=${5:-3}
pulse_required
e2e_begin "$out"
trap 'kill -CONT "$E2E_PULSE" 2>/dev/null; e2e_end' EXIT
export LC_ALL=C.UTF-8

# A minute each: every feed starts from the beginning, and lasts a round or two.
"$signalTool" write meter 60 "$work/meter.raw"
"$signalTool" write scope 60 "$work/scope.raw"
e2e_start_x "$out"

# feed SIGNAL: the server's pipe source fed that signal, in real time, from now on.
feed() {
  if [ -n "${E2E_FEEDER:-}" ]; then
    kill "$E2E_FEEDER" 2>/dev/null || true
    wait "$E2E_FEEDER" 2>/dev/null || true
  fi
  "${E2E_TIED[@]}" "$signalTool" feed "$work/$1.raw" "$work/pulse/source.fifo" & E2E_FEEDER=$!
}
# ms_since NANOSECONDS: the milliseconds from then to now.
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }
# The program's boxes have its title, as the main window has.
other_window() {
  xdotool search --maxdepth 1 --onlyvisible --name '^Kalvinta and Devidozava$' 2>/dev/null | grep -vx "$window"
}
no_other_window() { ! other_window >/dev/null; }
# The device box's list, or any other window of the program's besides the main one.
list_open() {
  xdotool search --maxdepth 1 --onlyvisible --class Kalvinta 2>/dev/null | grep -vqx "$window"
}
list_closed() { ! list_open; }
alive() { kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "the program ended: $1"; }

pulse_start "$work/pulse"
feed meter
e2e_install "$program" "$work/app"
sed -e 's/^Debug=0/Debug=1/' -e 's/^Device Name=.*/Device Name=Kalvinta Line In/' "$defaultIni" \
  > "$work/app/Kalvinta.ini"
# start_and_measure: the program started on the server's source, capturing, its readout shown.
start_and_measure() {
  e2e_run "$work/app"
  window=$E2E_WINDOW
  e2e_rest
  e2e_shot "$work/stopped.png"
  e2e_click StartStop
  e2e_rest
  e2e_wait_for 10 e2e_changes "$work/stopped.png" ValueL || e2e_fail "no readout from the server"
  sleep 1.5
}

# A server that hangs, with the line the program set at its start to be given back at the end:
start_and_measure
# said within 2 s; the device box still opens; Escape ends the program all the same, at once.
e2e_shot "$work/live.png"
# The debug log has the moment the program says it (a screenshot takes too long to time it by).
silences() { grep -c $'^No samples from the input\r$' "$work/app/log.txt" || true; }
before=$(silences)
silent() { [ "$(silences)" -gt "$before" ]; }
stopped=$(date +%s%N)
kill -STOP "$E2E_PULSE"
until silent || [ "$(ms_since "$stopped")" -gt 2000 ]; do sleep 0.02; done
said=$(ms_since "$stopped")
silent || e2e_fail "no word of the hung server after $said ms"
echo "the hung server said after $said ms"
e2e_wait_for 10 e2e_changes "$work/live.png" StatusBar1 ||
  e2e_fail "the status line does not say that no samples come"
e2e_shot "$out/pulse-restart-hung.png"
e2e_changes "$work/live.png" ValueL || e2e_fail "the readout stays as if live while the server hangs"
# Stopped, the device box opens its list with the inputs known, while the listing waits for the
# server on threads of its own; the listing gives up by itself and says why the input in use is
# not listed (in the debug log, and in the status line), the list still open.
e2e_click StartStop
e2e_rest
e2e_click WaveInDevices
e2e_wait_for 10 list_open || e2e_fail "the device box did not open its list while the server hangs"
unanswered() { grep -q 'is not listed: The sound server does not answer' "$work/app/log.txt"; }
e2e_wait_for 10 unanswered || e2e_fail "the listing does not say that the server does not answer"
list_open || e2e_fail "the list closed when the listing answered"
xdotool key Escape
e2e_wait_for 10 list_closed || e2e_fail "Escape did not close the device list"
escaped=$(date +%s%N)
e2e_key "$window" Escape
until e2e_ended "$E2E_APP" || [ "$(ms_since "$escaped")" -gt 5000 ]; do sleep 0.01; done
ended=$(ms_since "$escaped")
e2e_ended "$E2E_APP" || e2e_fail "Escape did not end the program while the server hangs"
wait "$E2E_APP" || e2e_fail "the program ended with status $?"
E2E_APP=""
echo "Escape ended the program after $ended ms while the server hangs"
[ "$ended" -le 1000 ] || e2e_fail "Escape took $ended ms while the server hangs"
kill -CONT "$E2E_PULSE"
# Then the server comes and goes.
start_and_measure
signal=meter
for round in $(seq 1 "$rounds"); do
  e2e_wait_for 10 e2e_settled "$work/measured.png" ValueL || e2e_fail "round $round: no steady readout"
  kill -KILL "$E2E_PULSE"
  wait "$E2E_PULSE" 2>/dev/null || true
  E2E_PULSE=""
  e2e_wait_for 10 other_window >/dev/null || e2e_fail "round $round: no message when the server died"
  [ "$round" -eq 1 ] && e2e_shot "$out/pulse-restart-killed.png"
  e2e_key "$(other_window | head -n 1)" Return
  e2e_wait_for 10 no_other_window || e2e_fail "round $round: the message did not go with Return"
  alive "round $round, after the server died"

  pulse_start "$work/pulse"
  if [ "$signal" = meter ]; then signal=scope; else signal=meter; fi
  feed "$signal"
  # The time base reopens the source of the server that is back, found by its name: no box.
  e2e_click T16k
  e2e_rest
  sleep 1
  no_other_window || { e2e_shot "$out/failed.png"; e2e_fail "round $round: a box on the time-base change"; }
  e2e_click T44k1
  e2e_rest
  sleep 0.5
  no_other_window || e2e_fail "round $round: a box on the second time-base change"
  e2e_click StartStop
  e2e_rest
  e2e_wait_for 10 e2e_changes "$work/measured.png" ValueL ||
    e2e_fail "round $round: Start does not measure the new server's signal"
  # Picked again in the box (listed anew as it opens), the source stays the one in use.
  e2e_click StartStop
  e2e_rest
  e2e_click WaveInDevices
  e2e_wait_for 10 list_open || e2e_fail "round $round: the device box did not open its list"
  [ "$round" -eq 1 ] && e2e_shot "$out/pulse-restart-list.png"
  xdotool key Home Return
  e2e_wait_for 10 no_other_window || e2e_fail "round $round: the list or a box stayed open"
  alive "round $round, after the source was picked"
  e2e_shot "$work/picked.png"
  e2e_click StartStop
  e2e_rest
  # Samples flow: after more than a second, the status line says nothing of their absence.
  sleep 1.5
  e2e_looks_as "$work/picked.png" StatusBar1 ||
    { e2e_shot "$out/failed.png"; e2e_fail "round $round: no samples after the source was picked"; }
  echo "round $round: the program stayed up and measures again"
done
[ "$rounds" -eq 0 ] || grep -q $'^The input device stopped working: Connection terminated\r$' \
  "$work/app/log.txt" || e2e_fail "the debug log lacks the server's reason"

# Escape with the device list open closes the list, not the program. (The box takes a choice
# while capture is stopped.)
e2e_click StartStop
e2e_rest
e2e_click WaveInDevices
e2e_wait_for 10 list_open || e2e_fail "the device box did not open its list"
xdotool mousemove 0 0
xdotool key Escape
e2e_wait_for 10 list_closed || e2e_fail "Escape did not close the device list"
sleep 0.5
alive "Escape closed the device list"
e2e_escape

