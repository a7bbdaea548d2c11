#!/usr/bin/env bash
# A power cut during a recording, as near as a test can come: the real program records on the
# signal generator into an ext4 file system on a loop device, and 5 s in the raw image is copied
# without unmounting or syncing, as the disk would hold it if the power went then. The copy,
# checked and repaired as at the next boot, must hold at least 2 s of the WAV recording and of
# the CSV recording (1/4 s period) that ran at the same time. Skipped (status 77) where no loop
# device can be mounted.
#   power_cut_test.sh PROGRAM DEFAULT_INI OUTPUT_DIR
source "$(dirname "$0")/lib.sh"
program=$1 defaultIni=$2 out=$3
e2e_begin "$out"
mnt="$work/mnt"
# The program first, which holds files open on the mount.
trap 'e2e_stop; umount "$mnt" 2>/dev/null || true; e2e_end' EXIT
mkdir -p "$mnt"

# Room for two copies of the program, which a sanitizer build makes 30 MB each.
truncate -s 192M "$work/disk.img"
mkfs.ext4 -q -F "$work/disk.img" || { echo "SKIP: mkfs.ext4 failed"; exit 77; }
mount -o loop "$work/disk.img" "$mnt" 2>"$work/mount.err" ||
  { echo "SKIP: no loop mount here: $(cat "$work/mount.err")"; exit 77; }
e2e_start_x "$out"

# start_recording DIR CAPTURE_KEYS: the program in DIR on the disk image, its recording started.
apps=()
start_recording() {
  e2e_install "$program" "$1"
  { cat "$defaultIni"; printf '\n[Capture]\n%b' "$2"; } > "$1/Kalvinta.ini"
  e2e_run "$1"
  apps+=("$E2E_APP")
  e2e_click Saving
}
start_recording "$mnt/wav" 'NameOfFile=captured.wav\nSamplingType=WAV\nCaptureTime=60\n'
box=$(e2e_window "Confirm") || e2e_fail "no size question for the WAV recording"
e2e_key "$box" Return
wav_recording() { [ "$(stat -c %s "$mnt/wav/captured.wav" 2>/dev/null || echo 0)" -gt 44 ]; }
e2e_wait_for 10 wav_recording || e2e_fail "the WAV recording did not start"
start_recording "$mnt/csv" \
  'NameOfFile=captured.csv\nSamplingType=CSV\nCaptureTime=60\nSamplingPeriod=1\n'

# The cut comes once both have recorded 5 s, as far as the program can tell: the WAV's 882000
# bytes of data and the CSV's 20 lines after its heading, in the page cache if not on the disk.
five_seconds_recorded() {
  local wav="$mnt/wav/captured.wav" csv="$mnt/csv/captured.csv"
  [ -f "$wav" ] && [ "$(stat -c %s "$wav")" -ge $((44 + 882000)) ] &&
    [ -f "$csv" ] && [ "$(tr -cd '\n' <"$csv" | wc -c)" -ge 21 ]
}
e2e_wait_for 30 five_seconds_recorded || e2e_fail "the recordings did not reach 5 s"
cp --sparse=always "$work/disk.img" "$work/cut.img"
for app in "${apps[@]}"; do kill -KILL "$app"; done
E2E_APP=""

# As at the next boot: the journal replayed, the file system repaired (status 1: corrected).
status=0
e2fsck -fy "$work/cut.img" >"$work/fsck.log" 2>&1 || status=$?
[ "$status" -le 1 ] || { cat "$work/fsck.log" >&2; e2e_fail "e2fsck found the copy broken"; }
debugfs -R "dump /wav/captured.wav $work/cut.wav" "$work/cut.img" 2>/dev/null
debugfs -R "dump /csv/captured.csv $work/cut.csv" "$work/cut.img" 2>/dev/null

[ -s "$work/cut.wav" ] || e2e_fail "the WAV file is empty on the disk after the cut"
stated=$(soxi -s "$work/cut.wav")
size=$(stat -c %s "$work/cut.wav")
held=$(((size - 44) / 4))
# A cut in the middle of a sync can find the header's block written and the file's new length
# not yet committed: the header then states up to one sync's worth more than the disk holds,
# which players read as a file cut short. What counts is what the disk holds.
[ "$stated" -le $((held + 2 * 44100)) ] ||
  e2e_fail "the header states $stated frames, more than a sync beyond the $held on the disk"
samples=$((stated < held ? stated : held))
wavSeconds=$(awk -v s="$samples" 'BEGIN { printf "%.2f", s / 44100 }')
lines=$(($(tr -cd '\n' <"$work/cut.csv" | wc -c) - 1))
csvSeconds=$(awk -v n="$lines" 'BEGIN { printf "%.2f", n / 4 }')
echo "power cut 5 s into the recordings: the disk holds ${wavSeconds} s of WAV" \
     "(its header states $stated frames, the file holds $held)" \
     "and $lines CSV lines (${csvSeconds} s)"
awk -v w="$wavSeconds" -v c="$csvSeconds" 'BEGIN { exit !(w >= 2 && c >= 2) }' ||
  e2e_fail "less than 2 s of a recording reached the disk"
