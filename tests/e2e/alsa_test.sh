#!/usr/bin/env bash
# The real program capturing from a real ALSA device: the test PCM of lib.sh, whose plug offers
# 44100 Hz only, so that the slower time bases go through the program's own rate conversion.
#   alsa_test.sh PROGRAM SIGNAL_TOOL OUTPUT_DIR
source "$(dirname "$0")/lib.sh"
program=$1 signalTool=$2 out=$3
e2e_begin "$out"

# 30 s of a 1 kHz sine on A and a 50 Hz sine on B.
sox -n -r 44100 -c 2 -b 16 -e signed-integer -t raw "$work/signal.raw" \
    synth 30 sine 1000 sine 50 vol 0.5
e2e_test_pcm "$signalTool" "$work/signal.raw" "$work"

e2e_start_x "$out"
e2e_install "$program" "$work/app"
cat > "$work/app/Kalvinta.ini" <<SETTINGS
[Program]
Debug=1
ChannelL=1
[Devices]
Device Name=Kalvinta test feed
LineIn Name=Capture
SETTINGS
e2e_run "$work/app"
e2e_shot "$out/alsa-stopped.png"

grep -q $'^WaveInName\\[0\\] = \\[Kalvinta test feed\\]\r$' "$work/app/log.txt" ||
  e2e_fail "the debug log does not list the test feed first"
grep -q $'^SelectedDevice = \\[0\\]\r$' "$work/app/log.txt" ||
  e2e_fail "the test feed was not selected"
grep -q $'^MixerName\\[[0-9]*\\] = \\[Signal generator\\]\r$' "$work/app/log.txt" ||
  e2e_fail "the debug log lists no mixer"
# The feed has no controls: its mixer is one of its own name, not another device's.
feedMixer=$(sed -n $'s/^MixerName\\[\\([0-9]*\\)\\] = \\[Kalvinta test feed\\]\r$/\\1/p' "$work/app/log.txt")
[ -n "$feedMixer" ] && grep -q "^CurrentMixer = \\[$feedMixer\\]"$'\r$' "$work/app/log.txt" ||
  e2e_fail "the test feed is not paired with a mixer of its own name"

e2e_click StartStop
e2e_wait_for 10 e2e_changes "$out/alsa-stopped.png" ValueL ||
  e2e_fail "no readout from the ALSA device"
cp "$E2E_TMP/now.png" "$out/alsa-1ms.png"

# 30 ms per division: 2000 Hz, converted from the device's 44100 Hz. A buffer takes 2 s to fill
# at that rate; the scope changes and shows the trace of channel A once one has.
e2e_click T2k
at_30ms() {
  e2e_shot "$out/alsa-30ms.png"
  ! e2e_same "$out/alsa-1ms.png" "$out/alsa-30ms.png" ScopeTraces &&
    e2e_colours "$out/alsa-30ms.png" ScopeTraces | grep -q '#FFFF00'
}
e2e_wait_for 20 at_30ms || {
  kill -0 "$E2E_APP" 2>/dev/null || e2e_fail "the program ended at the 30 ms time base"
  e2e_same "$out/alsa-1ms.png" "$out/alsa-30ms.png" ScopeTraces &&
    e2e_fail "the scope did not change with the time base"
  e2e_fail "no trace of channel A at 30 ms/div"
}

e2e_escape
