#!/usr/bin/env bash
# Recordings of 10 s, made as a user makes them (Saving, then OK to the size), from a steady or a
# bursty source. Prints for each the frames the WAV holds beside the 441000 that 10 s at 44100 Hz
# plan, and the seconds from the click to the end; then how many held all of them.
#   bench/recording-length.sh KIND [COUNT] [BUILD_DIR]     (defaults: 10, build-plain)
# KIND: alsa  an ALSA test PCM ("Kalvinta test feed", the file plugin behind a plug) fed one
#             period at a time at the real rate (steady)
#       pipe  a private sound server's pipe source (bursty)
#       sine  a private sound server's sine source (bursty)
#       default  ALSA's "default" where it leads to a private sound server, as on a desktop, through
#             the pulse plugin of ALSA's plugins; the server's default source is its pipe source
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/e2e/lib.sh"
source "$root/tests/e2e/pulse_server.sh"
kind=$1 count=${2:-10} build=${3:-$root/build-plain}
signalTool=$build/tests/e2e/kalvinta-e2e-signal
work=$(mktemp -d)
trap 'pulse_stop; e2e_stop; [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

"$signalTool" write meter 600 "$work/meter.raw"
case $kind in
  alsa)
    e2e_test_pcm "$signalTool" "$work/meter.raw" "$work"
    device="Kalvinta test feed" ;;
  pipe)
    pulse_start "$work/pulse"
    "$signalTool" feed "$work/meter.raw" "$work/pulse/source.fifo" & E2E_FEEDER=$!
    device="Kalvinta Line In" ;;
  sine)
    pulse_start "$work/pulse"
    pulse_configure load-module module-sine-source source_name=kd_sine rate=44100 frequency=440 \
      "source_properties=\"device.description='Kalvinta Sine'\""
    device="Kalvinta Sine" ;;
  default)
    pulse_start "$work/pulse"
    pulse_alsa_default "$work/pulse"
    "$signalTool" feed "$work/meter.raw" "$work/pulse/source.fifo" & E2E_FEEDER=$!
    device="default" ;;
  *) echo "usage: $0 alsa|pipe|sine|default [COUNT] [BUILD_DIR]" >&2; exit 2 ;;
esac
e2e_start_x "$work"

full=0
for take in $(seq 1 "$count"); do
  dir="$work/take$take"
  e2e_install "$build/Kalvinta" "$dir"
  { sed -e "s/^Debug=0/Debug=1/" -e "s/^Device Name=.*/Device Name=$device/" \
        "$root/settings/Kalvinta.default.ini"
    printf '\n[Capture]\nNameOfFile=take.wav\nSamplingType=WAV\nCaptureTime=10\nTimeMeasure=s\n'
  } > "$dir/Kalvinta.ini"
  e2e_run "$dir"
  e2e_click_saving
  started=$(date +%s.%N)
  box=$(e2e_window "Confirm") || e2e_fail "no size question for the WAV recording"
  e2e_key "$box" Return
  e2e_await_recording "take$take" 30
  ended=$(date +%s.%N)
  e2e_escape
  frames=$(soxi -s "$dir/take.wav")
  [ "$frames" -eq 441000 ] && full=$((full + 1))
  printf '%s take %2d: %6d frames of 441000, %.1f s\n' "$kind" "$take" "$frames" \
    "$(echo "$ended - $started" | bc)"
done
echo "$kind: $full of $count takes hold 441000 frames"
