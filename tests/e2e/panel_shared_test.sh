#!/usr/bin/env bash
# The front panel drawn through memory shared with the X server looks exactly as Qt paints it:
# the same steady signal read on a server with MIT-SHM and on one without, the panel with its
# readouts compared pixel for pixel while reading, and with channel A switched off.
#   panel_shared_test.sh PROGRAM DEFAULT_INI SIGNAL_TOOL OUTPUT_DIR
source "$(dirname "$0")/lib.sh"
program=$1 defaultIni=$2 signalTool=$3 out=$4
e2e_begin "$out"
export LC_ALL=C.UTF-8

# A signal whose periods divide a buffer: every buffer reads the same, whatever frame it starts at.
"$signalTool" write meter 60 "$work/meter.raw"

# see_panel NAME: the program on a server of its own (E2E_XVFB_ARGS as set) reading the signal;
# leaves NAME-reading.png once the panel holds still and NAME-off.png with channel A switched off.
see_panel() {
  local name=$1 dir="$work/$1"
  mkdir -p "$dir"
  e2e_test_pcm "$signalTool" "$work/meter.raw" "$dir"
  e2e_start_x "$out"
  e2e_install "$program" "$dir/app"
  e2e_feed_settings "$defaultIni" "$dir/app/Kalvinta.ini"
  e2e_run "$dir/app"
  e2e_shot "$dir/stopped.png"
  e2e_click StartStop
  e2e_wait_for 10 e2e_changes "$dir/stopped.png" ValueL || e2e_fail "no readout after Start ($name)"
  e2e_rest
  e2e_wait_for 20 e2e_settled "$out/$name-reading.png" Panel1 ||
    e2e_fail "the panel does not hold still on a steady signal ($name)"
  e2e_click ChA
  e2e_rest
  e2e_wait_for 20 e2e_settled "$out/$name-off.png" Panel1 ||
    e2e_fail "the panel does not settle with channel A off ($name)"
  e2e_escape
  e2e_stop
  E2E_APP="" E2E_FEEDER="" E2E_XVFB=""
}

E2E_XVFB_ARGS="" see_panel shared
E2E_XVFB_ARGS="-extension MIT-SHM" see_panel unshared

for state in reading off; do
  for control in Panel1 Panel2; do
    e2e_same "$out/shared-$state.png" "$out/unshared-$state.png" "$control" || {
      differing=$(compare -metric AE "$out/shared-$state.png" "$out/unshared-$state.png" null: 2>&1 || true)
      e2e_fail "$control $state: the shared picture differs from Qt's ($differing pixels on the screen)"
    }
  done
done
echo "the panel looks the same drawn through shared memory and through Qt"
