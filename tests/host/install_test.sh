#!/usr/bin/env bash
# cmake --install of the build BUILD into a fresh prefix: the binary runs, the
# tune, the manual page, the menu entry and its icon are in place, and the
# manual page names every option the binary's --help lists.
# Usage: install_test.sh BUILD
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
for file in bin/diskmag share/diskmag/tormiel.mo4 share/diskmag/tormiel.txt share/man/man6/diskmag.6 \
  share/applications/diskmag.desktop share/icons/hicolor/scalable/apps/diskmag.svg \
  share/doc/diskmag/README.md share/doc/diskmag/CONTRIBUTING.md; do
  [ -s "$prefix/$file" ] || { echo "not installed: $file"; fail=1; }
done
"$prefix/bin/diskmag" --version | grep -Eq '^diskmag [0-9]+\.[0-9]+' ||
  { echo "the installed binary gives no version"; fail=1; }
cmp -s "$prefix/share/diskmag/tormiel.mo4" "$build/magazine/tormiel.mo4" ||
  { echo "the installed tune is not the build's"; fail=1; }
# Every option of the help, in the man page's roff (hyphens escaped).
man_page=$(sed 's/\\-/-/g' "$prefix/share/man/man6/diskmag.6")
for option in $("$prefix/bin/diskmag" --help | grep -Eo '^  (-h, )?--[a-z0-9-]+' | grep -Eo -- '--[a-z0-9-]+'); do
  grep -q -- "$option" <<<"$man_page" || { echo "the man page lacks $option"; fail=1; }
done
# The menu entry starts the binary in the tune's folder.
grep -q '^Exec=/.*/diskmag$' "$prefix/share/applications/diskmag.desktop" &&
  grep -q '^Path=/.*/share/diskmag$' "$prefix/share/applications/diskmag.desktop" ||
  { echo "the menu entry has no Exec or Path of the install"; fail=1; }
grep -q '@' "$prefix/share/man/man6/diskmag.6" "$prefix/share/applications/diskmag.desktop" &&
  { echo "an @VARIABLE@ was left unconfigured"; fail=1; }
exit $fail
