#!/usr/bin/env bash
# The sound server killed and started again under the real program, ROUNDS times (10 unless
# given), then hung: the end-to-end test of that with more rounds than the test run takes. Each
# round kills the server during a capture, starts it again, changes the time base, presses
# Start and picks the source again; it prints a line for each round that the program stayed up
# through and measured again, then how soon the hung server was said and how soon Escape ended
# the program.
#   bench/pulse-restart.sh BUILD_DIR [ROUNDS]
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: pulse-restart.sh BUILD_DIR [ROUNDS]}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$root/tests/e2e/pulse_restart_test.sh" "$build/Kalvinta" "$root/settings/Kalvinta.default.ini" \
  "$build/tests/e2e/kalvinta-e2e-signal" "$out" "${2:-10}"
