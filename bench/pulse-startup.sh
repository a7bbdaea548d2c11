#!/usr/bin/env bash
# Start-up time of the real program under Xvfb, from its launch until its main window is shown,
# with a private sound server running and without one, each the median of several runs. The
# program lists the server's sources and mixers on its way up. Prints figures; asserts nothing.
#   bench/pulse-startup.sh BUILD_DIR [RUNS]
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/e2e/lib.sh"
source "$root/tests/e2e/pulse_server.sh"
build=${1:?usage: pulse-startup.sh BUILD_DIR [RUNS]}
runs=${2:-7}
[ -x "$build/Kalvinta" ] || e2e_fail "no $build/Kalvinta: build the target Kalvinta first"
work=$(mktemp -d)
trap 'pulse_stop; e2e_stop; rm -rf "$work"' EXIT
e2e_start_x
e2e_install "$build/Kalvinta" "$work/app"
cp "$root/settings/Kalvinta.default.ini" "$work/app/Kalvinta.ini"

# startup_ms: one launch, in milliseconds until the window is there; the program is ended after.
startup_ms() {
  local start end
  start=$(date +%s%N)
  (cd "$work/app" && exec ./Kalvinta) & E2E_APP=$!
  # Polled every 10 ms: xdotool's own --sync looks only twice a second.
  until xdotool search --onlyvisible --name '^Kalvinta and Devidozava$' >/dev/null 2>&1; do
    sleep 0.01
  done
  end=$(date +%s%N)
  kill "$E2E_APP"
  wait "$E2E_APP" 2>/dev/null || true
  E2E_APP=""
  echo $(((end - start) / 1000000))
}
median_ms() {
  for _ in $(seq 1 "$runs"); do startup_ms; done | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

without=$(median_ms)
pulse_start "$work/pulse"
with=$(median_ms)
sources=$(pactl list short sources | wc -l)
echo "Kalvinta start-up to its main window under Xvfb, median of $runs runs"
printf '  with a sound server (%d sources)  %5d ms\n' "$sources" "$with"
printf '  without a sound server          %5d ms\n' "$without"
printf '  the sound server adds           %5d ms\n' $((with - without))
