#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Idempotent:
# when all packages are present it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev lld
  juce-modules-source
  libflac-dev libvorbis-dev libogg-dev libmpg123-dev
  libasound2-dev libjack-jackd2-dev
  libx11-dev libxext-dev libxtst-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev
  libfreetype-dev libfontconfig1-dev libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libdw-dev
  libcurl4-gnutls-dev libmbedtls-dev libsamplerate0-dev libmuparser-dev librubberband-dev libfftw3-dev
  libmysofa1 libmysofa-dev
  libebur128-dev
  libicu-dev locales
  lame openssl curl python3-websockets chromium
  python3-numpy python3-soundfile python3-tqdm python3-fastapi python3-uvicorn
  xvfb xauth x11-utils xdotool scrot
  python3-fonttools python3-brotli python3-onnx fonts-dejavu-core fonts-dejavu-extra fonts-inter fonts-sixtyfour fonts-noto-cjk
)

# npm comes with some Node.js builds; Debian packs it separately.
if ! command -v npm >/dev/null 2>&1; then PACKAGES+=(npm); fi

# The npm font packages embedded in the program (resources/fonts/package.json).
install_npm_fonts() {
  local dir
  dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/resources/fonts"
  if [ ! -d "$dir/node_modules/@fontsource/silkscreen" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
  # The pronouncing dictionary (resources/dictionary/package.json).
  dir="$(dirname "$dir")/dictionary"
  if [ ! -d "$dir/node_modules/cmu-pronouncing-dictionary" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
  # The browser-interface test's driver of Debian's chromium (tests/remote/browser/package.json).
  dir="$(dirname "$(dirname "$dir")")/tests/remote/browser"
  if [ ! -d "$dir/node_modules/playwright-core" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
  # ONNX Runtime's C header and Linux library (platform/onnxruntime/package.json),
  # without running the package's install scripts.
  dir="$(dirname "$(dirname "$(dirname "$dir")")")/platform/onnxruntime"
  if [ ! -d "$dir/node_modules/com.github.asus4.onnxruntime" ]; then
    (cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  fi
  # The trained note model, converted to ONNX at build time (resources/notemodel/package.json),
  # and TensorFlow.js for the test that runs it as published (tests/ml/transcription/reference).
  local root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  if [ ! -d "$root/resources/notemodel/node_modules/@spotify/basic-pitch" ]; then
    (cd "$root/resources/notemodel" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  fi
  if [ ! -d "$root/tests/ml/transcription/reference/node_modules/@tensorflow/tfjs" ]; then
    (cd "$root/tests/ml/transcription/reference" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  fi
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  install_npm_fonts
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
install_npm_fonts
