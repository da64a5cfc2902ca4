#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each one for
# the given number of seconds (default 10), a few at a time. Any crash, leak,
# slow input (over 10 s) or memory blow-up fails the run; the input that did
# it is kept as build-fuzz/artifacts/<target>-<kind>-<hash>.
#   bash scripts/fuzz.sh [seconds] [target...]
#   bash scripts/fuzz.sh build     (builds and links every target, runs none)
# New inputs the fuzzer finds collect in build-fuzz/corpus/<target>/, so later
# runs go on from there; the seeds in tests/fuzz/<target>/corpus/ stay as they are.
# A target's own flags, one a line, are in tests/fuzz/<target>/<target>.options
# (a cap on the input's length where longer inputs only cost time: -max_len=4096).
# The mutations follow FUZZ_SEED (default 1), so a run from a clean tree tries
# the same inputs wherever it runs and a finding can be replayed; FUZZ_SEED=0
# lets each run pick its own, for longer searches.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH="${1:-10}"
FUZZ_SEED="${FUZZ_SEED:-1}"
shift || true
JOBS="${JOBS:-$(nproc)}"

bash scripts/install-deps.sh

source scripts/ccache-env.sh

BUILD_DIR=build-fuzz
mkdir -p "$BUILD_DIR"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVIRODAD_FUZZ=ON \
      -DVIRODAD_WERROR="${VIRODAD_WERROR:-OFF}" -DVIRODAD_DEBUG_LINES="${VIRODAD_DEBUG_LINES:-ON}" > "$BUILD_DIR/configure.log" 2>&1 \
  || { cat "$BUILD_DIR/configure.log"; exit 1; }
# A target that does not build fails the run, whatever else is asked.
cmake --build "$BUILD_DIR" --parallel "$JOBS" --target virodad_fuzz_all
if [ "$SECONDS_EACH" = build ]; then
  exit 0
fi

TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
  # Targets with an open finding (tests/fuzz/quarantine.txt: name and finding) are left out of the
  # default run until it is mended; naming one runs it.
  quarantined=$(grep -v '^#' tests/fuzz/quarantine.txt 2>/dev/null | awk '{print $1}' || true)
  for exe in "$BUILD_DIR"/tests/fuzz/fuzz_*; do
    name="${exe##*/fuzz_}"
    if printf '%s\n' $quarantined | grep -qx "$name"; then
      echo "fuzz $name: quarantined ($(grep "^$name " tests/fuzz/quarantine.txt | cut -d' ' -f2-))"
      continue
    fi
    TARGETS+=("$name")
  done
fi

mkdir -p "$BUILD_DIR/artifacts" "$BUILD_DIR/logs"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/sanitizers/ubsan.supp"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"

run_target() {
  local name="$1" seeds="tests/fuzz/$1/corpus" work="$BUILD_DIR/corpus/$1"
  local args=(-max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024
              -print_final_stats=1 -close_fd_mask=1 -seed="$FUZZ_SEED" -artifact_prefix="$BUILD_DIR/artifacts/$name-")
  if [ -f "tests/fuzz/$name/$name.dict" ]; then args+=(-dict="tests/fuzz/$name/$name.dict"); fi
  if [ -f "tests/fuzz/$name/$name.options" ]; then
    local flag
    while read -r flag; do
      case "$flag" in ''|'#'*) ;; *) args+=("$flag") ;; esac
    done < "tests/fuzz/$name/$name.options"
  fi
  mkdir -p "$work"
  local dirs=("$work")
  if [ -d "$seeds" ]; then dirs+=("$seeds"); fi
  local rc=0
  "$BUILD_DIR/tests/fuzz/fuzz_$name" "${args[@]}" "${dirs[@]}" > "$BUILD_DIR/logs/$name.log" 2>&1 || rc=$?
  echo "$rc" > "$BUILD_DIR/logs/$name.rc"
}

for name in "${TARGETS[@]}"; do
  rm -f "$BUILD_DIR/logs/$name.rc"
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
  run_target "$name" &
done
wait

failed=0
for name in "${TARGETS[@]}"; do
  if [ "$(cat "$BUILD_DIR/logs/$name.rc" 2>/dev/null)" = 0 ]; then status=ok; else status=FAILED; failed=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$BUILD_DIR/logs/$name.log" | awk '{print $2}' | tail -1)
  echo "fuzz $name: ${runs:-0} executions, $status"
  if [ "$status" = FAILED ]; then tail -60 "$BUILD_DIR/logs/$name.log"; fi
done
exit "$failed"
