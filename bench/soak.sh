#!/usr/bin/env bash
# Soak: the real program on the signal generator under Xvfb, recording continually for a long
# time. Prints the buffers recorded against those the elapsed time should give, the overruns the
# debug log counted, and the resident memory near the start and at the end.
#   bench/soak.sh [MINUTES] [BUILD_DIR]     (defaults: 30, build)
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/e2e/lib.sh"
minutes=${1:-30}
build=${2:-$root/build}
work=$(mktemp -d)
trap 'e2e_stop; rm -rf "$work"' EXIT

e2e_start_x
e2e_install "$build/Kalvinta" "$work/app"
{ sed 's/^Debug=0/Debug=1/' "$root/settings/Kalvinta.default.ini"
  printf '\n[Capture]\nNameOfFile=soak.wav\nSamplingType=WAV\n'
  printf 'CaptureTime=%s\nTimeMeasure=min.\n' $((minutes + 5)); } > "$work/app/Kalvinta.ini"
e2e_run "$work/app"
e2e_click Saving
box=$(e2e_window "Confirm") || e2e_fail "no size question for the WAV recording"
e2e_key "$box" Return
started=$(date +%s.%N)

rss() { awk '/^VmRSS/ {print $2}' "/proc/$E2E_APP/status"; }
sleep 10
rssStart=$(rss)
sleep $((minutes * 60 - 10))
rssEnd=$(rss)
peak=$(awk '/^VmHWM/ {print $2}' "/proc/$E2E_APP/status")
cpu=$(awk '{print $14 + $15}' "/proc/$E2E_APP/stat")
kill -TERM "$E2E_APP"
stopped=$(date +%s.%N)
e2e_wait_exit "$E2E_APP" 30 || e2e_fail "SIGTERM did not end the program"
E2E_APP=""

wav="$work/app/soak.wav"
size=$(stat -c %s "$wav")
overruns=$(grep -a '^Overruns recovered = ' "$work/app/log.txt" | tail -n 1 | tr -dc '0-9' || true)
awk -v start="$started" -v stop="$stopped" -v size="$size" -v rs="$rssStart" -v re="$rssEnd" \
    -v peak="$peak" -v cpu="$cpu" -v hz="$(getconf CLK_TCK)" -v overruns="${overruns:-0}" '
BEGIN {
  elapsed = stop - start
  printf "elapsed            %.1f s\n", elapsed
  printf "buffers recorded   %d (whole: %s)\n", (size - 44) / 16384, ((size - 44) % 16384 ? "no" : "yes")
  printf "buffers expected   %.1f (elapsed x 44100 / 4096)\n", elapsed * 44100 / 4096
  printf "overruns           %d\n", overruns
  printf "resident memory    %d kB after 10 s, %d kB at the end (%+d kB), peak %d kB\n", rs, re, re - rs, peak
  printf "CPU                %.2f %% of one core\n", 100 * cpu / hz / elapsed
}'
