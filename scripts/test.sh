#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR="${BUILD_DIR:-build}"
source scripts/ccache-env.sh

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVIRODAD_WERROR="${VIRODAD_WERROR:-OFF}" -DVIRODAD_DEBUG_LINES="${VIRODAD_DEBUG_LINES:-OFF}"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

# GUI tests need a display; xvfb-run gives one when none is there.
cd "$BUILD_DIR"
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$(nproc)" --timeout 600 --repeat until-pass:3
else
  ctest --output-on-failure --parallel "$(nproc)" --timeout 600 --repeat until-pass:3
fi
