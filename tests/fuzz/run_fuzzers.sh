#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in a build folder
# of their own and runs each for a bounded time. Fails when a target finds a
# crash, a leak, a timeout or runs out of memory; the input that did it is
# left under <build>/artifacts/<target>/ (minimise it with -minimize_crash=1,
# fix the code, keep it under tests/fuzz/regressions/<target>/).
#
# Environment: FUZZ_SECONDS (60 a target), FUZZ_BUILD_DIR (build-fuzz at the
# repository root), FUZZ_JOBS (build jobs, 8), FUZZ_TARGETS (all four).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "${here}/../.." && pwd)"
build="${FUZZ_BUILD_DIR:-${root}/build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"
jobs="${FUZZ_JOBS:-8}"
targets=(${FUZZ_TARGETS:-module picture options mouse_script text_source})

mkdir -p "${build}"
cmake -S "${root}" -B "${build}" \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DDM_FUZZ=ON -DDM_TESTS=ON -DDM_WITH_SDL2=OFF >"${build}/configure.log" 2>&1 ||
  { cat "${build}/configure.log"; exit 1; }
build_targets=(fuzz_make_seeds)
for t in "${targets[@]}"; do build_targets+=("fuzz_${t}"); done
cmake --build "${build}" -j"${jobs}" --target "${build_targets[@]}"

# Seeds: ours (built modules, the magazine's pictures, the committed option
# lines and scripts, every kept regression input) and the real modules of
# the game data packages when they are installed.
seeds="${build}/seeds"
rm -rf "${seeds}"
mkdir -p "${seeds}"/{module,picture,options,mouse_script,text_source}
"${build}/tests/fuzz/fuzz_make_seeds" "${seeds}/module" "${seeds}/picture"
for t in options mouse_script; do
  cp "${here}/seeds/${t}/"* "${seeds}/${t}/"
done
# The texts: our issue's (set by hand), the template's and the kit
# fixture's (paragraphs), and the settings files.
cp "${here}/../../content/text/"*.txt "${here}/../../content/settings.txt" "${seeds}/text_source/"
for f in "${here}/../../content/template/text/"*.txt "${here}/../../tests/issue_kit/fixture/text/"*.txt; do
  cp "$f" "${seeds}/text_source/kit-$(basename "$(dirname "$(dirname "$f")")")-$(basename "$f")"
done
for t in module picture options mouse_script text_source; do
  if compgen -G "${here}/regressions/${t}/*" >/dev/null; then
    find "${here}/regressions/${t}" -type f ! -name README.md -exec cp {} "${seeds}/${t}/" \;
  fi
done
for folder in /usr/share/games/tecnoballz /usr/share/games/madbomber; do
  if [ -d "${folder}" ]; then
    find "${folder}" -type f \( -iname '*.mod' -o -iname '*.s3m' -o -iname '*.xm' -o -iname '*.it' \) \
      -exec cp {} "${seeds}/module/" \;
  fi
done

# Per target: the longest input tried and the seconds one input may take.
declare -A max_len=([module]=65536 [picture]=65535 [options]=512 [mouse_script]=4096 [text_source]=16384)
declare -A timeout=([module]=10 [picture]=10 [options]=10 [mouse_script]=10 [text_source]=10)

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
summary=""
for t in "${targets[@]}"; do
  corpus="${build}/corpus/${t}"
  artifacts="${build}/artifacts/${t}"
  mkdir -p "${corpus}" "${artifacts}"
  log="${build}/fuzz_${t}.log"
  echo "== fuzz_${t}: ${seconds} s"
  if "${build}/tests/fuzz/fuzz_${t}" "${corpus}" "${seeds}/${t}" \
      -max_total_time="${seconds}" -timeout="${timeout[$t]}" -rss_limit_mb=2048 \
      -max_len="${max_len[$t]}" -artifact_prefix="${artifacts}/" -print_final_stats=1 \
      >"${log}" 2>&1; then
    result="ok"
  else
    result="FAILED (see ${log}, input in ${artifacts}/)"
    status=1
    grep -E "ERROR|runtime error|SUMMARY|Test unit written" "${log}" | head -20 || true
  fi
  runs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "${log}" | tail -1 | awk '{print $2}')"
  summary+="fuzz_${t}: ${runs:-?} executions, ${result}"$'\n'
done
printf '%s' "${summary}"
exit "${status}"
