#!/usr/bin/env bash
# Configures and builds Vortelia into build/ (or $BUILD_DIR), with extra CMake
# arguments passed through.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja "$@"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
