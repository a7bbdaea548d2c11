#!/usr/bin/env bash
# Builds the Debian package of a build folder, unpacks it into a scratch root and checks what a
# user and Debian's checkers see: the files in their places, the desktop entry, metainfo, manual
# pages and lintian without complaint, both programs' versions, the installed tool drawing a
# picture through its module (and loading no Qt without one), and the installed program's first
# start writing the per-user settings file from the installed default.
#   package_test.sh BUILD_DIR VERSION OUTPUT_DIR
set -euo pipefail
build=$1 version=$2 out=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
app=""
trap '[ -n "$app" ] && kill "$app" 2>/dev/null; rm -rf "$work"' EXIT

# The package stays in the output folder, to be installed by hand (apt install ./kalvinta_*.deb).
rm -rf "$out/deb"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out/deb" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack made no package"; }
deb=$(ls "$out"/deb/kalvinta_"$version"_*.deb) || fail "no kalvinta_${version}_*.deb"

root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in bin/Kalvinta bin/kalvinta-measure lib/kalvinta/plugins/kalvinta-measure-picture.so \
    share/kalvinta/Kalvinta.default.ini share/kalvinta/Kalvinta.html \
    share/kalvinta/help/panel.png share/kalvinta/help/analyser.png \
    share/kalvinta/help/calibration.png \
    share/applications/org.kalvinta.kalvinta.desktop \
    share/metainfo/org.kalvinta.kalvinta.metainfo.xml \
    share/icons/hicolor/16x16/apps/kalvinta.png share/icons/hicolor/24x24/apps/kalvinta.png \
    share/icons/hicolor/32x32/apps/kalvinta.png share/icons/hicolor/48x48/apps/kalvinta.png \
    share/icons/hicolor/64x64/apps/kalvinta.png share/icons/hicolor/128x128/apps/kalvinta.png \
    share/icons/hicolor/256x256/apps/kalvinta.png \
    share/icons/hicolor/scalable/apps/kalvinta.svg \
    share/man/man1/Kalvinta.1.gz share/man/man1/kalvinta-measure.1.gz \
    share/doc/kalvinta/copyright share/doc/kalvinta/changelog.gz; do
  [ -f "$root/usr/$file" ] || fail "the package lacks /usr/$file"
done
[ -x "$root/usr/bin/Kalvinta" ] && [ -x "$root/usr/bin/kalvinta-measure" ] ||
  fail "the programs are not executable"
[ "$(readlink "$root/usr/bin/kalvinta")" = Kalvinta ] || fail "no lower-case kalvinta beside Kalvinta"
for size in 16 24 32 48 64 128 256; do
  [ "$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/kalvinta.png")" = \
    "${size}x${size}" ] || fail "the ${size} px icon is not ${size} x ${size}"
done
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' ||
  fail "the dependencies were not found by dpkg-shlibdeps: $(dpkg-deb -f "$deb" Depends)"
grep -q 'GPL-3+' "$root/usr/share/doc/kalvinta/copyright" || fail "the copyright file names no GPL-3+"

# Clean means without a word: both checkers pass files that they still have hints about (two main
# categories of a desktop entry are only a hint).
said=$(desktop-file-validate "$root/usr/share/applications/org.kalvinta.kalvinta.desktop" 2>&1) &&
  [ -z "$said" ] || fail "desktop-file-validate: $said"
said=$(appstreamcli validate --pedantic --no-net \
  "$root/usr/share/metainfo/org.kalvinta.kalvinta.metainfo.xml" 2>&1) &&
  ! grep -q '^[EWIP]:' <<<"$said" || fail "appstreamcli validate: $said"
for page in Kalvinta kalvinta-measure; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" \
    2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings on $page.1: $warnings"
done
lintian --fail-on error,warning "$deb" || fail "lintian"

[ "$("$root/usr/bin/Kalvinta" --version)" = "Kalvinta $version" ] || fail "Kalvinta --version"
[ "$("$root/usr/bin/kalvinta-measure" --version)" = "kalvinta-measure $version" ] ||
  fail "kalvinta-measure --version"

# The tool finds its picture module where the package puts it; its readouts alone load no Qt.
wav="$work/tone.wav"
sox -n -r 44100 -c 2 -b 16 "$wav" synth 0.3 sine 1000
tool="$root/usr/bin/kalvinta-measure"
LD_DEBUG=files "$tool" "$wav" >/dev/null 2>"$work/readouts.libs" || fail "kalvinta-measure FILE"
! grep -q 'libQt6' "$work/readouts.libs" || fail "the readouts alone loaded Qt"
"$tool" "$wav" --picture 1 "$work/scope.gif" >/dev/null 2>"$work/picture.err" ||
  fail "the installed tool drew no picture: $(cat "$work/picture.err")"
[ "$(head -c 6 "$work/scope.gif")" = GIF87a ] || fail "the installed tool's picture is no GIF"

# The installed program, started by a user without settings: the per-user file appears with the
# installed default text, the front panel runs, and a termination ends it as its Close does.
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
userIni="$XDG_CONFIG_HOME/kalvinta/Kalvinta.ini"
(cd "$work" && QT_QPA_PLATFORM=offscreen exec "$root/usr/bin/Kalvinta") & app=$!
for _ in $(seq 1 100); do [ -f "$userIni" ] && break; sleep 0.1; done
cmp -s "$root/usr/share/kalvinta/Kalvinta.default.ini" "$userIni" ||
  fail "the first start did not write the installed default settings to $userIni"
sleep 1
kill -0 "$app" 2>/dev/null || fail "the installed program did not keep running"
kill -TERM "$app"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || fail "the installed program ended with status $status"
echo "package_deb: $(basename "$deb") checked"
