# A private PulseAudio server for the end-to-end tests and the benchmarks, with its home,
# cookie, runtime files and socket in a folder of its own, so that nothing reaches the real
# home or a desktop's server. Sourced after lib.sh.
#
# pulse_start DIR: starts the server as E2E_PULSE and exports what its clients need. Its sources:
# the pipe source kd_source, "Kalvinta Line In", which reads DIR/source.fifo (44100 Hz stereo
# signed 16-bit), then the monitor of the null sink kd_sink, "Monitor of Kalvinta Output".
pulse_start() {
  local dir=$1
  mkdir -p -m 700 "$dir/runtime" "$dir/xdg" "$dir/config"
  export HOME=$dir PULSE_COOKIE=$dir/cookie PULSE_RUNTIME_PATH=$dir/runtime
  export XDG_RUNTIME_DIR=$dir/xdg XDG_CONFIG_HOME=$dir/config PULSE_SERVER=unix:$dir/native
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/no-bus
  cat > "$dir/server.pa" <<SCRIPT
load-module module-native-protocol-unix socket=$dir/native auth-anonymous=1
load-module module-null-sink sink_name=kd_sink sink_properties=device.description="Kalvinta\ Output"
load-module module-pipe-source source_name=kd_source file=$dir/source.fifo format=s16le rate=44100 channels=2 source_properties=device.description="Kalvinta\ Line\ In"
set-default-source kd_source
SCRIPT
  pulseaudio -n -F "$dir/server.pa" --daemonize=no --exit-idle-time=-1 --system=false \
    --use-pid-file=false --realtime=false --high-priority=false </dev/null >"$dir/server.log" 2>&1 &
  E2E_PULSE=$!
  e2e_wait_for 10 pactl info >/dev/null 2>&1 || { cat "$dir/server.log" >&2; e2e_fail "no PulseAudio server"; }
}

# pulse_stop: ends the server that pulse_start started.
pulse_stop() {
  [ -n "${E2E_PULSE:-}" ] && kill "$E2E_PULSE" 2>/dev/null && wait "$E2E_PULSE" 2>/dev/null
  E2E_PULSE=""
}

# pulse_source FIELD: the field of kd_source as pactl lists it ("Volume", "Mute").
pulse_source() {
  pactl list sources | awk -v field="$1" '
    /^\tName: / { mine = ($2 == "kd_source") }
    mine && index($0, "\t" field ": ") == 1 { sub("^\t" field ": ", ""); print; exit }'
}
