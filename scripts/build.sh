#!/usr/bin/env bash
# Configures and builds Vortelia with a preset of CMakePresets.json: $PRESET,
# by default "normal" (build/, Ninja, warnings as errors). Extra arguments go to
# the CMake configure step; $BUILD_DIR puts the build elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."
PRESET="${PRESET:-normal}"
if [ -n "${BUILD_DIR:-}" ]; then
  cmake --preset "$PRESET" -B "$BUILD_DIR" "$@"
  cmake --build "$BUILD_DIR" --parallel "$(nproc)"
else
  cmake --preset "$PRESET" "$@"
  cmake --build --preset "$PRESET" --parallel "$(nproc)"
fi
