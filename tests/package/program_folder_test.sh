#!/usr/bin/env bash
# `cpack -G DEB` in a build folder that has built only the program, as the one of `scripts/run`:
# the package builds what it holds first. The folder is configured as this build folder is, and
# beside it, at the same depth below the sources, so that a compiler cache shared with this build
# (ccache with CCACHE_BASEDIR and CCACHE_NOHASHDIR, as .ci/run sets them) serves its compiles.
#   program_folder_test.sh SOURCE_DIR BUILD_DIR VERSION CMAKE_OPTION...
set -euo pipefail
source=$1 build=$2 version=$3
shift 3
fail() { echo "FAIL: $*" >&2; exit 1; }
folder="$build-program"
log=$(mktemp)
trap 'rm -rf "$folder" "$log"' EXIT
rm -rf "$folder"

run() {  # run WHAT COMMAND...: the command's output only when it fails
  local what=$1
  shift
  "$@" >"$log" 2>&1 || { cat "$log" >&2; fail "$what"; }
}
run "the program-only folder was not configured" \
  cmake -S "$source" -B "$folder" -DBUILD_TESTING=OFF "$@"
run "the program alone did not build" cmake --build "$folder" --target Kalvinta
# What the package holds beyond the program, made by other targets than the program's.
beyond=(bin/kalvinta-measure lib/kalvinta/plugins/kalvinta-measure-picture.so
        share/doc/kalvinta/changelog.gz share/man/man1/kalvinta-measure.1.gz)
[ ! -e "$folder/kalvinta-measure" ] || fail "building the program also built the tool"

run "cpack made no package in a folder that built only the program" \
  sh -c 'cd "$1" && cpack -G DEB' cpack "$folder"
deb=$(ls "$folder"/kalvinta_"$version"_*.deb) || fail "no kalvinta_${version}_*.deb"
contents=$(dpkg-deb -c "$deb")
for file in bin/Kalvinta "${beyond[@]}"; do
  grep -q " \./usr/$file\$" <<<"$contents" || fail "the package lacks /usr/$file"
done
echo "package_program_folder: $(basename "$deb") made where only the program was built"
