#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"

bash scripts/install-deps.sh

BUILD_DIR="${BUILD_DIR:-build}"
source scripts/ccache-env.sh

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVIRODAD_WERROR="${VIRODAD_WERROR:-OFF}" -DVIRODAD_DEBUG_LINES="${VIRODAD_DEBUG_LINES:-ON}"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
# A first run starts the long tests first: ctest has no times of its own yet.
bash scripts/test-costs.sh seed "$BUILD_DIR"

# GUI tests need displays; with-displays.sh gives a pool when none is there.
cd "$BUILD_DIR"
if [ -z "${DISPLAY:-}" ]; then
  # A display for each parallel slot, so window tests never share a screen.
  "$ROOT/scripts/with-displays.sh" "$(nproc)" bash -c \
    'ctest --output-on-failure --parallel "$(nproc)" --timeout 600 --repeat until-pass:3 --resource-spec-file "$VIRODAD_DISPLAY_RESOURCES"'
else
  ctest --output-on-failure --parallel "$(nproc)" --timeout 600 --repeat until-pass:3
fi
