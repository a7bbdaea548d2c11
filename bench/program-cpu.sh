#!/usr/bin/env bash
# The real program capturing from its signal generator at 44100 Hz with the display on, under
# Xvfb: its CPU time over a stretch after Start as a share of one core (the time on a processor
# that the scheduler keeps for each thread), its main thread's time per buffer, the X server's
# share over the same stretch, and the program's peak resident memory (VmHWM); with --analyser,
# the analyser window open beside the panel (F2) all the while. Prints figures; asserts nothing.
#   bench/program-cpu.sh BUILD_DIR [SECONDS] [--analyser]
# With KALVINTA_PERF=FILE the stretch is also recorded by perf into FILE, for
# `perf report -i FILE --no-children --sort sym` (the figures then include perf's own cost).
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/e2e/lib.sh"
source "$root/bench/cpu.sh"
build=${1:?usage: program-cpu.sh BUILD_DIR [SECONDS]}
seconds=${2:-20}
analyser=${3:-}
[ -x "$build/Kalvinta" ] || e2e_fail "no $build/Kalvinta: build the target Kalvinta first"
work=$(mktemp -d)
trap 'e2e_stop; rm -rf "$work"' EXIT
e2e_start_x

e2e_install "$build/Kalvinta" "$work/app"
cp "$root/settings/Kalvinta.default.ini" "$work/app/Kalvinta.ini"
e2e_run "$work/app"
e2e_shot "$work/stopped.png"
e2e_click StartStop
e2e_wait_for 10 e2e_changes "$work/stopped.png" ValueL ||
  e2e_fail "the readout did not change after Start: no buffers flow"
what="the analyser closed" goal="0.7"
if [ "$analyser" = --analyser ]; then
  e2e_key "$E2E_WINDOW" F2
  e2e_window Analyser >/dev/null || e2e_fail "F2 did not open the analyser"
  what="the analyser open" goal="3"
fi

# The whole program, and its main thread alone (the window and every buffer pass): the rest
# is the capture thread of the generator and Qt's helpers.
main=/proc/$E2E_APP/task/$E2E_APP/schedstat
processBefore=$(bench_on_cpu $(bench_tasks "$E2E_APP")) mainBefore=$(bench_on_cpu "$main")
serverBefore=$(bench_on_cpu $(bench_tasks "$E2E_XVFB"))
start=$(date +%s%N)
if [ -n "${KALVINTA_PERF:-}" ]; then
  perf record -q -e cpu-clock -g -o "$KALVINTA_PERF" -p "$E2E_APP" -- sleep "$seconds"
else
  sleep "$seconds"
fi
processAfter=$(bench_on_cpu $(bench_tasks "$E2E_APP")) mainAfter=$(bench_on_cpu "$main")
serverAfter=$(bench_on_cpu $(bench_tasks "$E2E_XVFB"))
end=$(date +%s%N)
peak=$(bench_peak_kb "$E2E_APP")
# The display path: how the program's windows reach the X server.
path="Xvfb with MIT-SHM"
[ -n "${QT_XCB_NO_MITSHM:-}" ] && path="Xvfb without MIT-SHM (QT_XCB_NO_MITSHM)"
[ -n "${QT_SCALE_FACTOR:-}" ] && path="$path at screen scale $QT_SCALE_FACTOR"
awk -v process=$((processAfter - processBefore)) -v main=$((mainAfter - mainBefore)) \
    -v server=$((serverAfter - serverBefore)) -v ns=$((end - start)) -v peak="$peak" \
    -v what="$what" -v goal="$goal" -v path="$path" 'BEGIN {
  buffers = ns / 1e9 * 44100 / 4096
  printf "Kalvinta on the signal generator at 44100 Hz on %s, %.1f s after Start, %s\n",
         path, ns / 1e9, what
  printf "  CPU time     %6.2f %% of one core (goal: at most %s %%)\n", 100 * process / ns, goal
  printf "    of which   %6.2f %% in the main thread, %.3f ms a buffer (goal: at most 0.3 ms)\n",
         100 * main / ns, main / 1e6 / buffers
  printf "  X server     %6.2f %% of one core over the same time\n", 100 * server / ns
  printf "  peak RSS     %6.1f MB (VmHWM %d kB; goal: at most 60 MB)\n", peak / 1000, peak
}'
