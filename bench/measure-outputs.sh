#!/usr/bin/env bash
# Everything kalvinta-measure writes for a set of files and panels: the readouts, the sampled
# recordings' CSV and the pictures, one SHA-256 a run. With a second argument the sums are
# compared with that list (made by an earlier build) and every difference is named; a change
# to the tool's speed must leave them all as they were.
#   bench/measure-outputs.sh BUILD_DIR [REFERENCE_LIST]
# bench/measure-outputs.sha256 holds the sums of the tool before its reading and analysis were
# made faster, and those of --stats before the analyser's figures were.
set -euo pipefail
build=${1:?usage: measure-outputs.sh BUILD_DIR [REFERENCE_LIST]}
reference=${2:-}
tool="$build/kalvinta-measure"
[ -x "$tool" ] || { echo "no $tool: build the target kalvinta-measure first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The settings are the defaults, whatever the user's own file holds.
ini=$work/Kalvinta.ini
: >"$ini"
# sox -R makes its noise and dither the same on every run.
make() { sox -R -n "$@" 2>/dev/null; }
make -r 44100 -c 2 -b 16 "$work/tones.wav" synth 10 sine 1000 square 50 vol 0.5
make -r 44100 -c 2 -b 16 "$work/loud.wav" synth 6 sine 440 sawtooth 2997 gain -n 2
make -r 44100 -c 2 -b 16 "$work/noise.wav" synth 4 whitenoise pinknoise vol 0.3
make -r 16000 -c 2 -b 16 "$work/slow.wav" synth 5.3 triangle 77 sine 3 dcshift 0.2
make -r 2000 -c 2 -b 16 "$work/crawl.wav" synth 30 sine 13 square 1 vol 0.05
make -r 44100 -c 2 -b 16 "$work/quiet.wav" synth 3 sine 20000 sine 1 vol 0.01
make -r 48000 -c 2 -b 16 "$work/high.wav" synth 4 sine 21500 sine 12000 vol 0.9

panels=(
  ""
  "--channel-b on"
  "--ac-a off --ac-b off"
  "--raw on --channel-b on"
  "--range-a 2 --range-b 3 --channel-b on"
  "--channel-a off --channel-b on"
  "--trigger a --trigger-level-a 2000"
  "--trigger b --trigger-level-b 500 --channel-b on"
  "--trigger a --trigger-level-a 16000"
  "--csv 0.25 --seconds 5"
  "--csv 1 --seconds 40 --ac-a off"
  "--stats --channel-b on"
  "--stats --channel-b on --threads 1 --fft 16384 --average 3"
  "--stats --channel-b on --window flattop --bandwidth full --weighting A"
)
sums=$work/sums
for wav in "$work"/*.wav; do
  name=$(basename "$wav" .wav)
  for panel in "${panels[@]}"; do
    # shellcheck disable=SC2086  # a panel is a list of options
    "$tool" --ini "$ini" $panel "$wav" >"$work/out" 2>/dev/null || echo "exit $?" >>"$work/out"
    echo "$(sha256sum <"$work/out" | cut -c1-64)  $name ${panel:-(default)}" >>"$sums"
  done
  for picture in 0.png 2.bmp; do
    "$tool" --ini "$ini" --channel-b on --trigger a --trigger-level-a 3000 "$wav" \
      --picture "${picture%.*}" "$work/picture.${picture#*.}" >/dev/null 2>&1 || echo "exit $?" >>"$work/picture.${picture#*.}"
    echo "$(sha256sum <"$work/picture.${picture#*.}" | cut -c1-64)  $name picture $picture" >>"$sums"
  done
done
# The same file through a pipe reads as the file does.
sox "$work/tones.wav" -t wav - 2>/dev/null | "$tool" --ini "$ini" - >"$work/out" 2>/dev/null
echo "$(sha256sum <"$work/out" | cut -c1-64)  tones through standard input" >>"$sums"

if [ -z "$reference" ]; then
  cat "$sums"
elif diff "$reference" "$sums"; then
  echo "all $(wc -l <"$sums") outputs identical to $reference"
else
  echo "outputs differ from $reference (< before, > now)" >&2
  exit 1
fi
