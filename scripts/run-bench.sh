#!/usr/bin/env bash
# Sets everything up, builds, and starts the test bench on the built-in virtual register.
# Without a display it starts under Xvfb.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
"$here/scripts/setup.sh" "$build"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x900x24" "$build/bin/Tarvelbench" "$@"
fi
exec "$build/bin/Tarvelbench" "$@"
