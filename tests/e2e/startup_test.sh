#!/usr/bin/env bash
# The real program under a real X server: the refusal of settings without device names, the
# per-user settings file made on the first start and kept after, the front panel on the signal
# generator, Start making buffers flow, Escape ending it.
#   startup_test.sh PROGRAM DEFAULT_INI OUTPUT_DIR
source "$(dirname "$0")/lib.sh"
program=$1 defaultIni=$2 out=$3
e2e_begin "$out"
e2e_start_x "$out"

# --help and --version answer without a display, and an unknown option is refused with status 2.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
"${nodisplay[@]}" "$program" --help >"$work/help.txt" || e2e_fail "--help failed"
grep -q -- '--version' "$work/help.txt" || e2e_fail "--help does not name --version"
"${nodisplay[@]}" "$program" --version | grep -q '^Kalvinta [0-9]' || e2e_fail "--version failed"
status=0
"${nodisplay[@]}" "$program" --bogus 2>"$work/bogus.txt" || status=$?
[ "$status" = 2 ] && grep -q -- "--bogus" "$work/bogus.txt" ||
  e2e_fail "an unknown option gave status $status: $(cat "$work/bogus.txt")"

# The per-user settings file, in a folder of the test's own.
export XDG_CONFIG_HOME="$work/config"
userIni="$XDG_CONFIG_HOME/kalvinta/Kalvinta.ini"

# A per-user settings file without the device names: the message box, and after OK the program
# ends without its window.
e2e_install "$program" "$work/bare"
mkdir -p "$(dirname "$userIni")"
printf '[Program]\nDebug=0\n' > "$userIni"
(cd "$work/bare" && exec "${E2E_TIED[@]}" ./Kalvinta) & E2E_APP=$!
box=$(e2e_window "Kalvinta and Devidozava") || e2e_fail "no message box without device names"
e2e_shot "$out/no-settings.png"
e2e_key "$box" Return
e2e_wait_exit "$E2E_APP" 10 || e2e_fail "the program did not end after the message"
[ "$E2E_STATUS" -ne 0 ] || e2e_fail "ending for want of settings reported success"
E2E_APP=""

# No settings file at all: the first start writes the default one and shows the front panel.
rm -rf "$XDG_CONFIG_HOME"
e2e_run "$work/bare"
e2e_escape "$E2E_WINDOW"
cmp -s "$defaultIni" "$userIni" || e2e_fail "the first start did not write the default settings"
# A second start reads the changed file and leaves it as it is.
printf '[Visible]\nCaption=Changed caption\n' >> "$userIni"
cp "$userIni" "$work/changed.ini"
(cd "$work/bare" && exec "${E2E_TIED[@]}" ./Kalvinta) & E2E_APP=$!
window=$(e2e_window "Changed caption") || e2e_fail "the second start did not read the changed file"
e2e_escape "$window"
cmp -s "$work/changed.ini" "$userIni" || e2e_fail "a start changed the per-user settings file"

# The default settings beside the program, a portable copy that the per-user file does not
# override: the front panel on the signal generator, with the debug log on.
e2e_install "$program" "$work/app"
{ sed 's/^Debug=0/Debug=1/' "$defaultIni"
  printf '\n[Capture]\nNameOfFile=readouts.csv\nSamplingType=CSV\nCaptureTime=1\n'
  printf 'TimeMeasure=s\nSamplingPeriod=1\n'; } > "$work/app/Kalvinta.ini"
e2e_run "$work/app"
read -r width height < <(xdotool getwindowgeometry "$E2E_WINDOW" | awk '/Geometry/ {split($2, s, "x"); print s[1], s[2]}')
[ "$width" = 744 ] && [ "$height" = 549 ] || e2e_fail "client area is ${width}x${height}, not 744x549"
e2e_shot "$out/front-panel.png"

# Start: the readout of channel A no longer shows the start-up text.
e2e_click StartStop
e2e_wait_for 10 e2e_changes "$out/front-panel.png" ValueL ||
  e2e_fail "the readout of channel A did not change after Start"
cp "$E2E_TMP/now.png" "$out/running.png"

# The trigger on channel A: the lamp between the source buttons lights yellow, and the scope
# shows the generator's yellow sine and aqua square over the teal graticule.
e2e_click TriggerEnable
triggered() {
  e2e_shot "$out/triggered.png"
  lamp=$(e2e_pixel "$out/triggered.png" Synchronized)
  colours=$(e2e_colours "$out/triggered.png" ScopeTraces)
  [ "$lamp" = "255,255,0" ] && grep -q '#FFFF00' <<<"$colours" &&
    grep -q '#00FFFF' <<<"$colours" && grep -q '#008080' <<<"$colours"
}
e2e_wait_for 10 triggered || {
  [ "$lamp" = "255,255,0" ] || e2e_fail "the trigger lamp is $lamp, not yellow"
  for colour in '#FFFF00' '#00FFFF' '#008080'; do
    grep -q "$colour" <<<"$colours" || e2e_fail "the scope picture has no $colour"
  done
}

# The readouts are the generator's: A a sine of 7542 counts (mean of |s| 4801 counts), B a
# square of 4000, at 0.3 V per 16000 counts: 0.090 V and 0.075 V. A sampled recording of 1 s at
# 1/4 s writes them as the panel shows them.
e2e_click Saving
csv="$work/app/readouts.csv"
e2e_wait_for 10 grep -q '^1;' "$csv" || e2e_fail "the sampled recording did not reach 1 s"
printf 'time;A;B;\r\n0.25;0.090V;0.075V\r\n0.5;0.090V;0.075V\r\n0.75;0.090V;0.075V\r\n1;0.090V;0.075V\r\n' |
  cmp -s - "$csv" || { cat "$csv" >&2; e2e_fail "the readouts are not the generator's"; }

e2e_escape
log="$work/app/log.txt"
[ "$(head -n 2 "$log")" = "Kalvinta.ini file was read."$'\r\n'"$work/app/Kalvinta.ini"$'\r' ] ||
  e2e_fail "the debug log does not begin with the settings file beside the program"
# The start-up block runs unbroken from its first line to its end, whatever the sound libraries
# said meanwhile (they follow it), and every line of the log ends in CR LF.
start=$(grep -n -m 1 $'^WaveInGetNumDevs = ' "$log" | cut -d: -f1)
end=$(grep -n -m 1 $'^FormCreate section completed...\r$' "$log" | cut -d: -f1)
[ "$start" = 3 ] && [ -n "$end" ] || e2e_fail "the debug log lacks the start-up block"
if sed -n "${start},${end}p" "$log" | grep -Ev $'^(WaveInGetNumDevs|NoOfInputs|WaveInName|SelectedDevice|SBName|New SBName|MixerName|CurrentMixer|Recording|All mixer|Mixer\\.Destinations|LineIn|IsCalibrated|Going to start|Done Open|FormCreate|=+\r$|\r$)'; then
  e2e_fail "a line of another's is inside the start-up block"
fi
[ "$(grep -c $'\r$' "$log")" = "$(wc -l <"$log")" ] || e2e_fail "a line of the log lacks its CR"
