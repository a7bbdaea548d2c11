#!/usr/bin/env bash
# kalvinta-measure, for its readouts and for the analyser's --stats, against `sox FILE -n stats`
# on the same 10-minute 44100 Hz stereo WAV: the median wall time of each over several runs,
# taken in turn, and the ratios of their throughputs. Prints figures; asserts nothing.
#   bench/measure-vs-sox.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?usage: measure-vs-sox.sh BUILD_DIR [RUNS]}
runs=${2:-7}
tool="$build/kalvinta-measure"
[ -x "$tool" ] || { echo "no $tool: build the target kalvinta-measure first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

wav="$work/ten-minutes.wav"
sox -n -r 44100 -c 2 -b 16 "$wav" synth 600 sine 1000 square 50 vol 0.5
# An untimed run of each first, so that both read the file from the page cache.
"$tool" "$wav" >/dev/null
sox "$wav" -n stats 2>/dev/null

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

toolTimes=() statsTimes=() soxTimes=()
for _ in $(seq "$runs"); do
  toolTimes+=("$(nanoseconds "$tool" "$wav")")
  statsTimes+=("$(nanoseconds "$tool" --stats "$wav")")
  soxTimes+=("$(nanoseconds sox "$wav" -n stats)")
done
toolMedian=$(printf '%s\n' "${toolTimes[@]}" | median)
statsMedian=$(printf '%s\n' "${statsTimes[@]}" | median)
soxMedian=$(printf '%s\n' "${soxTimes[@]}" | median)
awk -v tool="$toolMedian" -v stats="$statsMedian" -v sox="$soxMedian" -v runs="$runs" 'BEGIN {
  printf "10 min of 44100 Hz stereo, median of %d runs each\n", runs
  printf "  kalvinta-measure   %8.1f ms\n", tool / 1e6
  printf "  sox -n stats       %8.1f ms\n", sox / 1e6
  printf "  throughput ratio   %8.2f x sox (goal: at least 3)\n", sox / tool
  printf "  kalvinta-measure --stats %8.1f ms\n", stats / 1e6
  printf "  throughput ratio   %8.2f x sox (goal: at least 1)\n", sox / stats
}'
