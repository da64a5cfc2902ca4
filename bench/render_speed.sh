#!/usr/bin/env bash
# Render speed of the many-track song (bench/make_render_song.py) through the
# program's headless render, as a user runs it:
#   bash bench/render_speed.sh [cpus] [tracks...]        e.g. bash bench/render_speed.sh 0-7 8 32 64
# Each size is rendered three times pinned to the given CPUs (taskset); the
# median wall time gives the real-time ratio, with user and kernel seconds and
# the peak resident size. With REFERENCE=<another build of the program> each
# render is also made by that build, alternately, and the two outputs must be
# the same file (the null test of a speed change). Prints the load average
# beside each figure: the machine may be shared.
set -euo pipefail
cd "$(dirname "$0")/.."
CPUS="${1:-0-7}"
shift || true
SIZES=("$@")
[ ${#SIZES[@]} -eq 0 ] && SIZES=(8 32 64)
PROGRAM="${PROGRAM:-build/program/Virodad_artefacts/RelWithDebInfo/Virodad}"
WORK="${WORK:-/tmp/virodad-render-speed}"
BARS="${BARS:-64}"
SECONDS_OF_MUSIC=$(python3 -c "print($BARS * 2)")

render() { # binary project output -> "wall user sys kb"
  # An earlier output is removed first, as bench/peer_render.sh does for every
  # program: freeing its blocks is the file system's cost, not the render's.
  rm -f "$3"
  /usr/bin/time -f '%e %U %S %M' -o "$WORK/time.txt" taskset -c "$CPUS" "$1" render "$2" --output "$3" \
    --bit-depth 16 --sample-rate 44100 --no-dither --quiet > /dev/null
  cat "$WORK/time.txt"
}

mkdir -p "$WORK"
for n in "${SIZES[@]}"; do
  song="$WORK/song$n"
  python3 bench/make_render_song.py "$n" "$song" "$BARS"
  walls=()
  for run in 1 2 3; do
    read -r wall user sys kb < <(render "$PROGRAM" "$song/song.kelv" "$song/out.wav")
    walls+=("$wall")
    echo "tracks $n run $run: ${wall} s wall, ${user} s user, ${sys} s kernel, $((kb / 1024)) MB peak," \
         "load $(cut -d' ' -f1-3 /proc/loadavg)"
    if [ -n "${REFERENCE:-}" ]; then
      read -r rwall _ _ _ < <(render "$REFERENCE" "$song/song.kelv" "$song/reference.wav")
      cmp -s "$song/out.wav" "$song/reference.wav" && same=same || same=DIFFERENT
      echo "  reference: ${rwall} s wall, output $same"
    fi
  done
  median=$(printf '%s\n' "${walls[@]}" | sort -n | sed -n 2p)
  echo "tracks $n: median ${median} s, $(python3 -c "print(round($SECONDS_OF_MUSIC / $median, 1))")x real time"
done
