# Shared steps of the end-to-end tests: a private X server, the real program in a folder of its
# own with its settings file beside it, its controls clicked and looked at by name, waits on what
# can be seen, and screenshots kept in the test's output folder.
set -euo pipefail

# No test reaches the sound server of the desktop it runs on, by the program nor by ALSA's
# plugins: a test that wants a server starts its own (pulse_server.sh), which sets these anew.
export PULSE_SERVER=unix:/nonexistent/kalvinta-e2e PIPEWIRE_REMOTE=kalvinta-e2e-none

# What the test starts in the background runs tied to the test's shell: killed with it, however
# it ends. A test that its time limit kills gets no trap; without this its program and X server
# would run on for ever, holding its display and every file it inherited.
E2E_TIED=(setpriv --pdeathsig KILL)

# e2e_fail MESSAGE: ends the test as failed, leaving the screen as it was in E2E_OUT/failed.png
# when the test gave e2e_start_x an output folder.
e2e_fail() {
  echo "FAIL: $*" >&2
  if [ -n "${E2E_OUT:-}" ] && [ -n "${E2E_XVFB:-}" ]; then
    import -window root "$E2E_OUT/failed.png" || true
  fi
  exit 1
}

# e2e_wait_for SECONDS CONDITION...: runs the condition every tenth of a second until it holds;
# when it still does not after that many seconds, however long the condition itself takes, says
# what it waited for and returns 1, so that the caller adds what that means for its test.
e2e_wait_for() {
  local seconds=$1 end=$((SECONDS + $1))
  shift
  until "$@"; do
    if [ "$SECONDS" -ge "$end" ]; then
      echo "waited ${seconds} s in vain for: $*" >&2
      return 1
    fi
    sleep 0.1
  done
}

# e2e_start_x [OUTPUT_DIR]: starts Xvfb on a free display, of the size E2E_SCREEN (1024x768 unless
# set), with the further arguments E2E_XVFB_ARGS if set, and exports DISPLAY; a failure leaves its
# screenshot in OUTPUT_DIR. E2E_TMP is a folder for the screenshots that the waits take, removed
# by e2e_stop.
e2e_start_x() {
  E2E_OUT=${1:-}
  E2E_TMP=$(mktemp -d)
  # The input last chosen is kept in the state folder: the test's own, so that no run starts on
  # the input that another chose.
  export XDG_STATE_HOME="$E2E_TMP/state"
  mkfifo "$E2E_TMP/display"
  # -noreset: a server resets when its last client leaves, and refuses the next one meanwhile.
  # shellcheck disable=SC2086 # the further arguments are words
  "${E2E_TIED[@]}" Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1024x768}x24" -nolisten tcp -noreset \
    ${E2E_XVFB_ARGS:-} 3>"$E2E_TMP/display" 2>/dev/null &
  E2E_XVFB=$!
  local number
  read -r number <"$E2E_TMP/display"
  export DISPLAY=":$number"
}

# e2e_begin [OUTPUT_DIR]: how a test opens: the work folder $work, the output folder made, and
# e2e_end at the exit. A test with more to end sets a trap of its own that ends with e2e_end.
e2e_begin() {
  work=$(mktemp -d)
  [ -z "${1:-}" ] || mkdir -p "$1"
  trap e2e_end EXIT
  # A termination ends the test as a failure does, through the exit trap.
  trap 'exit 143' TERM
}

# e2e_end: ends what the test started, the sound server of pulse_server.sh too, and removes the
# work folder unless KEEP_WORK is set, to look at what the test left there.
e2e_end() {
  ! declare -F pulse_stop >/dev/null || pulse_stop
  e2e_stop
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}

# e2e_stop: ends what the test started.
e2e_stop() {
  [ -n "${E2E_APP:-}" ] && kill "$E2E_APP" 2>/dev/null || true
  [ -n "${E2E_FEEDER:-}" ] && kill "$E2E_FEEDER" 2>/dev/null || true
  [ -n "${E2E_XVFB:-}" ] && kill "$E2E_XVFB" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "${E2E_TMP:-}" ] && rm -rf "$E2E_TMP"
  return 0
}

# e2e_install PROGRAM DIR: the program in DIR, where its settings file will be looked for.
e2e_install() {
  mkdir -p "$2"
  cp "$1" "$2/Kalvinta"
}

# e2e_visible NAME [PID]: prints the id of a shown window of that name, of that process when one
# is given (two programs show windows of one name); fails when there is none.
e2e_visible() {
  local id
  id=$(xdotool search --all --onlyvisible ${2:+--pid "$2"} --name "^$1\$" 2>/dev/null | head -n 1 ||
    true)
  [ -n "$id" ] && echo "$id"
}

# e2e_window NAME: waits for a window of that name and prints its id.
e2e_window() { e2e_wait_for 10 e2e_visible "$1"; }

# e2e_key WINDOW KEY: a key pressed in that window. There is no window manager: the window
# takes the focus itself, and the key goes through the X server as a person's would.
e2e_key() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key "$2"
}

# e2e_shot FILE: a screenshot of the whole screen, as a person would see it.
e2e_shot() { import -window root "$1"; }

# e2e_wait_exit PID SECONDS: waits for the process to end and sets E2E_STATUS to its exit
# status; fails when it is still running after that many seconds. (Not in a subshell: only the
# shell that started the program can read its status.)
e2e_wait_exit() {
  e2e_wait_for "$2" e2e_ended "$1" || return 1
  E2E_STATUS=0
  wait "$1" || E2E_STATUS=$?
}
e2e_ended() { ! kill -0 "$1" 2>/dev/null; }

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
  "${E2E_TIED[@]}" "$1" feed "$2" "$3/feed.fifo" &
  E2E_FEEDER=$!
  # The program's listing opens the device once; the FIFO must have its writer by then, or the
  # open waits for one and the device is left out.
  local fifo
  fifo=$(readlink -f "$3/feed.fifo")
  feeder_holds_fifo() { ls -l "/proc/$E2E_FEEDER/fd" 2>/dev/null | grep -qF -- "$fifo"; }
  e2e_wait_for 10 feeder_holds_fifo || e2e_fail "the test feed did not open its FIFO"
}

# e2e_capture KEY=VALUE...: a [Capture] section of these keys, the recording that a settings file
# defines, to follow the file's other text.
e2e_capture() {
  printf '\n[Capture]\n'
  printf '%s\n' "$@"
}

# e2e_feed_settings DEFAULT_INI FILE CAPTURE_KEY...: the default settings on the test feed, with
# the debug log on and a [Capture] section of the keys given.
e2e_feed_settings() {
  local defaultIni=$1 file=$2
  shift 2
  { sed -e 's/^Debug=0/Debug=1/' -e 's/^Device Name=.*/Device Name=Kalvinta test feed/' \
        "$defaultIni"
    e2e_capture "$@"; } > "$file"
}

# The front panel's controls by name, each where the window's layout puts it in its parent
# (TSoundMeterLayout.cpp, whose places the layout test holds): name, parent, left, top, width,
# height. Parents come before their children; "-" is the window itself. ScopeTraces is no
# control: it is the scope below its legend line, where only the graticule and traces are drawn.
e2e_layout=(
  "ScrollBox1    -           0    0  522 522"
  "Oscilloscope  ScrollBox1  4    4  512 512"
  "ScopeTraces   Oscilloscope 0  36  512 476"
  "Panel2        -         528    4   42 544"
  "ChA           Panel2      8    4   23  16"
  "LZero         Panel2     10   24    7 241"
  "LGain         Panel2     26   24    7 116"
  "TrigLevelL    Panel2     26  148    7 116"
  "ChB           Panel2      8  268   23  16"
  "RZero         Panel2     10  288    7 241"
  "RGain         Panel2     26  288    7 116"
  "TrigLevelR    Panel2     26  412    7 116"
  "Panel4        -           4  528  520  20"
  "StatusBar1    Panel4      1    0  518  19"
  "Panel1        -         574    4  169 544"
  "ChannelL      Panel1      8    8  153  89"
  "ValueL        ChannelL    8   16   97  33"
  "FrequencyL    ChannelL    8   56   73  25"
  "ACactiveL     ChannelL   85   56   20  25"
  "L03           ChannelL  110   16   35  17"
  "L3            ChannelL  110   32   35  17"
  "L30           ChannelL  110   48   35  17"
  "L3A           ChannelL  110   64   35  17"
  "ChannelR      Panel1      7  104  154  89"
  "ValueR        ChannelR    8   16   97  33"
  "FrequencyR    ChannelR    8   56   73  25"
  "ACactiveR     ChannelR   85   56   20  25"
  "R03           ChannelR  110   16   35  17"
  "R3            ChannelR  110   32   35  17"
  "R30           ChannelR  110   48   35  17"
  "R3A           ChannelR  110   64   35  17"
  "WaveInDevices Panel1      6  200  155  21"
  "TriggerEnable Panel1      8  228  153  26"
  "TriggerL      Panel1      6  260   57  24"
  "Synchronized  Panel1     72  260   24  24"
  "TriggerR      Panel1    104  260   57  24"
  "TimeBase      Panel1      8  294  153  52"
  "T44k1         TimeBase    8   17   33  24"
  "T16k          TimeBase   43   17   33  24"
  "T6k           TimeBase   77   17   33  24"
  "T2k           TimeBase  112   17   33  24"
  "Definition    Panel1      6  352  155  26"
  "RawData       Panel1      6  384  155  26"
  "StartStop     Panel1      6  416   75  26"
  "Hold          Panel1     86  416   75  26"
  "Saving        Panel1      6  448  155  26"
  "About         Panel1      6  482   75  26"
  "Help          Panel1     86  482   75  26"
  "Close         Panel1      6  514  155  26"
)
# E2E_PLACE[NAME]: "left top width height" of the control in the window's own coordinates, its
# parents' offsets added up once here.
declare -A E2E_PLACE=([-]="0 0 744 549")
e2e_add_places() {
  local line name parent left top width height parentLeft parentTop
  for line in "${e2e_layout[@]}"; do
    read -r name parent left top width height <<<"$line"
    read -r parentLeft parentTop _ <<<"${E2E_PLACE[$parent]}"
    E2E_PLACE[$name]="$((parentLeft + left)) $((parentTop + top)) $width $height"
  done
}
e2e_add_places

# e2e_place CONTROL: sets E2E_LEFT, E2E_TOP, E2E_WIDTH and E2E_HEIGHT to the control's place in
# the window, and E2E_CX, E2E_CY to its centre, in screen pixels: the layout's places times
# QT_SCALE_FACTOR when the program runs with one.
e2e_place() {
  [ -n "${E2E_PLACE[$1]:-}" ] || e2e_fail "no control $1 in the table of the front panel"
  read -r E2E_LEFT E2E_TOP E2E_WIDTH E2E_HEIGHT E2E_CX E2E_CY < <(
    awk -v f="${QT_SCALE_FACTOR:-1}" -v place="${E2E_PLACE[$1]}" 'BEGIN {
      split(place, p, " ")
      left = int(p[1] * f + 0.5); right = int((p[1] + p[3]) * f + 0.5)
      top = int(p[2] * f + 0.5); bottom = int((p[2] + p[4]) * f + 0.5)
      printf "%d %d %d %d %d %d\n", left, top, right - left, bottom - top,
             int((p[1] + p[3] / 2) * f), int((p[2] + p[4] / 2) * f)
    }')
}

# e2e_click CONTROL: a click in the middle of that control of the main window, E2E_WINDOW.
e2e_click() {
  e2e_place "$1"
  # On top first, as a person's click brings it: two programs' windows lie on one another.
  xdotool windowraise "$E2E_WINDOW"
  xdotool mousemove --window "$E2E_WINDOW" "$E2E_CX" "$E2E_CY" click 1
}

# e2e_rest: the pointer on the status bar, away from any hover look and hint.
e2e_rest() {
  e2e_place StatusBar1
  xdotool mousemove --window "$E2E_WINDOW" "$E2E_CX" "$E2E_CY"
}

# e2e_rect CONTROL: where the control of the main window is on the screen, as an ImageMagick
# geometry; the window stays where it was first shown (E2E_X, E2E_Y), for there is no window
# manager to move it.
e2e_rect() {
  e2e_place "$1"
  echo "${E2E_WIDTH}x${E2E_HEIGHT}+$((E2E_X + E2E_LEFT))+$((E2E_Y + E2E_TOP))"
}

# e2e_crop SHOT CONTROL: the control's pixels in a screenshot, as raw RGB.
e2e_crop() { convert "$1" -crop "$(e2e_rect "$2")" +repage rgb:-; }

# e2e_same SHOT1 SHOT2 CONTROL: the control looks the same in both screenshots.
e2e_same() { cmp -s <(e2e_crop "$1" "$3") <(e2e_crop "$2" "$3"); }

# e2e_colours SHOT CONTROL: the colours in the control's part of a screenshot, one "#RRGGBB"
# a line.
e2e_colours() {
  convert "$1" -crop "$(e2e_rect "$2")" +repage -unique-colors txt:- |
    { grep -o '#[0-9A-F]\{6\}' || true; }
}

# e2e_pixel SHOT CONTROL: the colour in the middle of the control in a screenshot, as "r,g,b".
e2e_pixel() {
  e2e_place "$2"
  local at="p{$((E2E_X + E2E_CX)),$((E2E_Y + E2E_CY))}"
  convert "$1" -format "%[fx:int(255*$at.r)],%[fx:int(255*$at.g)],%[fx:int(255*$at.b)]" info:
}

# e2e_drawn: the main window is on the screen with its panel drawn: the readout of channel A
# shows its teal face.
e2e_drawn() {
  e2e_shot "$E2E_TMP/drawn.png"
  e2e_colours "$E2E_TMP/drawn.png" ValueL | grep -q '^#008080$'
}

# e2e_looks_as SHOT CONTROL: the control looks now as it does in SHOT; e2e_changes SHOT
# CONTROL: it does not. Each leaves the screenshot it takes in E2E_TMP/now.png.
e2e_looks_as() {
  e2e_shot "$E2E_TMP/now.png"
  e2e_same "$1" "$E2E_TMP/now.png" "$2"
}
e2e_changes() { ! e2e_looks_as "$@"; }

# e2e_settled SHOT CONTROL: a screenshot in SHOT, true when the control looks in it as in the one
# before (the hover look gone, the repaint done); polled, it takes screenshots until it does.
e2e_settled() {
  [ -f "$1" ] && mv "$1" "$E2E_TMP/before.png"
  e2e_shot "$1"
  [ -f "$E2E_TMP/before.png" ] && e2e_same "$E2E_TMP/before.png" "$1" "$2"
}

# e2e_click_saving: a click on the Saving button that keeps a screenshot of it from before in
# E2E_TMP/saving-idle.png, taken with the pointer at rest, so that no hover look tells it apart
# later.
e2e_click_saving() {
  e2e_rest
  rm -f "$E2E_TMP/saving-idle.png"
  e2e_wait_for 10 e2e_settled "$E2E_TMP/saving-idle.png" Saving ||
    e2e_fail "the Saving button does not settle with the pointer away"
  e2e_click Saving
}

# e2e_await_recording NAME [SECONDS]: the recording under way, then ended by itself within that
# many seconds (30 unless given), told by the Saving button: down and red while it runs, as
# before the click once it has ended. Screenshots of both in E2E_OUT/NAME-running.png and
# NAME-ended.png.
e2e_await_recording() {
  e2e_rest
  e2e_wait_for 10 e2e_changes "$E2E_TMP/saving-idle.png" Saving ||
    e2e_fail "$1: the Saving button does not show a recording"
  cp "$E2E_TMP/now.png" "$E2E_OUT/$1-running.png"
  e2e_wait_for "${2:-30}" e2e_looks_as "$E2E_TMP/saving-idle.png" Saving ||
    e2e_fail "$1: the recording did not end by itself"
  cp "$E2E_TMP/now.png" "$E2E_OUT/$1-ended.png"
}

# e2e_escape [WINDOW]: Escape in that window (the main window when none is given) ends the
# program started as E2E_APP, with success.
e2e_escape() {
  e2e_key "${1:-$E2E_WINDOW}" Escape
  e2e_wait_exit "$E2E_APP" 10 || e2e_fail "Escape did not end the program"
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "the program ended with status $E2E_STATUS"
  E2E_APP=""
}

# e2e_run DIR [SETUP...]: starts the program installed in DIR as E2E_APP, after the SETUP
# command (such as a ulimit) in its own shell, and waits for its main window, E2E_WINDOW at
# (E2E_X, E2E_Y) on the screen, to be drawn; without one, the debug log tells why.
e2e_run() {
  local dir=$1
  shift
  (cd "$dir" && { [ $# -eq 0 ] || "$@"; } && exec "${E2E_TIED[@]}" ./Kalvinta) & E2E_APP=$!
  E2E_WINDOW=$(e2e_wait_for 10 e2e_visible "Kalvinta and Devidozava" "$E2E_APP") || {
    cat "$dir/log.txt" >&2 || true
    e2e_fail "the main window did not appear"
  }
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW")"
  E2E_X=$X E2E_Y=$Y
  e2e_wait_for 10 e2e_drawn || e2e_fail "the main window was not drawn"
}
