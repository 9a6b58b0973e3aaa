#!/usr/bin/env bash
# Sets everything up, builds, and runs every test. SANITIZE=address or SANITIZE=thread runs
# them in a sanitizer build of its own.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [[ -n "${SANITIZE:-}" ]]; then
  build="${BUILD_DIR:-$here/build-$SANITIZE}"
  CMAKE_ARGS="${CMAKE_ARGS:-} -DSANITIZE=$SANITIZE" BUILD_TYPE=Debug "$here/scripts/setup.sh" "$build"
else
  build="${BUILD_DIR:-$here/build}"
  "$here/scripts/setup.sh" "$build"
fi
export QT_QPA_PLATFORM=offscreen
# Races inside Qt's own threads are not ours to fix; everything else is reported.
export TSAN_OPTIONS="suppressions=$here/tests/wizard/tsan.supp die_after_fork=0 ${TSAN_OPTIONS:-}"
ctest --test-dir "$build" --output-on-failure --timeout 300 -j"$(nproc)"
