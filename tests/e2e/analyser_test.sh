#!/usr/bin/env bash
# The analyser window of the real program on its signal generator, at a screen scale of 1 or 2:
# F2 opens it beside the panel, and its spectrum and XY view show both channels in their trace
# colours. Its picture is kept as analyser-scaleN.png in OUTPUT_DIR, to be looked at.
#   analyser_test.sh PROGRAM DEFAULT_INI OUTPUT_DIR SCALE
source "$(dirname "$0")/lib.sh"
program=$1 defaultIni=$2 out=$3 scale=$4
e2e_begin "$out"
export E2E_SCREEN=3600x1300 QT_SCALE_FACTOR=$scale
e2e_start_x "$out"

e2e_install "$program" "$work/app"
cp "$defaultIni" "$work/app/Kalvinta.ini"
e2e_run "$work/app"
e2e_click StartStop
e2e_key "$E2E_WINDOW" F2
analyser=$(e2e_window Analyser) || e2e_fail "F2 did not open the analyser"
# Without a window manager both windows open where they like: the panel goes to the right, so
# that the analyser's picture is its own.
xdotool windowmove --sync "$E2E_WINDOW" 2000 0

shot="$out/analyser-scale$scale.png"
# The table's column headers are in the trace colours too: the traces are looked for in the
# window's right half, where the spectrum and the XY view are.
traces_shown() {
  import -window "$analyser" "$shot"
  local colours
  colours=$(convert "$shot" -gravity east -crop 50%x100%+0+0 +repage -unique-colors txt:- |
    grep -o '#[0-9A-F]\{6\}')
  grep -q '^#FFFF00$' <<<"$colours" && grep -q '^#00FFFF$' <<<"$colours"
}
e2e_wait_for 10 traces_shown || e2e_fail "the analyser shows no spectrum of A and B"
read -r width height < <(identify -format '%w %h\n' "$shot")
want=$((900 * scale))
[ "$width" -ge "$want" ] || e2e_fail "the analyser's picture is $width wide, not $want at $scale"

# A click in the spectrum puts the marker on the peak nearest to it: its line and readouts in
# the marker's colour. The picture with it is kept as analyser-marker-scaleN.png.
marked="$out/analyser-marker-scale$scale.png"
xdotool mousemove --window "$analyser" $((width * 55 / 100)) $((height * 30 / 100)) click 1
marker_shown() {
  import -window "$analyser" "$marked"
  convert "$marked" -gravity east -crop 50%x100%+0+0 +repage -unique-colors txt:- |
    grep -q '#FF80FF'
}
e2e_wait_for 10 marker_shown || e2e_fail "a click in the spectrum placed no marker"

# The click gave the spectrum the keys: M makes M2 the active marker and P puts it on the
# highest peak, M1 staying where it was, dimmed. Kept as analyser-keys-scaleN.png.
keyed="$out/analyser-keys-scale$scale.png"
xdotool key m p
both_markers() {
  import -window "$analyser" "$keyed"
  convert "$keyed" -gravity east -crop 50%x100%+0+0 +repage -unique-colors txt:- |
    awk '/#FF80FF/ { bright = 1 }
      { rgb = $2; gsub(/[()]/, "", rgb); split(rgb, c, ",") }
      c[1] >= 148 && c[1] <= 152 && c[2] >= 73 && c[2] <= 77 && c[3] >= 148 && c[3] <= 152 {
        dim = 1
      }
      END { exit !(bright && dim) }'
}
e2e_wait_for 10 both_markers || e2e_fail "the keys M and P placed no second marker"

# Closing it writes its place and choices; the program goes on.
xdotool windowclose "$analyser" 2>/dev/null || xdotool key --window "$analyser" alt+F4
e2e_escape
grep -q '^\[Analyser\]' "$work/app/Kalvinta.ini" || e2e_fail "no [Analyser] section was written"
