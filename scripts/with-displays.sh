#!/usr/bin/env bash
# Runs a command with a pool of X displays for the tests: one display per
# parallel test slot, handed out by ctest as the "displays" resource, so
# window tests that run at the same time never share a screen (one test's
# window would take another's focus and close its call-outs). One more
# display is DISPLAY for everything outside the pool.
#   scripts/with-displays.sh <count> <command> [args...]
# The command sees VIRODAD_DISPLAY_RESOURCES, the file that lists them for ctest
# (ctest --resource-spec-file "$VIRODAD_DISPLAY_RESOURCES").
set -euo pipefail
count="${1:?count}"; shift
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

numbers=()
for ((i = 0; i <= count; i++)); do
  out="$work/display-$i"
  : >"$out"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$out" >/dev/null 2>&1 &
  pids+=("$!")
  for ((t = 0; t < 100; t++)); do
    [ -s "$out" ] && break
    sleep 0.1
  done
  if [ ! -s "$out" ]; then
    echo "with-displays: an X server did not start" >&2
    exit 1
  fi
  numbers+=("$(tr -d '[:space:]' <"$out")")
done

export DISPLAY=":${numbers[0]}"
resources="$work/displays.json"
{
  printf '{"version":{"major":1,"minor":0},"local":[{"displays":['
  for ((i = 1; i <= count; i++)); do
    [ "$i" -gt 1 ] && printf ','
    printf '{"id":"%s","slots":1}' "${numbers[$i]}"
  done
  printf ']}]}\n'
} >"$resources"
export VIRODAD_DISPLAY_RESOURCES="$resources"
"$@"
