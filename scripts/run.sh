#!/usr/bin/env bash
# Sets up the machine, builds, and starts Vortelia. Without a display it says
# so and renders the default view to a PNG with vortelia-render instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/src/main/vortelia "$@"
fi
echo "run.sh: no display found (DISPLAY and WAYLAND_DISPLAY are unset), so the window cannot open."
build/src/render/vortelia-render --size 380x239 -o default.png
echo "run.sh: rendered the default view with vortelia-render into $(pwd)/default.png"
