#!/usr/bin/env bash
# kalvinta-measure (readouts only) against `sox FILE -n stats` and against reading the file
# alone (`cat FILE >/dev/null`), on the same 44100 Hz stereo WAVs of 10 minutes and of 2 hours,
# warm cache: the median wall time of each over several runs, taken in turn, and the ratios.
# The analyser's --stats against sox on the same files. Then the start-up: each program on a file
# of one buffer and a bit. Prints figures; asserts nothing.
#   bench/measure-vs-sox.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?usage: measure-vs-sox.sh BUILD_DIR [RUNS]}
runs=${2:-7}
tool="$build/kalvinta-measure"
[ -x "$tool" ] || { echo "no $tool: build the target kalvinta-measure first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

nanoseconds() {  # nanoseconds COMMAND...: the wall time of one run, its output dropped
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $((end - start))
}
median() {
  sort -n | awk '{ t[NR] = $1 }
    END { print NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}
readFile() { cat "$1" >/dev/null; }

# The three over one file, in turn; prints their medians in nanoseconds.
medians() {
  local wav=$1 toolTimes=() soxTimes=() catTimes=() statsTimes=()
  # An untimed run of each first, so that all read the file from the page cache.
  "$tool" "$wav" >/dev/null 2>&1
  sox "$wav" -n stats 2>/dev/null
  readFile "$wav"
  for _ in $(seq "$runs"); do
    toolTimes+=("$(nanoseconds "$tool" "$wav")")
    soxTimes+=("$(nanoseconds sox "$wav" -n stats)")
    catTimes+=("$(nanoseconds readFile "$wav")")
    statsTimes+=("$(nanoseconds "$tool" --stats "$wav")")
  done
  echo "$(printf '%s\n' "${toolTimes[@]}" | median)" \
       "$(printf '%s\n' "${soxTimes[@]}" | median)" \
       "$(printf '%s\n' "${catTimes[@]}" | median)" \
       "$(printf '%s\n' "${statsTimes[@]}" | median)"
}

for seconds in 600 7200; do
  wav="$work/$seconds.wav"
  sox -n -r 44100 -c 2 -b 16 "$wav" synth "$seconds" sine 1000 square 50 vol 0.5
  read -r toolTime soxTime catTime statsTime < <(medians "$wav")
  awk -v tool="$toolTime" -v sox="$soxTime" -v cat="$catTime" -v stats="$statsTime" -v runs="$runs" \
      -v minutes=$((seconds / 60)) -v frames=$((seconds * 44100)) 'BEGIN {
    printf "%d min of 44100 Hz stereo, warm cache, median of %d runs each\n", minutes, runs
    printf "  kalvinta-measure   %8.1f ms  %6.0f M frames/s\n", tool / 1e6, frames / tool * 1e3
    printf "  sox -n stats       %8.1f ms  %6.0f M frames/s\n", sox / 1e6, frames / sox * 1e3
    printf "  cat >/dev/null     %8.1f ms\n", cat / 1e6
    printf "  throughput         %8.2f x that of sox (goal: at least 10)\n", sox / tool
    printf "  time               %8.2f x that of cat (goal: at most 2)\n", tool / cat
    printf "  --stats            %8.1f ms, %.2f x the throughput of sox (goal: at least 1)\n",
           stats / 1e6, sox / stats
  }'
  rm -f "$wav"
done

tiny="$work/tiny.wav"
sox -n -r 44100 -c 2 -b 16 "$tiny" synth 0.1 sine 1000
runs=$((runs * 3))  # short runs vary more
read -r toolTime soxTime _ _ < <(medians "$tiny")
awk -v tool="$toolTime" -v sox="$soxTime" 'BEGIN {
  printf "Start-up on a file of 0.1 s\n"
  printf "  kalvinta-measure   %8.2f ms\n", tool / 1e6
  printf "  sox -n stats       %8.2f ms\n", sox / 1e6
  printf "  difference         %+8.2f ms (goal: at most +5)\n", (tool - sox) / 1e6
}'
