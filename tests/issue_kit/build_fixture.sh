#!/usr/bin/env bash
# build_fixture.sh ROOT OUT MUSIC_GEN
# The kit's fixture as an issue folder in OUT/src (its texts and background
# PNG, and the module music_gen composes from fixture_song.txt), built by
# `build.sh issue` into OUT/issue; the command's output goes to OUT/build.log.
# No packages are installed: an output whose toolchain is missing is skipped.
set -euo pipefail
root=$1
out=$2
music_gen=$3
rm -rf "$out/src"
mkdir -p "$out/src/music"
cp -r "$root/tests/issue_kit/fixture/." "$out/src/"
"$music_gen" "$root/tests/issue_kit/fixture_song.txt" "$out/src/music/kwadrat.mod"
DM_NO_INSTALL=1 "$root/build.sh" issue "$out/src" "$out/issue" 2>&1 | tee "$out/build.log"
