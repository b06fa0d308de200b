#!/usr/bin/env bash
# The commands of the README:
#   ./build.sh run   builds the magazine and opens it in a window, with music
#   ./build.sh test  builds everything and runs the whole test suite
#   ./build.sh web   builds the web page in build/web/
#   ./build.sh dos   builds DISKMAG.EXE and TORMIEL.MO4 in build/dos/
#   ./build.sh issue DIR [OUT]
#                    builds the issue whose sources are in DIR (see
#                    content/README.md) into OUT (build/issues/<name of DIR>):
#                    the hosted magazine, the web page and the DOS program,
#                    and a preview of every page (pages/NNN.png, index.html)
#   ./build.sh page DIR N [OUT]
#                    after an issue build: the issue's text and pictures built
#                    again, page N printed and drawn (OUT/pages/NNN.png)
# All install the Debian packages they need when they are missing
# (DM_NO_INSTALL=1: none; an output whose toolchain is missing is skipped).
set -euo pipefail
cd "$(dirname "$0")"

run_packages=(cmake g++ make pkg-config libsdl2-dev libpng-dev)
# clang and libclang-rt-dev: the fuzz build (libFuzzer's driver is in the
# latter); libopenmpt-dev: the whole-magazine benchmark's reference cases;
# chromium, firefox-esr and pulseaudio (a null sink): the page's browsers;
# clang-format and clang-tidy: the style checks (tests/style/).
test_packages=("${run_packages[@]}" libgtest-dev libbenchmark-dev libx11-dev
  xvfb tecnoballz-data madbomber-data clang libclang-rt-dev libopenmpt-dev
  emscripten chromium firefox-esr pulseaudio clang-format clang-tidy)
web_packages=(cmake g++ make pkg-config libpng-dev emscripten)
# The DOS program: clang's 16-bit mode, the 32-bit C++ headers, GNU ld,
# objcopy, objdump and nm.
dos_packages=(cmake g++ make pkg-config libpng-dev clang lib32stdc++-12-dev binutils)
# The ci build builds it too and runs it in DOSBox, under Xvfb, with xdotool
# at the keys and the mouse.
test_packages+=(lib32stdc++-12-dev binutils dosbox xdotool)
# Node.js and npm: Debian's unless the machine has its own.
command -v node >/dev/null 2>&1 || { test_packages+=(nodejs); web_packages+=(nodejs); }
command -v npm >/dev/null 2>&1 || test_packages+=(npm)

# apt-get waits for dpkg's lock (DPkg::Lock::Timeout) but not for the package
# lists' lock that another "apt-get update" holds: that one is retried.
apt=(apt-get -o DPkg::Lock::Timeout=900)
update_lists() {  # update_lists [sudo]
  local tries=0 err
  until err=$("$@" env LC_ALL=C "${apt[@]}" update -qq 2>&1 >/dev/null); do
    if ! grep -q "Could not get lock" <<<"$err" || [ $((tries += 1)) -gt 180 ]; then
      printf '%s\n' "$err" >&2
      return 1
    fi
    sleep 5
  done
  [ -z "$err" ] || printf '%s\n' "$err" >&2
}

install_missing() {
  [ "${DM_NO_INSTALL:-}" = 1 ] && return 0
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local install=(install -y --no-install-recommends "${missing[@]}")
  if [ "$(id -u)" -eq 0 ]; then
    update_lists && DEBIAN_FRONTEND=noninteractive "${apt[@]}" "${install[@]}"
  elif command -v sudo >/dev/null 2>&1; then
    update_lists sudo && sudo DEBIAN_FRONTEND=noninteractive "${apt[@]}" "${install[@]}"
  else
    echo "Missing packages; please run as root: apt-get ${install[*]}" >&2
    exit 1
  fi
}

# Prints the first of the packages that is not installed, and fails.
have_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
      { echo "$p"; return 1; }
  done
}

jobs=$(nproc 2>/dev/null || echo 2)

# The page (emscripten) in build/web/, with the content tools of the native
# build in build/$1; further arguments go to the configure step.
build_web() {
  local tools=$1
  shift
  # emcc's JavaScript optimiser needs Debian's acorn, which node does not
  # find by itself.
  export NODE_PATH=/usr/share/nodejs
  cmake --preset web -DDM_HOST_TOOLS="$PWD/build/$tools/DiskmagHostTools.cmake" "$@" >/dev/null
  cmake --build --preset web -j "$jobs"
}

# DISKMAG.EXE and TORMIEL.MO4 in build/dos/ (the build in build/dos-build/),
# with the content tools of the native build in build/$1. (The ci build
# builds the DOS programs for its DOSBox tests by itself.)
build_dos() {
  cmake --preset dos -DDM_HOST_TOOLS="$PWD/build/$1/DiskmagHostTools.cmake" >/dev/null
  cmake --build --preset dos -j "$jobs"
}

case "${1:-}" in
  run)
    install_missing "${run_packages[@]}"
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs"
    cd build/release/magazine
    shift
    exec ../diskmag "$@"
    ;;
  test)
    install_missing "${test_packages[@]}"
    cmake --preset ci
    cmake --build --preset ci -j "$jobs"
    ctest --preset ci -j "$jobs"
    # The page in Chromium, against the headless host of the ci build.
    build_web ci -DDM_WERROR=ON
    ctest --preset web
    # A bounded run of each fuzz target, clang with ASan and UBSan.
    FUZZ_JOBS="$jobs" bash tests/fuzz/run_fuzzers.sh
    cmake --preset asan
    cmake --build --preset asan -j "$jobs"
    ctest --preset asan -j "$jobs"
    # The threaded runs (window host, faults) under ThreadSanitizer: the tsan
    # build preset builds only them and the programs they start.
    cmake --preset tsan
    cmake --build --preset tsan -j "$jobs"
    ctest --preset tsan -j "$jobs"
    ;;
  web)
    install_missing "${web_packages[@]}"
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs" --target dm_host_tools
    build_web release -DDM_WERROR=OFF
    echo "The page is in build/web/. Try it: python3 -m http.server -d build/web 8000"
    echo "and open http://localhost:8000/"
    ;;
  dos)
    install_missing "${dos_packages[@]}"
    cmake --preset release -DDM_TESTS=OFF -DDM_BENCHMARKS=OFF >/dev/null
    cmake --build --preset release -j "$jobs" --target dm_host_tools
    build_dos release
    echo "DISKMAG.EXE and TORMIEL.MO4 are in build/dos/: copy both to a DOS machine"
    echo "with a GF1 card at port 220h, or run them in DOSBox (see the README)."
    ;;
  page)
    [ $# -ge 3 ] && [ -d "$2" ] && [[ $3 =~ ^[0-9]+$ ]] || {
      echo "usage: ./build.sh page DIR N [OUT]: page N (from 0) of the issue in DIR, built before with ./build.sh issue DIR [OUT]" >&2
      exit 2
    }
    issue=$(cd "$2" && pwd)
    out=${4:-build/issues/$(basename "$issue")}
    [ -f "$out/native-build/CMakeCache.txt" ] || {
      echo "$out: no issue build yet; run ./build.sh issue $2${4:+ $4} first" >&2
      exit 1
    }
    cmake --build "$out/native-build" -j "$jobs" --target dm_preview dm_print_page >/dev/null
    "$out/native-build/tools/dm_print_page" "$out/native-build/content/generated/text_block.bin" "$3"
    printf '%s/pages/%03d.png\n' "$(cd "$out" && pwd)" "$((10#$3))"
    ;;
  issue)
    [ $# -ge 2 ] && [ -d "$2" ] || {
      echo "usage: ./build.sh issue DIR [OUT]: DIR holds the issue's text/, pictures/background.png, music/*.mod (and font/glyphs.txt or font/font_sheet.png)" >&2
      exit 2
    }
    issue=$(cd "$2" && pwd)
    out=${3:-build/issues/$(basename "$issue")}
    mkdir -p "$out"
    out=$(cd "$out" && pwd)
    install_missing "${run_packages[@]}" "${web_packages[@]}" \
      ${dos_packages[@]+"${dos_packages[@]}"}
    # The issue's title, from its settings.txt (ours without one): the
    # window's, the web page's and the previews'.
    title=TORMIEL
    if [ -f "$issue/settings.txt" ]; then
      t=$(sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "$issue/settings.txt" |
        sed -n 's/^[[:space:]]*title[[:space:]]*=[[:space:]]*//p' | tail -n 1 |
        sed 's/[[:space:]]*$//')
      [ -z "$t" ] || title=$t
      case $title in
        *['"\;$<>`']*)
          echo "$issue/settings.txt: the title holds one of \" \\ ; \$ < > \`: leave them out" >&2
          exit 1
          ;;
      esac
    fi
    # The hosted magazine, its content tools, the checks of every source and
    # the preview of every page: a fault in the issue stops here with its
    # file and line or pixel.
    cmake -S . -B "$out/native-build" -DCMAKE_BUILD_TYPE=Release -DDM_TESTS=OFF \
      -DDM_BENCHMARKS=OFF -DDM_ISSUE_DIR="$issue" -DDM_ISSUE_TITLE="$title" \
      -DDM_PREVIEW_DIR="$out" >/dev/null
    cmake --build "$out/native-build" -j "$jobs" --target diskmag dm_music dm_issue_text \
      dm_host_tools dm_print_page dm_render_page dm_preview
    mkdir -p "$out/hosted"
    cp "$out/native-build/diskmag" "$out/native-build/magazine/tormiel.mo4" \
      "$out/native-build/magazine/tormiel.txt" "$out/hosted/"
    # A look at the contents page as the magazine shows it.
    (cd "$out/hosted" && ./diskmag --headless --frames 40 \
      --screenshot 35:"$out/contents.png" >/dev/null)
    echo "hosted: $out/hosted/ (cd there and run ./diskmag), its contents page in $out/contents.png"
    tools="$out/native-build/DiskmagHostTools.cmake"
    if missing=$(have_packages "${web_packages[@]}"); then
      export NODE_PATH=/usr/share/nodejs
      cmake --preset web -B "$out/web-build" -DDM_TESTS=OFF -DDM_WERROR=OFF -DDM_HOST_TOOLS="$tools" \
        -DDM_WEB_OUTPUT_DIR="$out/web" -DDM_ISSUE_DIR="$issue" -DDM_ISSUE_TITLE="$title" >/dev/null
      cmake --build "$out/web-build" -j "$jobs"
      echo "web: $out/web/ (serve the folder: python3 -m http.server -d $out/web 8000)"
    else
      echo "web: skipped, $missing is not installed (apt-get install $missing)"
    fi
    if ! cmake --list-presets 2>/dev/null | grep -q '"dos"'; then
      echo "DOS: skipped, this tree has no dos build preset"
    elif ! missing=$(have_packages ${dos_packages[@]+"${dos_packages[@]}"}); then
      echo "DOS: skipped, $missing is not installed (apt-get install $missing)"
    else
      cmake --preset dos -B "$out/dos-build" -DDM_TESTS=OFF -DDM_WERROR=OFF -DDM_HOST_TOOLS="$tools" \
        -DDM_DOS_OUTPUT_DIR="$out/dos" -DDM_ISSUE_DIR="$issue" -DDM_ISSUE_TITLE="$title" >/dev/null
      cmake --build "$out/dos-build" -j "$jobs"
      echo "DOS: $out/dos/DISKMAG.EXE and TORMIEL.MO4"
    fi
    pages=$(find "$out/pages" -name '[0-9][0-9][0-9].png' | wc -l)
    echo "pages: $out/index.html, every page in $out/pages/ (one again while writing: ./build.sh page $2 N${3:+ $3})"
    echo "$pages of 105 pages"
    ;;
  *)
    echo "usage: ./build.sh run [host options] | ./build.sh test | ./build.sh web | ./build.sh dos | ./build.sh issue DIR [OUT] | ./build.sh page DIR N [OUT]" >&2
    exit 2
    ;;
esac
