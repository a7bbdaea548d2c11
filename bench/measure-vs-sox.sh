#!/usr/bin/env bash
# kalvinta-measure (readouts only) against `sox FILE -n stats` and against reading the file
# alone (`cat FILE >/dev/null`), on the same 44100 Hz stereo WAVs of 10 minutes and of 2 hours,
# warm cache: the median wall time of each over several runs, taken in turn, and the ratios.
# The analyser's --stats against sox on the same files, and against the bare per-buffer work it
# does at the least (bench/StatsReference.cpp: levels, one window, two 4096-point transforms,
# power, peak), timed in the same turns: on one thread (--threads 1), on two (a channel each,
# the reading on the calling thread) with every core this process may use, and on two held to
# two cores (taskset), as on a machine of two. Then the start-up: each program on a file
# of one buffer and a bit. With a reference build (another worktree's, an older commit's), its
# kalvinta-measure is timed in turn with the others, so that both are measured in the same
# minutes. The mean CPU time (user and system) of a run of the tool, of the reference and of cat
# follows: work spread over two cores shortens the wall time, not this. Prints figures; asserts
# nothing.
#   bench/measure-vs-sox.sh BUILD_DIR [RUNS] [REFERENCE_BUILD_DIR]
set -euo pipefail
build=${1:?usage: measure-vs-sox.sh BUILD_DIR [RUNS] [REFERENCE_BUILD_DIR]}
runs=${2:-7}
tool="$build/kalvinta-measure"
[ -x "$tool" ] || { echo "no $tool: build the target kalvinta-measure first" >&2; exit 1; }
bare="$build/bench/stats_reference"
[ -x "$bare" ] || { echo "no $bare: build the target stats_reference first" >&2; exit 1; }
reference=${3:+$3/kalvinta-measure}
if [ -n "$reference" ] && [ ! -x "$reference" ]; then
  echo "no $reference" >&2
  exit 1
fi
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
# cpuTimes COMMAND...: the mean user and system milliseconds of a run over $runs runs.
cpuTimes() {
  (
    for _ in $(seq "$runs"); do "$@" >/dev/null 2>&1; done
    times
  ) | awk -v runs="$runs" 'function ms(t, parts) {  # as "0m0.012s"
      split(t, parts, "m")
      return (parts[1] * 60 + substr(parts[2], 1, length(parts[2]) - 1)) * 1e3 / runs
    }
    NR == 2 { printf "%.1f %.1f\n", ms($1), ms($2) }'
}

# Each over one file, in turn; prints their medians in nanoseconds (the reference's 0 without
# one).
medians() {
  local wav=$1 toolTimes=() soxTimes=() catTimes=() statsTimes=() bareTimes=() referenceTimes=(0)
  local oneThreadTimes=() twoCoreTimes=()
  # An untimed run of each first, so that all read the file from the page cache.
  "$tool" "$wav" >/dev/null 2>&1
  sox "$wav" -n stats 2>/dev/null
  readFile "$wav"
  for _ in $(seq "$runs"); do
    toolTimes+=("$(nanoseconds "$tool" "$wav")")
    soxTimes+=("$(nanoseconds sox "$wav" -n stats)")
    catTimes+=("$(nanoseconds readFile "$wav")")
    statsTimes+=("$(nanoseconds "$tool" --stats --threads 2 "$wav")")
    oneThreadTimes+=("$(nanoseconds "$tool" --stats --threads 1 "$wav")")
    twoCoreTimes+=("$(nanoseconds taskset -c "$twoCores" "$tool" --stats --threads 2 "$wav")")
    bareTimes+=("$(nanoseconds "$bare" "$wav")")
    [ -z "$reference" ] || referenceTimes+=("$(nanoseconds "$reference" "$wav")")
  done
  [ -z "$reference" ] || referenceTimes=("${referenceTimes[@]:1}")
  echo "$(printf '%s\n' "${toolTimes[@]}" | median)" \
       "$(printf '%s\n' "${soxTimes[@]}" | median)" \
       "$(printf '%s\n' "${catTimes[@]}" | median)" \
       "$(printf '%s\n' "${statsTimes[@]}" | median)" \
       "$(printf '%s\n' "${referenceTimes[@]}" | median)" \
       "$(printf '%s\n' "${bareTimes[@]}" | median)" \
       "$(printf '%s\n' "${oneThreadTimes[@]}" | median)" \
       "$(printf '%s\n' "${twoCoreTimes[@]}" | median)"
}

# The first two cores this process may use, for the runs held to two.
cores=$(nproc)
twoCores=$(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' |
  awk -F- '{ for (c = $1; c <= ($2 == "" ? $1 : $2); ++c) print c }' | head -2 | paste -sd,)

for seconds in 600 7200; do
  wav="$work/$seconds.wav"
  sox -n -r 44100 -c 2 -b 16 "$wav" synth "$seconds" sine 1000 square 50 vol 0.5
  read -r toolTime soxTime catTime statsTime referenceTime bareTime oneThreadTime twoCoreTime \
    < <(medians "$wav")
  read -r toolUser toolSystem < <(cpuTimes "$tool" "$wav")
  read -r catUser catSystem < <(cpuTimes readFile "$wav")
  referenceUser=0 referenceSystem=0
  [ -z "$reference" ] || read -r referenceUser referenceSystem < <(cpuTimes "$reference" "$wav")
  awk -v tool="$toolTime" -v sox="$soxTime" -v cat="$catTime" -v stats="$statsTime" -v runs="$runs" \
      -v bare="$bareTime" -v oneThread="$oneThreadTime" -v twoCore="$twoCoreTime" \
      -v cores="$cores" -v twoCores="$twoCores" \
      -v reference="$referenceTime" -v toolUser="$toolUser" -v toolSystem="$toolSystem" \
      -v catUser="$catUser" -v catSystem="$catSystem" \
      -v referenceUser="$referenceUser" -v referenceSystem="$referenceSystem" \
      -v minutes=$((seconds / 60)) -v frames=$((seconds * 44100)) 'BEGIN {
    printf "%d min of 44100 Hz stereo, warm cache, median of %d runs each\n", minutes, runs
    printf "  kalvinta-measure   %8.1f ms  %6.0f M frames/s\n", tool / 1e6, frames / tool * 1e3
    printf "  sox -n stats       %8.1f ms  %6.0f M frames/s\n", sox / 1e6, frames / sox * 1e3
    printf "  cat >/dev/null     %8.1f ms\n", cat / 1e6
    printf "  throughput         %8.2f x that of sox (goal: at least 10)\n", sox / tool
    printf "  time               %8.2f x that of cat (goal: at most 2)\n", tool / cat
    printf "  bare reference     %8.1f ms, %.2f x the throughput of sox, on one thread\n",
           bare / 1e6, sox / bare
    printf "  --stats, 1 thread  %8.1f ms, %.2f x the throughput of sox, %.2f x the reference'"'"'s time\n",
           oneThread / 1e6, sox / oneThread, oneThread / bare
    printf "  --stats, 2 threads %8.1f ms, %.2f x the throughput of sox, %.2f x the reference'"'"'s time (%d cores)\n",
           stats / 1e6, sox / stats, stats / bare, cores
    printf "  --stats, 2 threads %8.1f ms, %.2f x the throughput of sox, %.2f x the reference'"'"'s time (2 cores: %s)\n",
           twoCore / 1e6, sox / twoCore, twoCore / bare, twoCores
    printf "                     (goals: at least 2.5 x the throughput of sox, at most 1.25 x the reference'"'"'s time)\n"
    if (reference > 0)
      printf "  reference build    %8.1f ms, %.2f x that of sox, %.2f x that of cat\n",
             reference / 1e6, sox / reference, reference / cat
    printf "  CPU time a run     kalvinta-measure %.1f user + %.1f system ms, cat %.1f + %.1f\n",
           toolUser, toolSystem, catUser, catSystem
    if (reference > 0)
      printf "                     reference build %.1f user + %.1f system ms\n",
             referenceUser, referenceSystem
  }'
  rm -f "$wav"
done

tiny="$work/tiny.wav"
sox -n -r 44100 -c 2 -b 16 "$tiny" synth 0.1 sine 1000
runs=$((runs * 3))  # short runs vary more
read -r toolTime soxTime _ _ referenceTime _ < <(medians "$tiny")
awk -v tool="$toolTime" -v sox="$soxTime" -v reference="$referenceTime" 'BEGIN {
  printf "Start-up on a file of 0.1 s\n"
  printf "  kalvinta-measure   %8.2f ms\n", tool / 1e6
  printf "  sox -n stats       %8.2f ms\n", sox / 1e6
  printf "  difference         %+8.2f ms (goal: at most +5)\n", (tool - sox) / 1e6
  if (reference > 0) printf "  reference build    %8.2f ms\n", reference / 1e6
}'
