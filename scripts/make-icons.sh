#!/usr/bin/env bash
# Renders the application icon at every hicolor size into data/icons/hicolor
# with tools/make_icons.cpp (our own engine), in its own build dir build-icons.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-icons -DVORTELIA_BUILD_WINDOW=OFF -DVORTELIA_BUILD_TESTS=OFF -DVORTELIA_BUILD_BENCHMARKS=OFF
cmake --build build-icons --target vortelia-make-icons --parallel 2
build-icons/tools/vortelia-make-icons data/icons/hicolor
