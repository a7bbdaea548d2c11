#!/usr/bin/env bash
# The line of a sound server's source that the program turns up is the user's: it is given back
# as soon as the program leaves the source for another input, and after a run that was killed
# (which can give back nothing itself), at the next start, from the journal that run kept in
# the session's runtime folder.
#   mixer_lines_test.sh PROGRAM DEFAULT_INI OUTPUT_DIR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pulse_server.sh"
program=$1 defaultIni=$2 out=$3
pulse_required
e2e_begin "$out"
export LC_ALL=C.UTF-8

e2e_start_x "$out"
pulse_start "$work/pulse"
journal=$XDG_RUNTIME_DIR/kalvinta
pactl set-source-volume kd_source 19661
pactl set-source-mute kd_source 1
as_the_user_had() {
  pulse_source Volume | grep -q '19661 /  30%.*19661 /  30%' && [ "$(pulse_source Mute)" = yes ]
}
at_full() {
  pulse_source Volume | grep -q '65536 / 100%.*65536 / 100%' && [ "$(pulse_source Mute)" = no ]
}
journal_kept() { compgen -G "$journal/lines-*" >/dev/null; }
# pick KEY: the entry of the device box that KEY goes to (Home: the server's first source,
# kd_source; End: the generator).
pick() {
  local window=$E2E_WINDOW
  e2e_click WaveInDevices
  list_open() { xdotool search --onlyvisible --class Kalvinta 2>/dev/null | grep -vqx "$window"; }
  e2e_wait_for 10 list_open || e2e_fail "the device box did not open its list"
  xdotool key "$1" Return
}

e2e_install "$program" "$work/app"
sed -e 's/^Device Name=.*/Device Name=Kalvinta Line In/' "$defaultIni" > "$work/app/Kalvinta.ini"
e2e_run "$work/app"
at_full || e2e_fail "the source of the settings is not at full volume: $(pulse_source Volume)"
journal_kept || e2e_fail "no journal of the line turned up while the program runs"

pick End
e2e_wait_for 10 as_the_user_had ||
  e2e_fail "the source left for the generator was not given back: $(pulse_source Volume)"
journal_kept && e2e_fail "a journal is left although every line was given back"

pick Home
e2e_wait_for 10 at_full || e2e_fail "the source chosen again is not at full volume"
kill -KILL "$E2E_APP"
wait "$E2E_APP" 2>/dev/null || true
E2E_APP=""
at_full || e2e_fail "the source changed when the program was killed"
journal_kept || e2e_fail "the killed run left no journal"

# The next start is on the generator: the source gets back what the user had. (Without the
# input last chosen, which the default settings would start on.)
cp "$defaultIni" "$work/app/Kalvinta.ini"
rm -f "$XDG_STATE_HOME/kalvinta/last-input"
e2e_run "$work/app"
e2e_wait_for 10 as_the_user_had ||
  e2e_fail "the next start did not give back what the killed run set: $(pulse_source Volume)"
journal_kept && e2e_fail "the killed run's journal is still there"
e2e_escape
echo "PASS: lines given back when left, and after a kill at the next start"
