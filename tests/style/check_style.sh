#!/usr/bin/env bash
# The tree's style, for ./build.sh test (ctest's Style.* tests):
#   check_style.sh format          every C++ file as .clang-format has it
#   check_style.sh names BUILD     the names as .clang-tidy has them, over
#                                  BUILD's compile database
# Each fault is one line with the file and the line, and says how to mend
# it. Both run over the whole tree, in parallel.
set -euo pipefail
cd "$(dirname "$0")/../.."
source=$PWD
jobs=$(nproc 2>/dev/null || echo 2)

# The tree's C++ files: git's list in a checkout, otherwise the folders'.
cpp_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.h'
  else
    find frame display content player platform tools tests \
      \( -name '*.cpp' -o -name '*.h' \) -print0
  fi
}

need() {
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "skipped: $1 is not installed (Debian: apt-get install $2)"
  exit 0
}

case "${1:-}" in
  format)
    need clang-format clang-format
    # clang-format names the first place that differs, as file:line:col.
    out=$(cpp_files | xargs -0 -r -n 16 -P "$jobs" clang-format --dry-run 2>&1 |
      grep -E '^[^ :]+:[0-9]+:[0-9]+: (warning|error):' || true)
    [ -z "$out" ] && exit 0
    sed -E 's#^([^:]+):([0-9]+):.*#\1:\2#' <<<"$out" | sort -t: -k1,1 -u |
      while IFS=: read -r file line; do
        echo "$file:$line: not as .clang-format lays it out; run: clang-format -i $file"
      done
    exit 1
    ;;
  names)
    need clang-tidy clang-tidy
    build=$(cd "${2:?usage: check_style.sh names BUILD}" && pwd)
    [ -f "$build/compile_commands.json" ] || {
      echo "$build has no compile_commands.json (configure it with CMake first)"
      exit 1
    }
    # The tree's own sources (not the generated ones inside the build).
    files=$(python3 - "$build" "$source" <<'PY'
import json, sys, os
build, source = sys.argv[1], sys.argv[2]
seen = set()
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(source + "/") and not path.startswith(build + "/") and path not in seen:
        seen.add(path)
        print(path)
PY
)
    out=$(xargs -r -n 4 -P "$jobs" clang-tidy -p "$build" --quiet \
      --extra-arg=-Wno-unknown-warning-option <<<"$files" 2>/dev/null |
      grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): ' || true)
    [ -z "$out" ] && exit 0
    # A header seen through an include view (BUILD/include/VIEW/PATH) is PATH.
    sed -E -e "s#^$build/include/[^/]+/##" -e "s#^$source/##" \
      -e 's#^([^:]+:[0-9]+):[0-9]+: (warning|error): (.*) \[readability-identifier-naming.*#\1: \3; rename it as .clang-tidy says (types CamelCase; functions, variables, members and enum values lower_case)#' \
      <<<"$out" | sort -u
    exit 1
    ;;
  *)
    echo "usage: check_style.sh format | names BUILD" >&2
    exit 2
    ;;
esac
