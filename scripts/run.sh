#!/usr/bin/env bash
# Installs what is missing, builds the main program, renders the demo project
# headless to a WAV file and starts the program (under xvfb-run when there is
# no display). Arguments are passed to Virodad.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR="${BUILD_DIR:-build}"
export CCACHE_BASEDIR="$PWD"
# Build folders may differ (CI clones elsewhere): do not key the cache on them.
export CCACHE_NOHASHDIR=1
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The program, the scanner and the content beside them (impulse responses, drum kit, presets, recordings).
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target virodad_program_with_content

APP="$BUILD_DIR/program/Virodad_artefacts/RelWithDebInfo/Virodad"

# The demo song (written by the build) rendered without window or audio device.
DEMO="$BUILD_DIR/demo/demo.kelv"
DEMO_WAV="$BUILD_DIR/demo/demo.wav"
"$APP" render "$DEMO" --output "$DEMO_WAV"
echo "Demo project rendered to $(realpath "$DEMO_WAV")"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$APP" "$@"
else
  exec "$APP" "$@"
fi
