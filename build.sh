#!/usr/bin/env bash
# The two commands of the README:
#   ./build.sh run   builds the magazine and opens it in a window, with music
#   ./build.sh test  builds everything and runs the whole test suite
# Both install the Debian packages they need when they are missing.
set -euo pipefail
cd "$(dirname "$0")"

run_packages=(cmake g++ make pkg-config libsdl2-dev libpng-dev)
test_packages=("${run_packages[@]}" libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth tecnoballz-data madbomber-data clang-14 libfuzzer-14-dev
  libclang-rt-14-dev sox libopenmpt-dev)

install_missing() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local cmd="apt-get install -y --no-install-recommends ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive $cmd
  elif command -v sudo >/dev/null 2>&1; then
    sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive $cmd
  else
    echo "Missing packages; please run as root: $cmd" >&2
    exit 1
  fi
}

jobs=$(nproc 2>/dev/null || echo 2)

case "${1:-}" in
  run)
    install_missing "${run_packages[@]}"
    cmake --preset release -DDM_TESTS=OFF -DDM_BENCHMARKS=OFF >/dev/null
    cmake --build --preset release -j "$jobs"
    cd build/release/magazine
    shift
    exec ../diskmag "$@"
    ;;
  test)
    install_missing "${test_packages[@]}"
    cmake --preset ci
    cmake --build --preset ci -j "$jobs"
    ctest --preset ci
    # A bounded run of each fuzz target, clang with ASan and UBSan.
    FUZZ_JOBS="$jobs" bash tests/fuzz/run_fuzzers.sh
    cmake --preset asan
    cmake --build --preset asan -j "$jobs"
    ctest --preset asan
    ;;
  *)
    echo "usage: ./build.sh run [host options] | ./build.sh test" >&2
    exit 2
    ;;
esac
