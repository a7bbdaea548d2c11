#!/usr/bin/env bash
# The real program on its signal generator at 44100 Hz, on each of the four ways its picture
# reaches a screen, measured in turns in the same minutes: X11 with MIT-SHM (Xvfb), X11 without
# it (QT_XCB_NO_MITSHM), Wayland (weston's headless backend compositing on the CPU with pixman,
# as a desktop does; its default renderer reads every byte of every buffer and is no measure),
# and a screen scale of 2 (QT_SCALE_FACTOR=2, X11 with MIT-SHM on a screen of 2400x1600). For
# each: the program's CPU and the display server's (Xvfb or weston) as shares of one core over
# a stretch after Start, their medians over the rounds, and the program's peak resident memory,
# with the goals as ratios to the X11 path with MIT-SHM. With --analyser, the analyser window is
# open all the while. Prints figures; asserts nothing.
#   bench/display-paths.sh BUILD_DIR [SECONDS] [ROUNDS] [--analyser]
# Needs Xvfb and weston (apt-get install xvfb weston); BUILD_DIR a build of the targets Kalvinta
# and kalvinta_bench_starter, which presses Start inside the program on any display.
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/e2e/lib.sh"
source "$root/bench/cpu.sh"
build=${1:?usage: display-paths.sh BUILD_DIR [SECONDS] [ROUNDS] [--analyser]}
seconds=${2:-20}
rounds=${3:-3}
what=panel
[ "${4:-}" = --analyser ] && what=analyser
[ -x "$build/Kalvinta" ] && [ -f "$build/bench/plugins/generic/libkalvinta_bench_starter.so" ] ||
  e2e_fail "build the targets Kalvinta and kalvinta_bench_starter in $build first"
plugins=$(cd "$build/bench/plugins" && pwd)
command -v weston >/dev/null || e2e_fail "no weston: apt-get install weston"
work=$(mktemp -d)
weston=""
# weston first: e2e_stop waits for every child.
trap '[ -n "$weston" ] && kill "$weston" 2>/dev/null; e2e_stop; rm -rf "$work"' EXIT
e2e_install "$build/Kalvinta" "$work/app"
cp "$root/settings/Kalvinta.default.ini" "$work/app/Kalvinta.ini"
paths=(x11-shm x11-noshm wayland scale2)

# start_weston: a headless weston compositing with pixman, its pid in $weston, and the
# environment of a Wayland client in $display.
start_weston() {
  local runtime=$work/runtime
  rm -rf "$runtime"
  mkdir -m 700 "$runtime"
  XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman --socket=bench \
    --width=1024 --height=768 --idle-time=0 >"$work/weston.log" 2>&1 &
  weston=$!
  socket_ready() { [ -S "$runtime/bench" ]; }
  e2e_wait_for 10 socket_ready || e2e_fail "weston did not start: $(tail -n 3 "$work/weston.log")"
  display=(QT_QPA_PLATFORM=wayland XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=bench)
}

# measure PATH: starts its display server and the program, presses Start, and adds a line to
# $work/figures: the path, the program's and the server's CPU in nanoseconds over the stretch,
# its length and the peak RSS in kB.
measure() {
  local server display=()
  case $1 in
    x11-shm | x11-noshm | scale2)
      E2E_SCREEN=1024x768
      [ "$1" = scale2 ] && E2E_SCREEN=2400x1600
      e2e_start_x >/dev/null
      server=$E2E_XVFB
      display=(QT_QPA_PLATFORM=xcb DISPLAY="$DISPLAY")
      [ "$1" = x11-noshm ] && display+=(QT_XCB_NO_MITSHM=1)
      [ "$1" = scale2 ] && display+=(QT_SCALE_FACTOR=2)
      ;;
    wayland)
      start_weston >/dev/null
      server=$weston
      ;;
  esac
  rm -f "$work/started"
  (cd "$work/app" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_SCALE_FACTOR "${display[@]}" \
    QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS="kalvintabench:$what:$work/started" \
    ./Kalvinta) >"$work/app.log" 2>&1 &
  E2E_APP=$!
  started() { [ -f "$work/started" ]; }
  e2e_wait_for 20 started || e2e_fail "$1: the program did not start: $(cat "$work/app.log")"
  sleep 2  # the first buffers and the windows' first pictures are not the steady state
  local programBefore serverBefore start programAfter serverAfter end peak
  programBefore=$(bench_on_cpu $(bench_tasks "$E2E_APP"))
  serverBefore=$(bench_on_cpu $(bench_tasks "$server"))
  start=$(date +%s%N)
  sleep "$seconds"
  programAfter=$(bench_on_cpu $(bench_tasks "$E2E_APP"))
  serverAfter=$(bench_on_cpu $(bench_tasks "$server"))
  end=$(date +%s%N)
  peak=$(bench_peak_kb "$E2E_APP")
  echo "$1 $((programAfter - programBefore)) $((serverAfter - serverBefore)) $((end - start))" \
       "$peak" >>"$work/figures"
  kill "$E2E_APP"
  wait "$E2E_APP" 2>/dev/null || true
  E2E_APP=""
  if [ -n "$weston" ]; then
    kill "$weston"
    wait "$weston" 2>/dev/null || true
    weston=""
  fi
  e2e_stop
  E2E_XVFB=""
}

for ((round = 1; round <= rounds; ++round)); do
  for path in "${paths[@]}"; do
    measure "$path"
  done
done

awk -v seconds="$seconds" -v rounds="$rounds" -v what="$what" '
  function median(list, n,   sorted, i, j, t) {
    for (i = 1; i <= n; ++i) sorted[i] = list[i]
    for (i = 2; i <= n; ++i)
      for (j = i; j > 1 && sorted[j - 1] > sorted[j]; --j) {
        t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
      }
    return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
  }
  {
    n = ++count[$1]
    program[$1, n] = 100 * $2 / $4
    server[$1, n] = 100 * $3 / $4
    both[$1, n] = 100 * ($2 + $3) / $4
    if ($5 > peak[$1]) peak[$1] = $5
  }
  END {
    split("x11-shm x11-noshm wayland scale2", order, " ")
    name["x11-shm"] = "X11 with MIT-SHM"
    name["x11-noshm"] = "X11 without MIT-SHM"
    name["wayland"] = "Wayland, weston pixman"
    name["scale2"] = "screen scale 2"
    for (k = 1; k <= 4; ++k) {
      p = order[k]
      for (i = 1; i <= count[p]; ++i) {
        a[i] = program[p, i]; b[i] = server[p, i]; c[i] = both[p, i]
      }
      mp[p] = median(a, count[p]); ms[p] = median(b, count[p]); mb[p] = median(c, count[p])
    }
    printf "Kalvinta on the signal generator at 44100 Hz, %s, %d s after Start, " \
           "medians of %d rounds taken in turns\n",
           what == "analyser" ? "the analyser open" : "the analyser closed", seconds, rounds
    printf "  %-24s %8s %8s %8s %9s %9s %8s\n", "display path", "program", "server", "both",
           "both/ref", "prog/ref", "peak RSS"
    for (k = 1; k <= 4; ++k) {
      p = order[k]
      printf "  %-24s %7.2f%% %7.2f%% %7.2f%% %8.2fx %8.2fx %5.1f MB\n", name[p], mp[p], ms[p],
             mb[p], mb[p] / mb["x11-shm"], mp[p] / mp["x11-shm"], peak[p] / 1000
    }
    printf "  goals, as ratios to X11 with MIT-SHM:\n"
    printf "    Wayland: program and compositor at most 1.3x: %.2fx, %s\n",
           mb["wayland"] / mb["x11-shm"], mb["wayland"] <= 1.3 * mb["x11-shm"] ? "met" : "missed"
    printf "    Wayland: peak RSS at most 50 MB: %.1f MB, %s\n", peak["wayland"] / 1000,
           peak["wayland"] <= 50000 ? "met" : "missed"
    printf "    screen scale 2: the program at most 2x: %.2fx, %s\n",
           mp["scale2"] / mp["x11-shm"], mp["scale2"] <= 2 * mp["x11-shm"] ? "met" : "missed"
    printf "  (%% of one core; server: Xvfb or weston; peak RSS: the highest VmHWM of the rounds)\n"
  }' "$work/figures"
