#!/usr/bin/env bash
# Renders the application icon at every hicolor size into data/icons/hicolor
# with tools/make_icons.cpp (our own engine), in its own build dir build-icons
# (the "icons" preset).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset icons
cmake --build --preset icons --parallel 2
build-icons/tools/vortelia-make-icons data/icons/hicolor
