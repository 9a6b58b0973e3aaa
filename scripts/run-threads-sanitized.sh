#!/usr/bin/env bash
# The tests of everything that runs threads -- page workers, the wizard's tasks, the serial and
# network searches, the UDP listener, the driver's lock and links, the register's TCP peers -- under the thread sanitizer and under
# the address (and undefined behaviour) sanitizer. Each sanitizer has a build of its own
# (build-thread, build-address) holding only the test programs these tests are in.
# Usage: scripts/run-threads-sanitized.sh [thread|address ...]   (default: both)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
sanitizers=("$@")
((${#sanitizers[@]})) || sanitizers=(thread address)

# program:gtest filter
tests=(
  "test_common:NotifyThread.*"
  "test_driver:CallConvention.*Thread*:Links.*Lock*:ObjectLock.*:*ModalDialogLock*:*ExchangeDeadline*:PaymentMethods.*:*FirmwareUpdate*:PrintServer.*"
  "test_emulator:TcpServerPeers.*:StateFile.*:XmodemReceiver.*:FirmwareInFrames.*:RestartingEmulator.*:MarkingServer.*"
  "test_wizard:WorkThreadTest.*:UdpListener.*:TcpPage.*:SearchPage.*:SerialSearch.*:LinkCheck.*:NetworkPass.*"
  "test_testbench:PageWorker.*:ConnectionTestWorker.*:CashControl*:PayManPage.*:OtherPages.*Test*:DumpPage.*:SlowDumpPage.*:PrintServerPage.*:CardAndFirmwarePages.*"
)
# Under the thread sanitizer only: the message bus library keeps the entries of objects that a
# test registers for the life of the process, which the leak checker would report as ours.
thread_only_tests=(
  "test_common:ServiceManagerBus.*"
)
programs=()
for t in "${tests[@]}"; do programs+=("${t%%:*}"); done

export QT_QPA_PLATFORM=offscreen
# Races inside Qt's own threads are not ours to fix; everything else is reported.
export TSAN_OPTIONS="suppressions=$here/tests/wizard/tsan.supp die_after_fork=0 halt_on_error=1 ${TSAN_OPTIONS:-}"
export ASAN_OPTIONS="detect_leaks=1 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 ${UBSAN_OPTIONS:-}"

for sanitizer in "${sanitizers[@]}"; do
  build="$here/build-$sanitizer"
  SETUP_CONFIGURE_ONLY=1 CMAKE_ARGS="${CMAKE_ARGS:-} -DSANITIZE=$sanitizer" BUILD_TYPE=Debug \
    "$here/scripts/setup.sh" "$build"
  cmake --build "$build" -j"$(nproc)" --target "${programs[@]}" register-emulator catalogues
  run=("${tests[@]}")
  [[ $sanitizer == thread ]] && run+=("${thread_only_tests[@]}")
  for t in "${run[@]}"; do
    program="${t%%:*}"
    filter="${t#*:}"
    echo "== $sanitizer: $program --gtest_filter=$filter"
    (cd "$build" && TARVEL_REGISTER_EMULATOR="$build/bin/register-emulator" \
      "$build/bin/$program" --gtest_filter="$filter")
  done
done
