#!/usr/bin/env bash
# The page's browser tests: playwright-core and pngjs from npm (no browser is
# downloaded), Debian's chromium, the page in build/web and the headless host
# of build/ci (DM_WEB_DIR, DM_DISKMAG and DM_CHROMIUM name others).
# "run.sh benchmark" measures the page instead (benchmark.js).
set -euo pipefail
# Folders named relative to where this was started.
[ -z "${DM_WEB_DIR:-}" ] || DM_WEB_DIR=$(realpath "$DM_WEB_DIR")
[ -z "${DM_DISKMAG:-}" ] || DM_DISKMAG=$(realpath "$DM_DISKMAG")
cd "$(dirname "$0")"
if [ ! -f node_modules/.package-lock.json ] ||
   [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
if [ "${1:-}" = benchmark ]; then
  exec node benchmark.js
fi
exec node --test --test-concurrency=1 ${DM_WEB_TESTS:-./*.test.js}
