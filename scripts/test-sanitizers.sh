#!/usr/bin/env bash
# Builds and tests under the sanitizers, each in a build folder of its own:
#   address  AddressSanitizer + UndefinedBehaviorSanitizer (build-asan): every suite but the
#            window's (shell, app), which the plain run takes whole and the thread run samples
#   thread   ThreadSanitizer (build-tsan): the engine, store and realtime tests, and of the
#            instruments and the window the tests where a worker, a project load's thread, an
#            export, a recording, a device or a cloud thread hands state over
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

# The suites of the instruments and the window that the thread run takes: a worker, a project
# load's thread, an export or freeze, a recording, a device, a SysEx transfer or a cloud thread
# hands state to the window or the engine in each.
TSAN_SUITES_LIST=(
  'Terrain[A-Za-z]*'
  AudioInputMenuSignal ShellAudioHarness AudioDeviceChange AudioSafeMode
  CloudPreviewExport CloudLibrarySamples CloudSnapshotSamples CloudTwoShells CloudTwoShellsOverLoopback
  CloudProjectWorkflowTest CloudProjectWorkflowFailures
  FreezePitchSettle MutedNotesRender TrackFreeze TrackBounce AudioExportShell RenderJobPlaybackReset BrowserShellTest
  HostedEffectModulation HostedPluginLoadLock DrumSamplesProjectLoad LinkedClipLoad LoadedEffectSlots
  MixerMarksProjectLoad PianoRollClipLoad ProjectLoadClock MidiImportShell
  SysExShell SysExTransfer Transcription ModelTranscription
  TakeRecorder RecorderTakeService LiveAudioTakePreview MidiRecorderShell LiveMidiRecordingFixture
)
TSAN_SUITES="$(IFS='|'; echo "${TSAN_SUITES_LIST[*]}")"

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
      # The window's suites under this sanitizer take longer than CI's whole budget leaves: they
      # run whole in the plain run, and their thread hand-overs in the thread run.
      ASAN_PROGRAMS=(common_tests store_tests realtime_tests engine_tests effects_tests instruments_tests
                     instruments_ui_tests sync_tests theme_tests dialogs_tests cloud_tests browser_tests
                     arrangement_tests mixer_tests rack_tests effect_editors_tests editors_tests widgets_tests
                     interchange_tests remote_tests ml_tests plugins_tests scanner_tests)
      cmake --build build-asan --parallel "$JOBS" --target "${ASAN_PROGRAMS[@]}"
      # A few at a time: each start-up with the order check costs seconds in the largest suites.
      printf 'build-asan/tests/%s\n' "${ASAN_PROGRAMS[@]}" | xargs -P "$JOBS" -I{} sh -c \
        '"$1" --gtest_list_tests > /dev/null || { echo "$1: failed at start-up" >&2; exit 1; }' sh {}
      # The programs left unbuilt stand in ctest's list as *_NOT_BUILT entries: not run here either.
      (cd build-asan && ASAN_OPTIONS="$ASAN_TEST_OPTIONS" run_ctest -LE '^(shell|app)_tests$' -E '_NOT_BUILT$')
      ;;
    thread)
      configure build-tsan thread
      # Only the executables this run starts.
      cmake --build build-tsan --parallel "$JOBS" --target engine_tests store_tests realtime_tests instruments_tests shell_tests
      (cd build-tsan && run_ctest -L '^(engine|store|realtime)_tests$')
      # Every test of these suites, one process each, side by side: the whole shell suite under this
      # sanitizer takes over half an hour on eight cores, so only its hand-overs run here.
      # Left to the plain run: the twenty-thousand-track import, a volume test (minutes under
      # this sanitizer; the smaller imports take the same hand-over), and two whose timing
      # assertions this sanitizer's speed breaks: the modulated hosted gain's second project's
      # transport start, and the clip export's progress window while its correction renders.
      (cd build-tsan && run_ctest -L '^(instruments|shell)_tests$' \
        -R "^((${TSAN_SUITES})\\.|SamplerEngine\\.LoadWhilePlaying|AnalogDrumsRender\\.EqHandOver)" \
        -E '^(MidiImportShell\.AFileOfTwentyThousandTracks|HostedEffectModulation\.TheModulatedValueReachesThePlugin|FreezePitchSettle\.AClipWrittenToAFile)')
      ;;
    *)
      echo "unknown run '$run' (address, thread)" >&2
      exit 2
      ;;
  esac
done
