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
