#!/usr/bin/env bash
# The tests' running times that ctest schedules by, so a build folder's first
# run starts the long tests first instead of in definition order (a long test
# started last holds up the end of the run).
#   scripts/test-costs.sh seed <build folder>  gives a build folder without
#       cost data of its own the checked-in times (tests/test-costs.txt); from
#       then on ctest keeps that file up to date itself.
#   scripts/test-costs.sh save <build folder>  writes tests/test-costs.txt from
#       the build folder's cost data: the tests that took at least a second.
# A test the file does not name runs where it would without it.
set -euo pipefail
mode="${1:?seed or save}"
# The build folder as the caller names it, before the move to the checkout.
build="$(realpath -m "${2:?build folder}")"
cd "$(dirname "$0")/.."
checked_in="$PWD/tests/test-costs.txt"
# ctest's own file: "<test> <runs> <seconds>" lines, then "---" and the tests that failed.
data="$build/Testing/Temporary/CTestCostData.txt"

case "$mode" in
  seed)
    if [ ! -s "$data" ] && [ -s "$checked_in" ]; then
      mkdir -p "$(dirname "$data")"
      # One run's weight: the machine's own first run counts as much as these.
      { grep -v '^#' "$checked_in" | awk 'NF == 2 { print $1, 1, $2 }'; echo '---'; } >"$data"
    fi
    ;;
  save)
    [ -s "$data" ] || { echo "no cost data in $build" >&2; exit 1; }
    {
      echo "# Seconds each test took, the tests of a second or more (scripts/test-costs.sh save)."
      sed '/^---$/q' "$data" | awk 'NF == 3 && $3 >= 1 { printf "%s %.1f\n", $1, $3 }' | sort -k2,2nr -k1,1
    } >"$checked_in"
    ;;
  *)
    echo "unknown mode '$mode' (seed, save)" >&2
    exit 1
    ;;
esac
