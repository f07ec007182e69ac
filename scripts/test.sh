#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test: the normal build, the same
# tests built with AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz
# targets for a bounded time, and the Debian package's checks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

BUILD_DIR=build bash scripts/build.sh -DVORTELIA_WERROR=ON
ctest --test-dir build --output-on-failure --timeout 900 -j "$(nproc)"

if [ "${VORTELIA_SKIP_SANITIZERS:-0}" != "1" ]; then
  BUILD_DIR=build-sanitize bash scripts/build.sh -DCMAKE_BUILD_TYPE=Debug -DVORTELIA_SANITIZE=ON \
    -DVORTELIA_BUILD_BENCHMARKS=OFF -DVORTELIA_WERROR=ON
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize --output-on-failure --timeout 1800 -j "$(nproc)"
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
