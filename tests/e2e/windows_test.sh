#!/usr/bin/env bash
# The three windows as a person sees them, at scale factors 1 and 2: the front panel, the capture
# definition dialog opened by its button, the About box opened by its button, each shown, closed
# by its own Close button, and kept as a screenshot of its own (windows-SCALE-NAME.png), to be
# looked at for clipped or blocky text. Whether every caption fits is the caption-fit test's.
#   windows_test.sh PROGRAM DEFAULT_INI OUTPUT_DIR
source "$(dirname "$0")/lib.sh"
program=$1 defaultIni=$2 out=$3
e2e_begin "$out"
export E2E_SCREEN=2048x1536  # room for the front panel at twice its size
e2e_start_x "$out"
e2e_install "$program" "$work/app"
cp "$defaultIni" "$work/app/Kalvinta.ini"

# close_with_button WINDOW LEFT TOP WIDTH HEIGHT: a click in the middle of the window's button at
# that place, given at scale 1; true once the window has gone.
close_with_button() {
  local id=$1 x y
  x=$(awk -v s="$QT_SCALE_FACTOR" -v l="$2" -v w="$4" 'BEGIN { print int((l + w / 2) * s) }')
  y=$(awk -v s="$QT_SCALE_FACTOR" -v t="$3" -v h="$5" 'BEGIN { print int((t + h / 2) * s) }')
  xdotool windowraise "$id" mousemove --window "$id" "$x" "$y" click 1
  unmapped() { ! xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; }
  e2e_wait_for 10 unmapped
}

for scale in 1 2; do
  export QT_SCALE_FACTOR=$scale
  e2e_run "$work/app"
  e2e_rest
  import -window "$E2E_WINDOW" "$out/windows-$scale-panel.png"

  e2e_click Definition
  dialog=$(e2e_window "Data capture definition") || e2e_fail "scale $scale: no capture dialog"
  import -window "$dialog" "$out/windows-$scale-capture.png"
  close_with_button "$dialog" 368 88 65 25 || e2e_fail "scale $scale: the dialog's Close left it open"

  e2e_click About
  about=$(e2e_window "About Dravek Kalvinta & Devidozava") || e2e_fail "scale $scale: no About box"
  import -window "$about" "$out/windows-$scale-about.png"
  close_with_button "$about" 256 80 57 25 || e2e_fail "scale $scale: the About box's Close left it open"

  e2e_escape
done
