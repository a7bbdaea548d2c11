#!/usr/bin/env bash
# The sound server hung, then killed and started again under the real program ROUNDS times (10
# unless given): the end-to-end test of that with more rounds than the test run takes. It prints
# how soon the hung server was said and how soon Escape ended the program meanwhile, then a line
# for each round (the server killed during a capture, started again, the time base changed,
# Start pressed and the source picked again) that the program stayed up through and measured
# again.
#   bench/pulse-restart.sh BUILD_DIR [ROUNDS]
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: pulse-restart.sh BUILD_DIR [ROUNDS]}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$root/tests/e2e/pulse_restart_test.sh" "$build/Kalvinta" "$root/settings/Kalvinta.default.ini" \
  "$build/tests/e2e/kalvinta-e2e-signal" "$out" "${2:-10}"
