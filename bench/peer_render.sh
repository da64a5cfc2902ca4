#!/usr/bin/env bash
# The render-speed song (bench/make_render_song.py) rendered side by side by
# this program and by two other DAWs used only as timing references, LMMS and
# Ardour (the Debian packages `lmms` and `ardour`; not dependencies of the
# program, install them for the run):
#   bash bench/peer_render.sh [cpus] [tracks...]        e.g. bash bench/peer_render.sh 0-7 8 32 64
# bench/make_peer_songs.py writes the same song as an LMMS project and as an
# Ardour session. Each size is rendered three times by each program, the
# three taking turns run by run, all pinned to the same CPUs (taskset). Every
# render must write the whole song. Prints the load average beside each run:
# the machine may be shared.
#
# Each program is timed at its best:
# - Ardour's headless export runs with ARDOUR_CONCURRENCY set to the number
#   of CPUs given (unset, it picks its own count of process threads); LMMS
#   and this program size their threads from the CPUs they may use.
# - Fixed start and end costs are not counted against anyone: every program
#   also renders the same song one loop long (LOOP_BARS bars, the same tracks,
#   files and effects), and the net ratio is the extra music over the extra
#   median wall time, (BARS - LOOP_BARS) * 2 s / (long - short). Loading,
#   plug-in start-up, file closing and ardour7-export's idle second after the
#   export cancel out. The plain ratio of the whole render is printed too.
set -euo pipefail
cd "$(dirname "$0")/.."
CPUS="${1:-0-7}"
shift || true
SIZES=("$@")
[ ${#SIZES[@]} -eq 0 ] && SIZES=(8 32 64)
PROGRAM="${PROGRAM:-build/program/Virodad_artefacts/RelWithDebInfo/Virodad}"
WORK="${WORK:-/tmp/virodad-peer-render}"
BARS="${BARS:-64}"
LOOP_BARS=4
SECONDS_OF_MUSIC=$((BARS * 2))
NET_SECONDS=$(((BARS - LOOP_BARS) * 2))
CPU_COUNT=$(taskset -c "$CPUS" nproc)
[ "$BARS" -gt "$LOOP_BARS" ] || { echo "BARS must be above $LOOP_BARS" >&2; exit 1; }

missing=()
for tool in lmms ardour7-lua ardour7-export; do
  command -v "$tool" > /dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "missing ${missing[*]}: the peers are the Debian packages lmms and ardour, install them with" >&2
  echo "  apt-get install -y lmms ardour" >&2
  exit 1
fi
[ -x "$PROGRAM" ] || { echo "no program at $PROGRAM (build the Virodad target or set PROGRAM=)" >&2; exit 1; }
LMMS_ROOT=()
[ "$(id -u)" -eq 0 ] && LMMS_ROOT=(--allowroot)

render() { # name song output seconds -> "wall user sys kb"
  local cmd
  case "$1" in
    virodad) cmd=("$PROGRAM" render "$2/song.kelv" --output "$3" --bit-depth 16 --sample-rate 44100 --no-dither --quiet) ;;
    lmms) cmd=(env QT_QPA_PLATFORM=offscreen lmms "${LMMS_ROOT[@]}" render "$2/song.mmp" -o "$3" -f wav -x 1) ;;
    ardour) cmd=(env ARDOUR_CONCURRENCY="$CPU_COUNT" ardour7-export -s 44100 -b 16 -o "$3" "$2/ardour" song) ;;
  esac
  rm -f "$3"
  if ! /usr/bin/time -f '%e %U %S %M' -o "$WORK/time.txt" taskset -c "$CPUS" "${cmd[@]}" > "$WORK/log.txt" 2>&1; then
    echo "$1 failed:" >&2; tail -20 "$WORK/log.txt" >&2; exit 1
  fi
  python3 - "$3" "$4" <<'EOF' || { echo "$1 did not render the song" >&2; exit 1; }
import sys, wave
with wave.open(sys.argv[1]) as w:
    sys.exit(0 if w.getnchannels() == 2 and w.getnframes() >= int(sys.argv[2]) * w.getframerate() else 1)
EOF
  cat "$WORK/time.txt"
}

median() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
ratio() { python3 -c "print(round($SECONDS_OF_MUSIC / $1, 1))"; }
net() { python3 -c "print(round($NET_SECONDS / max($1 - $2, 1e-3), 1))"; } # long short

mkdir -p "$WORK"
PROGRAMS=(virodad lmms ardour)
table=()
echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg), CPUs $CPUS ($CPU_COUNT), $BARS bars (${SECONDS_OF_MUSIC} s of music)," \
     "net of a $LOOP_BARS-bar render"
for n in "${SIZES[@]}"; do
  song="$WORK/song$n"
  short="$WORK/song${n}short"
  python3 bench/make_render_song.py "$n" "$song" "$BARS"
  python3 bench/make_peer_songs.py "$n" "$song" "$BARS"
  python3 bench/make_render_song.py "$n" "$short" "$LOOP_BARS"
  python3 bench/make_peer_songs.py "$n" "$short" "$LOOP_BARS"
  declare -A walls=() shorts=() peaks=()
  for run in 0 1 2; do
    for i in 0 1 2; do # each run starts with the next program
      name=${PROGRAMS[$(((run + i) % 3))]}
      render "$name" "$song" "$song/$name.wav" "$SECONDS_OF_MUSIC" > "$WORK/result.txt"
      read -r wall user sys kb < "$WORK/result.txt"
      render "$name" "$short" "$short/$name.wav" $((LOOP_BARS * 2)) > "$WORK/result.txt"
      read -r swall _ _ _ < "$WORK/result.txt"
      walls[$name]="${walls[$name]:-} $wall"
      shorts[$name]="${shorts[$name]:-} $swall"
      [ "${peaks[$name]:-0}" -lt "$kb" ] && peaks[$name]=$kb
      echo "tracks $n run $((run + 1)) $name: ${wall} s wall (${swall} s for $LOOP_BARS bars), ${user} s user," \
           "${sys} s kernel, $((kb / 1024)) MB peak, load $(cut -d' ' -f1-3 /proc/loadavg)"
    done
  done
  # shellcheck disable=SC2086
  v=$(median ${walls[virodad]}); l=$(median ${walls[lmms]}); a=$(median ${walls[ardour]})
  # shellcheck disable=SC2086
  vs=$(median ${shorts[virodad]}); ls=$(median ${shorts[lmms]}); as=$(median ${shorts[ardour]})
  nv=$(net "$v" "$vs"); nl=$(net "$l" "$ls"); na=$(net "$a" "$as")
  better=$(python3 -c "print(max($nl, $na))")
  table+=("$(printf '| %s | %s× (%s×) | %s× (%s×) | %s× (%s×) | %s | %s / %s / %s MB |' "$n" "$nl" "$(ratio "$l")" \
    "$na" "$(ratio "$a")" "$nv" "$(ratio "$v")" "$(python3 -c "print(round($nv / $better, 1))")" \
    $((peaks[lmms] / 1024)) $((peaks[ardour] / 1024)) $((peaks[virodad] / 1024)))")
  unset walls shorts peaks
done
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "Real-time ratios net of fixed costs (whole render in brackets), median of three runs each, pinned to CPUs $CPUS:"
echo "| tracks | LMMS | Ardour | Virodad | Virodad / better peer | peak LMMS / Ardour / Virodad |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${table[@]}"
