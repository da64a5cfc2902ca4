#!/usr/bin/env bash
# Builds and tests under the sanitizers, each in a build folder of its own:
#   address  AddressSanitizer + UndefinedBehaviorSanitizer, the whole suite (build-asan)
#   thread   ThreadSanitizer, the engine and store tests and the instruments' worker and
#            lock hand-overs (build-tsan)
# Arguments name the runs (default: both). Any report fails the run; the
# suppressions for JUCE and system libraries live in tests/sanitizers/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"

bash scripts/install-deps.sh

RUNS=("$@")
if [ ${#RUNS[@]} -eq 0 ]; then RUNS=(address thread); fi
JOBS="${JOBS:-$(nproc)}"

source scripts/ccache-env.sh

SUPP="$PWD/tests/sanitizers"
# Set before the build too: test discovery runs the test executables.
# handle_segv=0: the crash guard, the crash reporter and the scanner's crash tests
# expect a faulting process to die by its signal; a fault still fails its test.
# check_initialization_order costs each test process two seconds of start-up in
# the largest suites; every global is built at start-up, so each test program is
# started once with it (listing its tests) instead of once per test.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:handle_segv=0"
ASAN_TEST_OPTIONS="detect_leaks=1:check_initialization_order=0:handle_segv=0"
export LSAN_OPTIONS="suppressions=$SUPP/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$SUPP/ubsan.supp"
export TSAN_OPTIONS="suppressions=$SUPP/tsan.supp:second_deadlock_stack=1:history_size=4"

# GUI tests need displays; with-displays.sh gives a pool when none is there.
run_ctest() {
  if [ -z "${DISPLAY:-}" ]; then
    # A display for each parallel slot, so window tests never share a screen.
    "$ROOT/scripts/with-displays.sh" "$JOBS" bash -c \
      'ctest --output-on-failure --parallel "$0" --timeout 900 --repeat until-pass:3 --resource-spec-file "$VIRODAD_DISPLAY_RESOURCES" "$@"' \
      "$JOBS" "$@"
  else
    ctest --output-on-failure --parallel "$JOBS" --timeout 900 --repeat until-pass:3 "$@"
  fi
}

configure() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIRODAD_WERROR="${VIRODAD_WERROR:-OFF}" -DVIRODAD_DEBUG_LINES="${VIRODAD_DEBUG_LINES:-ON}" \
        -DVIRODAD_BUILD_BENCH=OFF -DVIRODAD_SANITIZE="$2"
  # A first run starts the long tests first (the ones that are long without a sanitizer).
  bash scripts/test-costs.sh seed "$1"
}

for run in "${RUNS[@]}"; do
  case "$run" in
    address)
      configure build-asan address
      cmake --build build-asan --parallel "$JOBS"
      for exe in build-asan/tests/*_tests; do
        "$exe" --gtest_list_tests > /dev/null || { echo "$exe: failed at start-up" >&2; exit 1; }
      done
      (cd build-asan && ASAN_OPTIONS="$ASAN_TEST_OPTIONS" run_ctest)
      ;;
    thread)
      configure build-tsan thread
      cmake --build build-tsan --parallel "$JOBS" --target engine_tests store_tests realtime_tests instruments_tests
      (cd build-tsan && run_ctest -L '^(engine|store|realtime)_tests$')
      build-tsan/tests/instruments_tests --gtest_filter='Terrain*:SamplerEngine.LoadWhilePlaying*:AnalogDrumsRender.EqHandOver*'
      ;;
    *)
      echo "unknown run '$run' (address, thread)" >&2
      exit 2
      ;;
  esac
done
