#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test: the normal build, the
# window's translations with CMake's default generator, the same tests built
# with AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets for a
# bounded time, and the Debian package's checks. Each build is a preset of
# CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake --preset normal
cmake --build --preset normal --parallel "$(nproc)"
ctest --preset normal -j "$(nproc)"

# `cmake -S . -B b && cmake --build b` uses Unix Makefiles, which create no
# folder for a rule's output as Ninja does: configured with it, and the one
# rule of ours that runs a program (the translations) built with it.
cmake --preset makefiles >/dev/null
cmake --build --preset makefiles-translations --parallel "$(nproc)"

if [ "${VORTELIA_SKIP_SANITIZERS:-0}" != "1" ]; then
  cmake --preset sanitize
  cmake --build --preset sanitize --parallel "$(nproc)"
  ctest --preset sanitize -j "$(nproc)"
fi
# Every fuzz target for a bounded time (a longer run: bash scripts/fuzz.sh 600).
if [ "${VORTELIA_SKIP_FUZZ:-0}" != "1" ]; then
  bash scripts/fuzz.sh "${VORTELIA_FUZZ_SECONDS:-30}"
fi

# The Debian package: built, unpacked, every file where it belongs, validated, run once.
if [ "${VORTELIA_SKIP_PACKAGE:-0}" != "1" ]; then
  bash scripts/check-package.sh
fi
echo "test.sh: all tests passed"
