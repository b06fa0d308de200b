#!/usr/bin/env bash
# What a one-frame headless run costs against the start of a trivial C
# program, as wall time: each is started RUNS times (200) in turn, the whole
# set ROUNDS times (3), and the best round's mean is kept, so that a busy
# moment of the machine does not count. Two runs of diskmag: in an empty
# folder (the start alone: no music) and in the magazine's folder (its
# module loaded and uploaded to the card). Then the libraries the headless
# run loaded (glibc's LD_DEBUG=files, which sees dlopen too).
#
#   tests/perf/start_benchmark.sh [DISKMAG [MAGAZINE_FOLDER]]
#
# DISKMAG defaults to build/release/diskmag, MAGAZINE_FOLDER to
# build/release/magazine. Not a test: the figures depend on the machine.
set -euo pipefail
cd "$(dirname "$0")/../.."

diskmag=$(realpath "${1:-build/release/diskmag}")
magazine=$(realpath "${2:-build/release/magazine}")
runs=${RUNS:-200}
rounds=${ROUNDS:-3}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'int main(void) { return 0; }\n' >"$work/trivial.c"
cc -O2 -o "$work/trivial" "$work/trivial.c"
mkdir "$work/empty"

# Mean wall time in microseconds of RUNS runs, in folder $1, of the command
# that follows.
mean_us() {
  local start end
  cd "$1"
  shift
  start=$(date +%s%N)
  for _ in $(seq "$runs"); do "$@" >/dev/null 2>&1; done
  end=$(date +%s%N)
  echo $(((end - start) / 1000 / runs))
}
smaller() { if [ -z "$1" ] || [ "$2" -lt "$1" ]; then echo "$2"; else echo "$1"; fi; }

(cd "$magazine" && "$diskmag" --headless --frames 1 >/dev/null)  # warm the caches
trivial="" empty="" with_music=""
for _ in $(seq "$rounds"); do  # the three in turn, so that load hits all alike
  trivial=$(smaller "$trivial" "$(mean_us "$work/empty" "$work/trivial")")
  empty=$(smaller "$empty" "$(mean_us "$work/empty" "$diskmag" --headless --frames 1)")
  with_music=$(smaller "$with_music" "$(mean_us "$magazine" "$diskmag" --headless --frames 1)")
done

ratio() { awk -v a="$1" -v b="$trivial" 'BEGIN { printf "%.1f", a / b }'; }
echo "one-frame headless run against a trivial C program (best of $rounds rounds of $runs runs)"
printf '  trivial C program:               %6d us\n' "$trivial"
printf '  diskmag, empty folder:           %6d us  %5s x  (target <= 4 x)\n' "$empty" "$(ratio "$empty")"
printf '  diskmag, with the music:         %6d us  %5s x  (target <= 4 x)\n' "$with_music" "$(ratio "$with_music")"
echo "  libraries the headless run loaded:"
(cd "$magazine" && LD_DEBUG=files "$diskmag" --headless --frames 1 2>&1 >/dev/null) |
  awk '/calling init:/ { print "    " $NF }' | sort -u
