#!/usr/bin/env bash
# The stimulus side beside the capture's, from one run: the capture's figures (program-cpu.sh:
# the real program on its signal generator at 44100 Hz), then, on a private sound server, the
# 31-point sweep (20 Hz to 20 kHz, 10 a decade, at 44100 Hz) played into its null sink and
# measured from its monitor, timed from Start to the last point, and the generator playing a
# sine into the sink, its CPU time as a share of one core. Build with the release preset for
# the figures. Prints figures; asserts nothing.
#   bench/response-bench.sh BUILD_DIR [SECONDS]
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/e2e/lib.sh"
source "$root/tests/e2e/pulse_server.sh"
build=${1:?usage: response-bench.sh BUILD_DIR [SECONDS]}
seconds=${2:-10}
[ -x "$build/bench/response_bench" ] || e2e_fail "no $build/bench/response_bench: build it first"
pulse_installed || e2e_fail "no sound server is installed"

echo "== the capture"
"$root/bench/program-cpu.sh" "$build" "$seconds" || e2e_fail "program-cpu.sh failed"

echo "== the stimulus"
work=$(mktemp -d)
trap 'pulse_stop; rm -rf "$work"' EXIT
pulse_start "$work/server"
"$build/bench/response_bench" "$seconds"
