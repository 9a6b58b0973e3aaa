#!/usr/bin/env bash
# Screenshots of the programs for README, made under Xvfb on the built-in virtual register with
# fresh per-user folders: docs/screenshots/{bench-ru,bench-en,wizard-ru,wizard-en,emulator,tape}.png
# Usage: scripts/screenshots.sh [build-dir]   (default: build; built first when missing)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
out="$here/docs/screenshots"
[[ -x "$build/bin/Tarvelbench" && -x "$build/bin/tarvgate" && -x "$build/bin/register-emulator" ]] \
  || "$here/scripts/setup.sh" "$build"
missing=()
for tool in Xvfb:xvfb xdotool:xdotool import:imagemagick; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if ((${#missing[@]})); then
  sudo_cmd=(); [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
mkdir -p "$out"

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: the first free number from 90.
n=90
while [[ -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
export DISPLAY=":$n"
Xvfb "$DISPLAY" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# Per-user folders of one language: settings, the language file, the virtual register.
use_language() {
  export XDG_CONFIG_HOME="$work/$1/config" XDG_DATA_HOME="$work/$1/data" XDG_RUNTIME_DIR="$work/$1/run"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/Brannock/Zelmar" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  printf '[Locale]\nLang=%s\n' "$1" >"$XDG_DATA_HOME/Brannock/Zelmar/locale.ini"
}

# Starts a program and waits for its window: $window.
start_window() {
  "$@" >"$work/program.log" 2>&1 &
  pids+=($!)
  window="$(xdotool search --sync --onlyvisible --pid "$!" | head -1)"
  sleep 1
}

# Clicks at a point of a window (coordinates within the window).
click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 1.5
}

shoot() {
  import -window "$1" "$out/$2.png"
  kill "${pids[-1]}" 2>/dev/null || true
  wait "${pids[-1]}" 2>/dev/null || true
  unset 'pids[-1]'
  echo "docs/screenshots/$2.png"
}

for lang in RU EN; do
  use_language "$lang"
  lower="$(tr 'A-Z' 'a-z' <<<"$lang")"
  # The bench on its first group, after the short status request (the second button).
  start_window "$build/bin/Tarvelbench"
  click "$window" 941 101
  shoot "$window" "bench-$lower"
  # The wizard on its first page.
  start_window "$build/bin/tarvgate"
  shoot "$window" "wizard-$lower"
done

# The virtual register in a terminal: started on TCP and a serial line, announcing itself.
use_language RU
(
  cd "$work"
  command=(register-emulator --tcp 0 --serial ./ttyKKT --announce --state register.sqlite)
  echo "\$ ${command[*]}"
  "$build/bin/${command[0]}" "${command[@]:1}" 2>&1 &
  emulator=$!
  sleep 2
  kill -INT "$emulator"
  wait "$emulator" || true
) >"$work/terminal.txt"
convert -background '#1e1f22' -fill '#d8d8d8' -font DejaVu-Sans-Mono -pointsize 15 \
  label:"$(cat "$work/terminal.txt")" -bordercolor '#1e1f22' -border 18 "$out/emulator.png"
echo "docs/screenshots/emulator.png"

# The tape viewer: a receipt, a document title, lines in three fonts, a picture and two codes
# printed on a fresh virtual register by the viewer's own test, which saves the window.
[[ -x "$build/bin/test_testbench" ]] || cmake --build "$build" --target test_testbench
TARVEL_PAGE_SNAPSHOTS="$work/tape" QT_QPA_PLATFORM=offscreen \
  "$build/bin/test_testbench" --gtest_filter='TapeViewer.ShowsAReceiptPicturesAndCodesAsPaper' >"$work/tape.log" 2>&1
cp "$work/tape/tape.png" "$out/tape.png"
echo "docs/screenshots/tape.png"
