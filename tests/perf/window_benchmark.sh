#!/usr/bin/env bash
# The window host at rest: diskmag in a window on its own Xvfb, music on SDL's
# dummy audio driver (rendered in full, heard nowhere), a page being read.
# From 5 s after the start it measures 20 s of CPU time from /proc, then
# prints that as a share of one core, the peak resident size (VmHWM), the
# thread count and the X server's own share, beside the targets.
#
#   tests/perf/window_benchmark.sh [DISKMAG [FOLDER]]
#
# DISKMAG defaults to build/release/diskmag, FOLDER (where the program runs,
# with its tormiel.mo4) to build/release/magazine. AUDIO=none runs it with no
# audio device (the timer then follows the wall clock on a thread of its
# own). Not a test: the figures depend on the machine; run it on a quiet one.
set -euo pipefail
cd "$(dirname "$0")/../.."

diskmag=$(realpath "${1:-build/release/diskmag}")
folder=${2:-build/release/magazine}
settle_s=${SETTLE_S:-5}
measure_s=${MEASURE_S:-20}
ticks=$(getconf CLK_TCK)
audio=${AUDIO:-dummy}
[ "$audio" = none ] && audio=no-such-driver

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The X server picks its own display and writes its number when it is ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
  2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
display=":$(head -n1 "$work/display")"

(cd "$folder" && DISPLAY=$display SDL_AUDIODRIVER=$audio exec "$diskmag") \
  >"$work/out" 2>"$work/err" &
program_pid=$!

cpu_ticks() {  # user + system time of a process, in clock ticks
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

sleep "$settle_s"
kill -0 "$program_pid" 2>/dev/null || { echo "diskmag ended:" >&2; cat "$work/err" >&2; exit 1; }
start_program=$(cpu_ticks "$program_pid")
start_server=$(cpu_ticks "$xvfb_pid")
sleep "$measure_s"
kill -0 "$program_pid" 2>/dev/null || { echo "diskmag ended:" >&2; cat "$work/err" >&2; exit 1; }
end_program=$(cpu_ticks "$program_pid")
end_server=$(cpu_ticks "$xvfb_pid")
peak_kb=$(awk '/^VmHWM/ { print $2 }' "/proc/$program_pid/status")
threads=$(awk '/^Threads/ { print $2 }' "/proc/$program_pid/status")

share() { awk -v t="$1" -v hz="$ticks" -v s="$measure_s" 'BEGIN { printf "%.2f", 100 * t / hz / s }'; }
cpu=$(share $((end_program - start_program)))
server=$(share $((end_server - start_server)))
peak_mb=$(awk -v k="$peak_kb" 'BEGIN { printf "%.1f", k / 1024 }')

echo "diskmag in a window, SDL_AUDIODRIVER=$audio, ${measure_s} s from ${settle_s} s after the start"
printf '  CPU, steady:        %6s %% of one core   (target <= 2 %%)\n' "$cpu"
printf '  peak resident:      %6s MB              (target <= 40 MB)\n' "$peak_mb"
printf '  threads:            %6s\n' "$threads"
printf '  Xvfb, meanwhile:    %6s %% of one core\n' "$server"
if [ -s "$work/err" ]; then
  echo "  diskmag's messages:"
  sed 's/^/    /' "$work/err"
fi
