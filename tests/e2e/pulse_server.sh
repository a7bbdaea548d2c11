# A private sound server for the end-to-end tests and the benchmarks, of the kind the machine
# has: PulseAudio where it is installed, else PipeWire with its pulse server and WirePlumber. Its
# home, cookie, runtime files, configuration and sockets are in a folder of its own, so that
# nothing reaches the real home or a desktop's session. Sourced after lib.sh.
#
# pulse_start DIR: starts the server and exports what its clients need; E2E_PULSE is the process
# that the clients talk to. Its sources: the pipe source kd_source, "Kalvinta Line In", which
# reads DIR/source.fifo (44100 Hz stereo signed 16-bit), then the monitor of the null sink
# kd_sink, "Monitor of Kalvinta Output".
pulse_config=$(cd "$(dirname "${BASH_SOURCE[0]}")/../unit/mixer" && pwd)
E2E_PULSE="" E2E_PULSE_OTHERS=()

# pulse_installed: a server of either kind can be started here.
pulse_installed() {
  command -v pulseaudio >/dev/null ||
    { command -v pipewire && command -v pipewire-pulse && command -v wireplumber; } >/dev/null
}

# pulse_required: skips the test (status 77) where no sound server can be started.
pulse_required() {
  pulse_installed ||
    { echo "SKIP: neither PulseAudio nor PipeWire's pulse server is installed"; exit 77; }
}

pulse_start() {
  local dir=$1
  pulse_stop
  mkdir -p -m 700 "$dir/runtime" "$dir/xdg" "$dir/config" "$dir/state"
  export HOME=$dir PULSE_COOKIE=$dir/cookie PULSE_RUNTIME_PATH=$dir/runtime
  export PULSE_SERVER=unix:$dir/runtime/native
  export XDG_RUNTIME_DIR=$dir/xdg XDG_CONFIG_HOME=$dir/config XDG_STATE_HOME=$dir/state
  # Where PipeWire's programs meet, whatever a desktop's session has set.
  export PIPEWIRE_RUNTIME_DIR=$dir/xdg PIPEWIRE_REMOTE=pipewire-0 PIPEWIRE_CORE=pipewire-0
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/no-bus
  if command -v pulseaudio >/dev/null; then
    # No CPU limit: on a machine busy with a parallel test run the server would abort itself
    # for the time it spent, taking the test's input with it.
    echo "load-module module-native-protocol-unix socket=$dir/runtime/native auth-anonymous=1" \
      > "$dir/server.pa"
    "${E2E_TIED[@]}" pulseaudio -n -F "$dir/server.pa" --daemonize=no --exit-idle-time=-1 --system=false \
      --use-pid-file=false --realtime=false --high-priority=false --no-cpu-limit \
      </dev/null >"$dir/server.log" 2>&1 &
    E2E_PULSE=$!
  else
    mkdir -p "$dir/config/wireplumber/main.lua.d"
    cp "$pulse_config/PulseServer.wireplumber.conf" "$dir/config/wireplumber/wireplumber.conf"
    cp "$pulse_config/PulseServer.wireplumber.lua" "$dir/config/wireplumber/main.lua.d/60-test.lua"
    "${E2E_TIED[@]}" pipewire -c "$pulse_config/PulseServer.pipewire.conf" </dev/null >"$dir/pipewire.log" 2>&1 &
    E2E_PULSE_OTHERS+=($!)
    # The session manager and the pulse server give up at once when the graph is not there yet.
    e2e_wait_for 10 test -S "$dir/xdg/pipewire-0" || { cat "$dir/pipewire.log" >&2; e2e_fail "no PipeWire"; }
    "${E2E_TIED[@]}" wireplumber </dev/null >"$dir/wireplumber.log" 2>&1 &
    E2E_PULSE_OTHERS+=($!)
    "${E2E_TIED[@]}" pipewire-pulse -c "$pulse_config/PulseServer.pipewire-pulse.conf" </dev/null \
      >"$dir/server.log" 2>&1 &
    E2E_PULSE=$!
  fi
  e2e_wait_for 10 pactl info >/dev/null 2>&1 || { cat "$dir/server.log" >&2; e2e_fail "no sound server"; }
  # At the graph's rate, which PipeWire's pulse server would not give it by itself.
  pulse_configure load-module module-null-sink sink_name=kd_sink rate=44100 channels=2 \
    "sink_properties=\"device.description='Kalvinta Output'\""
  pulse_configure load-module module-pipe-source source_name=kd_source file="$dir/source.fifo" \
    format=s16le rate=44100 channels=2 "source_properties=\"device.description='Kalvinta Line In'\""
  # On PipeWire the default is the session manager's to keep, refused until it is ready.
  pulse_configure set-default-source kd_source
}

# pulse_alsa_default DIR: ALSA's default capture device leads to the server started in DIR, as on
# a desktop, through the pulse plugin of ALSA's plugins (libasound2-plugins).
pulse_alsa_default() {
  printf '%s\n' '</usr/share/alsa/alsa.conf>' 'pcm.!default { type pulse }' \
    'ctl.!default { type pulse }' > "$1/asoundrc"
  export ALSA_CONFIG_PATH="$1/asoundrc"
}

# pulse_configure ARGUMENTS...: runs pactl until the server takes it.
pulse_configure() {
  e2e_wait_for 10 pactl "$@" >/dev/null 2>&1 || e2e_fail "the sound server refused: pactl $*"
}

# pulse_stop: ends what pulse_start started and is still running, the pulse server first.
pulse_stop() {
  local pid
  for pid in ${E2E_PULSE:-} $(printf '%s\n' "${E2E_PULSE_OTHERS[@]}" | tac); do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  E2E_PULSE="" E2E_PULSE_OTHERS=()
}

# pulse_source FIELD: the field of kd_source as pactl lists it ("Volume", "Mute").
pulse_source() {
  pactl list sources | awk -v field="$1" '
    /^\tName: / { mine = ($2 == "kd_source") }
    mine && index($0, "\t" field ": ") == 1 { sub("^\t" field ": ", ""); print; exit }'
}
