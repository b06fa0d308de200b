#!/usr/bin/env bash
# The cost of a one-frame headless run against the start of a trivial C
# program: both are started N times in turn (wall clock), then the means and
# their ratio are printed beside the target, with the libraries the headless
# run loaded (glibc's LD_DEBUG=files, which sees dlopen too).
#
#   tests/perf/start_benchmark.sh [DISKMAG [FOLDER]]
#
# DISKMAG defaults to build/release/diskmag; FOLDER, where it runs, to
# build/release/magazine (with the music, so the module is loaded and
# uploaded); RUNS (200) sets N. Not a test: run it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/../.."

diskmag=$(realpath "${1:-build/release/diskmag}")
folder=${2:-build/release/magazine}
runs=${RUNS:-200}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'int main(void) { return 0; }\n' >"$work/trivial.c"
cc -O2 -o "$work/trivial" "$work/trivial.c"

# Mean wall time of one run, in microseconds.
mean_us() {
  local start end
  start=$(date +%s%N)
  for _ in $(seq "$runs"); do "$@" >/dev/null 2>&1; done
  end=$(date +%s%N)
  echo $(((end - start) / 1000 / runs))
}

cd "$folder"
"$diskmag" --headless --frames 1 >/dev/null  # warm the page cache
trivial_us=$(mean_us "$work/trivial")
headless_us=$(mean_us "$diskmag" --headless --frames 1)
trivial_us2=$(mean_us "$work/trivial")
trivial_us=$(((trivial_us + trivial_us2) / 2))

echo "one-frame headless run against a trivial C program, $runs runs each"
printf '  trivial program:    %6d us\n' "$trivial_us"
printf '  diskmag --headless --frames 1: %6d us\n' "$headless_us"
awk -v a="$headless_us" -v b="$trivial_us" \
  'BEGIN { printf "  ratio:              %6.1f x   (target <= 4 x)\n", a / b }'
echo "  libraries loaded:"
LD_DEBUG=files "$diskmag" --headless --frames 1 2>&1 >/dev/null |
  awk '/calling init:/ { print "    " $NF }' | sort -u
