#!/usr/bin/env bash
# The system's own code reaches the machine only through platform/*.h and
# stays buildable as a real-mode DOS program: no machine or host headers, no
# SDL, no exceptions, no heap, no iostream/string/map, no floating point.
# (The include roots of the build make most forbidden includes fail to
# compile; this also sees the ones written with ../ and the rest of the rules.)
set -u
root="$1"
cd "$root" || exit 2
status=0
files=$(ls frame/*.{h,cpp} display/*.{h,cpp} player/*.{h,cpp} content/*.{h,cpp} platform/*.h 2>/dev/null)

report() {
  echo "$1"
  status=1
}

check() {
  local pattern="$1" what="$2"
  local hits
  hits=$(grep -nE "$pattern" $files 2>/dev/null | grep -vE '^[^:]+:[0-9]+:\s*//')
  [ -n "$hits" ] && report "$what:
$hits"
}

check '#include\s*[<"](\.\./)*(platform/machine|platform/host|tools|tests)/' "system code includes the machine, a host, a tool or a test"
check '#include\s*[<"]platform/installed_machine\.h' "system code includes the hosted build's installed machine"
check '#include\s*[<"]SDL' "system code includes SDL"
check '#include\s*<(iostream|string|map|set|unordered_map|vector|memory|thread|mutex|chrono|cmath)>' "system code includes a library part the DOS build lacks"
check '\b(throw|try|catch)\b' "system code uses exceptions"
check '\b(new|delete)\s+[A-Za-z_(]|\b(malloc|calloc|realloc|free)\s*\(' "system code allocates from the heap"
check '\b(float|double)\b' "system code uses floating point"
check '\b(dynamic_cast|typeid)\b' "system code uses RTTI"
exit $status
