#!/usr/bin/env bash
# Runs one fuzz harness under libFuzzer (clang, address and undefined behaviour sanitizers).
# Usage: scripts/fuzz.sh NAME SECONDS [libFuzzer options...]
#   NAME: frame_driver, frame_register, hex_to_str, get_summ, strict_numbers, announcement, gs1, tables_file
# The seed corpus (tests/fuzz/corpus/NAME) is read, never written; what the fuzzer learns goes to
# build-fuzz/corpus/NAME and a failing input to build-fuzz/crashes/NAME. Keep a failing input
# beside the seeds (as corpus/NAME/crash-<what>) once it is fixed: the test run replays it.
# The fuzzer runs in build-fuzz/run/NAME, so that whatever else it writes (the logs of -jobs,
# the output of -minimize_crash) stays out of the source tree.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [[ $# -lt 2 ]]; then
  sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
name="$1"; seconds="$2"; shift 2
build="${FUZZ_BUILD_DIR:-$here/build-fuzz}"
seeds="$here/tests/fuzz/corpus/$name"
[[ -d "$seeds" ]] || { echo "no harness '$name' (no $seeds)" >&2; exit 2; }

clangxx="$(command -v clang++-14 || command -v clang++ || true)"
if [[ -z "$clangxx" ]]; then
  echo "Installing clang"
  sudo_cmd=(); [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends clang
  clangxx="$(command -v clang++-14 || command -v clang++)"
fi
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  CMAKE_ARGS="-DTARVEL_FUZZ=ON -DCMAKE_CXX_COMPILER=$clangxx ${CMAKE_ARGS:-}" BUILD_TYPE=RelWithDebInfo \
    SETUP_CONFIGURE_ONLY=1 "$here/scripts/setup.sh" "$build"
fi
cmake --build "$build" --target "fuzz_$name"

work="$build/corpus/$name"
crashes="$build/crashes/$name"
run="$build/run/$name"
mkdir -p "$work" "$crashes" "$run"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1 ${UBSAN_OPTIONS:-}"
cd "$run"
"$build/bin/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$crashes/" "$@" "$work" "$seeds"
