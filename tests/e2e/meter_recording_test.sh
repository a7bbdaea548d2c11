#!/usr/bin/env bash
# The real program measuring a known signal from an ALSA test device, as a user would: a sampled
# recording of the readouts and a continual recording of the samples, each started by the Saving
# button and ended by its time.
#   meter_recording_test.sh PROGRAM DEFAULT_INI SIGNAL_TOOL MEASURE_TOOL OUTPUT_DIR
source "$(dirname "$0")/lib.sh"
program=$1 defaultIni=$2 signalTool=$3 measureTool=$4 out=$5
e2e_begin "$out"
export LC_ALL=C.UTF-8  # the point as decimal separator, in the readouts and in the CSV times

# The meter signal: on A a sine of 12000 counts and 64 frames, on B a square wave of +-5000
# counts and 128 frames, each sample's lowest bit pseudo-random. Every buffer of 4096 frames
# holds whole periods, so its readouts do not depend on where it starts, and with the default
# calibration (0.3 V for 16000 counts, range factor 1):
#   A: mean |A| = 488528 / 64 = 7633.25 counts, 7633 +-1 after truncation: 0.1431 V, "0.143V";
#      frequency 44100 / 64 = 689.06 Hz, "689"
#   B: mean |B| = 5000 +-1 counts: 0.09375 V, "0.094V"; frequency 44100 / 128 = 344.5 Hz, "344"
readoutA=0.143V readoutB=0.094V frequencyA=689 frequencyB=344
"$signalTool" write meter 60 "$work/meter.raw"
e2e_test_pcm "$signalTool" "$work/meter.raw" "$work"
e2e_start_x "$out"

# run_app DIR CAPTURE_KEY...: the program in DIR on the test feed, with the recording that the
# [Capture] keys given define.
run_app() {
  local dir=$1
  shift
  e2e_install "$program" "$dir"
  e2e_feed_settings "$defaultIni" "$dir/Kalvinta.ini" "$@"
  e2e_run "$dir"
}

# Sampled: 5 s at 1/4 s (SamplingPeriod stores its index + 1) gives 20 lines.
csv="$work/csv/readouts.csv"
run_app "$work/csv" NameOfFile=readouts.csv SamplingType=CSV CaptureTime=5 TimeMeasure=s \
  SamplingPeriod=1
e2e_click_saving
e2e_await_recording meter-sampled
e2e_escape

# Every line carries the fed signal's readouts, the first one too: the capture starts with the
# recording and its first buffers are done long before the first tick, 1/4 s later.
{ printf 'time;A;B;\r\n'
  for line in $(seq 1 20); do
    printf '%s;%s;%s\r\n' "$(awk -v n="$line" 'BEGIN { print n / 4 }')" "$readoutA" "$readoutB"
  done; } > "$work/expected.csv"
cmp -s "$work/expected.csv" "$csv" || {
  diff <(tr -d '\r' < "$work/expected.csv") <(tr -d '\r' < "$csv") >&2 || true
  e2e_fail "the sampled recording is not the fed signal's readouts at 0.25 .. 5 s"
}

# Continual: 3 s. Its end rewrites the header to the data written.
wav="$work/wav/captured.wav"
run_app "$work/wav" NameOfFile=captured.wav SamplingType=WAV CaptureTime=3 TimeMeasure=s
e2e_click_saving
box=$(e2e_window "Confirm") || e2e_fail "no size question for the WAV recording"
e2e_key "$box" Return
e2e_await_recording meter-continual
e2e_escape

header_field() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
size=$(stat -c %s "$wav")
data=$((size - 44))
[ "$(header_field "$wav" 4)" -eq $((size - 8)) ] && [ "$(header_field "$wav" 40)" -eq "$data" ] ||
  e2e_fail "the header's sizes are not those of the file's $size bytes"
[ "$(soxi -t "$wav")" = wav ] && [ "$(soxi -r "$wav")" = 44100 ] && [ "$(soxi -c "$wav")" = 2 ] &&
  [ "$(soxi -b "$wav")" = 16 ] && [ "$(soxi -e "$wav")" = "Signed Integer PCM" ] &&
  [ $((4 * $(soxi -s "$wav"))) -eq "$data" ] ||
  e2e_fail "soxi does not find 16-bit stereo PCM at 44100 Hz of the file's length"
# 3 s are 529200 bytes: the recording ends with its last planned frame, however slow the
# machine.
[ "$data" -eq 529200 ] || e2e_fail "the WAV holds $data bytes of data, not the 529200 of 3 s"

# The data are a stretch of the fed signal, byte for byte, without a frame lost or repeated.
offset=$("$signalTool" locate "$wav" 44 "$work/meter.raw") ||
  e2e_fail "the WAV's first frames are not the fed signal's"
cmp -s -n "$data" -i "44:$offset" "$wav" "$work/meter.raw" ||
  e2e_fail "the WAV's data differ from the fed samples from byte $offset on"

# The frequencies are not part of a sampled recording: the program's own measuring of every
# recorded buffer gives them, with the readouts again.
"$measureTool" --ini "$work/wav/Kalvinta.ini" "$wav" > "$work/measured.txt" ||
  e2e_fail "kalvinta-measure could not measure the WAV"
awk -F '\t' -v a="$readoutA " -v fa="$frequencyA " -v b="$readoutB " -v fb="$frequencyB " '
  NR > 1 { buffers++; if ($4 != a || $5 != fa || $6 != b || $7 != fb) wrong++ }
  END { exit !(buffers > 0 && wrong == 0) }' "$work/measured.txt" || {
  cat "$work/measured.txt" >&2
  e2e_fail "the recorded buffers do not measure as the fed signal"
}
