#!/usr/bin/env bash
# The same settings file and WAV give the same readouts in a German locale as in the C locale:
# MaxVoltage=0.25 once read as the default 0.1 under de_DE.UTF-8, without a word. Only the
# decimal separator of the readouts differs, as the locale says.
#   settings_locale_test.sh MEASURE_TOOL SIGNAL_TOOL DEFAULT_INI LOCALES_DIR
set -euo pipefail
measureTool=$1 signalTool=$2 defaultIni=$3 locales=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$signalTool" write meter 2 "$work/meter.raw"
sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/meter.raw" "$work/meter.wav"
sed -e 's/^MaxVoltage=.*/MaxVoltage=0.25/' -e 's/^CalFactorL=10$/CalFactorL=10,0/' \
  "$defaultIni" > "$work/Kalvinta.ini"

LC_ALL=C "$measureTool" --ini "$work/Kalvinta.ini" "$work/meter.wav" > "$work/c.txt" 2> "$work/c.err"
LOCPATH=$locales LC_ALL=de_DE.UTF-8 "$measureTool" --ini "$work/Kalvinta.ini" "$work/meter.wav" \
  > "$work/de.txt" 2> "$work/de.err"

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -s "$work/c.err" ] || [ -s "$work/de.err" ] && { cat "$work/c.err" "$work/de.err" >&2; fail "warnings"; }
# With 0.25 V for 16000 counts, the meter signal's 7633 counts on A read 0.119 V.
head -n 2 "$work/c.txt" | tail -n 1 | grep -qF $'\t0.119V' || { cat "$work/c.txt" >&2; fail "C: not 0.119V"; }
head -n 2 "$work/de.txt" | tail -n 1 | grep -qF $'\t0,119V' || { cat "$work/de.txt" >&2; fail "German: not 0,119V"; }
cmp -s "$work/c.txt" <(tr , . < "$work/de.txt") || {
  diff "$work/c.txt" <(tr , . < "$work/de.txt") >&2 || true
  fail "the readouts differ between the locales"
}
echo "the same readouts in both locales: $(head -n 2 "$work/de.txt" | tail -n 1 | cut -f 4-7)"
