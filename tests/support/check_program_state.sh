#!/usr/bin/env bash
# Every mutable global the system code declares in a header (an `extern`
# that is not const) is reset by test_support::reset_program_state, so that
# fixtures running the program again start from a fresh process's state.
set -u
root="$1"
cd "$root" || exit 2
reset=tests/support/program_state.cpp
status=0
names=$(grep -hE '^\s*extern\s' frame/*.h display/*.h player/*.h content/*.h 2>/dev/null |
  grep -vE '^\s*extern\s+(const|constexpr)\b' |
  sed -E 's/\[.*//; s/;.*//; s/.*[[:space:]*&]([A-Za-z_][A-Za-z0-9_]*)\s*$/\1/')
if [ -z "$names" ]; then
  echo "no mutable globals found: the pattern no longer matches the headers"
  exit 1
fi
for name in $names; do
  if ! grep -qE "\b${name}\b" "$reset"; then
    echo "$name is a mutable global that reset_program_state does not reset"
    status=1
  fi
done
exit $status
