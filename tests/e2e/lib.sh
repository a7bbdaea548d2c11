# Shared steps of the end-to-end tests: a private X server, the real program in a folder of its
# own with its settings file beside it, and screenshots kept in the test's output folder.
set -euo pipefail

e2e_fail() { echo "FAIL: $*" >&2; exit 1; }

# e2e_start_x: starts Xvfb on a free display and exports DISPLAY.
e2e_start_x() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
  E2E_XVFB=$!
  local number
  read -r number <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$number"
}

# e2e_stop: ends what the test started.
e2e_stop() {
  [ -n "${E2E_APP:-}" ] && kill "$E2E_APP" 2>/dev/null || true
  [ -n "${E2E_FEEDER:-}" ] && kill "$E2E_FEEDER" 2>/dev/null || true
  [ -n "${E2E_XVFB:-}" ] && kill "$E2E_XVFB" 2>/dev/null || true
  wait 2>/dev/null || true
}

# e2e_install PROGRAM DIR: the program in DIR, where its settings file will be looked for.
e2e_install() {
  mkdir -p "$2"
  cp "$1" "$2/Kalvinta"
}

# e2e_window NAME: waits for a window of that name and prints its id.
e2e_window() {
  local id=""
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# e2e_key WINDOW KEY: a key pressed in that window. There is no window manager: the window
# takes the focus itself, and the key goes through the X server as a person's would.
e2e_key() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key "$2"
}

# e2e_shot FILE: a screenshot of the whole screen, as a person would see it.
e2e_shot() { import -window root "$1"; }

# e2e_pixel FILE X Y: the colour of one pixel of a screenshot, as "r,g,b".
e2e_pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }

# e2e_wait_exit PID SECONDS: waits for the process to end and sets E2E_STATUS to its exit
# status; fails when it is still running after that many seconds. (Not in a subshell: only the
# shell that started the program can read its status.)
e2e_wait_exit() {
  for _ in $(seq 1 $(($2 * 10))); do
    if ! kill -0 "$1" 2>/dev/null; then
      E2E_STATUS=0
      wait "$1" || E2E_STATUS=$?
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# e2e_poll SECONDS COMMAND...: runs the command every tenth of a second until it succeeds; fails
# when it still has not after that many seconds, however long the command itself takes.
e2e_poll() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# e2e_test_pcm SIGNAL_TOOL RAW DIR: the capture device "Kalvinta test feed" through
# ALSA_CONFIG_PATH: ALSA's file plugin reading a FIFO in DIR that SIGNAL_TOOL feeds with RAW
# (44100 Hz stereo) one period at a time at the real rate, behind a plug that offers 44100 Hz
# only, so that the slower time bases go through the program's own rate conversion. The feed
# runs until e2e_stop; it holds the FIFO open, so the program may open the device at any time.
e2e_test_pcm() {
  mkfifo "$3/feed.fifo"
  cat > "$3/asoundrc" <<CONFIG
</usr/share/alsa/alsa.conf>
pcm.kalvinta_e2e_feed {
  type file
  slave.pcm null
  file "/dev/null"
  infile "$3/feed.fifo"
  format raw
}
pcm.kalvinta_e2e_44100 {
  type plug
  slave { pcm "kalvinta_e2e_feed"; rate 44100 }
  hint { show on; description "Kalvinta test feed" }
}
CONFIG
  export ALSA_CONFIG_PATH="$3/asoundrc"
  "$1" feed "$2" "$3/feed.fifo" &
  E2E_FEEDER=$!
  # The program's listing opens the device once; the FIFO must have its writer by then, or the
  # open waits for one and the device is left out.
  local fifo
  fifo=$(readlink -f "$3/feed.fifo")
  feeder_holds_fifo() { ls -l "/proc/$E2E_FEEDER/fd" 2>/dev/null | grep -qF -- "$fifo"; }
  e2e_poll 10 feeder_holds_fifo || e2e_fail "the test feed did not open its FIFO"
}

# e2e_feed_settings DEFAULT_INI FILE CAPTURE_KEY...: the default settings on the test feed, with
# the debug log on and a [Capture] section of the keys given.
e2e_feed_settings() {
  local defaultIni=$1 file=$2
  shift 2
  { sed -e 's/^Debug=0/Debug=1/' -e 's/^Device Name=.*/Device Name=Kalvinta test feed/' \
        "$defaultIni"
    printf '\n[Capture]\n'
    printf '%s\n' "$@"; } > "$file"
}

# e2e_click_panel WINDOW LEFT TOP WIDTH HEIGHT: a click in the middle of a control of the
# control column, which sits at (574, 4) in the window.
e2e_click_panel() {
  xdotool mousemove --window "$1" $((574 + $2 + $4 / 2)) $((4 + $3 + $5 / 2)) click 1
}

# e2e_escape WINDOW: Escape ends the program started as E2E_APP, with success.
e2e_escape() {
  e2e_key "$1" Escape
  e2e_wait_exit "$E2E_APP" 10 || e2e_fail "Escape did not end the program"
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "the program ended with status $E2E_STATUS"
  E2E_APP=""
}

# e2e_run DIR: starts the program installed in DIR as E2E_APP and waits for its main window,
# E2E_WINDOW; without one, the debug log tells why.
e2e_run() {
  (cd "$1" && exec ./Kalvinta) & E2E_APP=$!
  E2E_WINDOW=$(e2e_window "Kalvinta and Devidozava") || {
    cat "$1/log.txt" >&2 || true
    e2e_fail "the main window did not appear"
  }
}

# e2e_same_readout_a SHOT1 SHOT2: the readout of channel A (its panel at 574+8+8, 4+8+16 in
# the window, whose origin the caller has in X and Y) looks the same in both screenshots.
e2e_same_readout_a() {
  cmp -s <(convert "$1" -crop "97x33+$((X + 598))+$((Y + 28))" rgb:-) \
         <(convert "$2" -crop "97x33+$((X + 598))+$((Y + 28))" rgb:-)
}

# e2e_rest WINDOW: the pointer on the status bar, away from any hover look and hint.
e2e_rest() { xdotool mousemove --window "$1" 300 540; }
