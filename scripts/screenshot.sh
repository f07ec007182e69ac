#!/usr/bin/env bash
# Starts Vortelia in a virtual X display and saves a screenshot of the screen.
# Usage: scripts/screenshot.sh [OUTPUT.png] [--render]   (--render presses "Starta" first)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-screenshot.png}"
render="${2:-}"
xvfb-run -a -s "-screen 0 800x600x24 -dpi 96" bash -c '
  set -e
  build/src/main/vortelia & pid=$!
  for i in $(seq 50); do xdotool search --name "^Vortelia$" >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 0.5
  if [ "$2" = "--render" ]; then
    win=$(xdotool search --name "^Vortelia$" | head -1)
    xdotool windowfocus "$win"; xdotool key --window "$win" space
    sleep 2
  fi
  eval "$(xdotool getwindowgeometry --shell "$(xdotool search --name "^Vortelia$" | head -1)")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
  kill $pid
' _ "$out" "$render"
echo "screenshot: $out"
