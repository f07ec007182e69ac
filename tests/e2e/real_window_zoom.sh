#!/usr/bin/env bash
# End to end in a real X display: press "Starta" with the mouse, compare the
# picture on the screen with vortelia-render's, drag a band, compare again.
# Usage: real_window_zoom.sh VORTELIA VORTELIA_RENDER
set -euo pipefail
vortelia="$1"
render="$2"

# Without a display of our own, run again inside a virtual one.
if [ -z "${VORTELIA_E2E_DISPLAY:-}" ]; then
  exec env VORTELIA_E2E_DISPLAY=1 xvfb-run -a -s "-screen 0 800x600x24 -dpi 96" "$0" "$@"
fi

# A real X window, whatever platform the other tests use.
export QT_QPA_PLATFORM=xcb
work="$(mktemp -d)"
cd "$work"

"$vortelia" &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name '^Vortelia$' 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "the window did not appear"; exit 1; }
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$win")" # X, Y of the client area
picture_x=$((X + 2))
picture_y=$((Y + 3))

grab() { # the picture's 380 x 239 pixels as they are on the screen
  import -window root -crop "380x239+${picture_x}+${picture_y}" +repage "$1"
}
same() { # exact pixel comparison; prints the number of differing pixels
  local differ
  differ=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
  echo "$1 vs $2: $differ pixels differ"
  [ "$differ" = "0" ]
}

xdotool mousemove $((X + 2 + 60)) $((Y + 247 + 12)) click 1
sleep 2
"$render" -o expected-default.png
grab shown-default.png
same shown-default.png expected-default.png

xdotool mousemove $((picture_x + 95)) $((picture_y + 60)) mousedown 1
xdotool mousemove $((picture_x + 190)) $((picture_y + 120))
sleep 0.2
xdotool mousemove $((picture_x + 285)) $((picture_y + 180))
sleep 0.2
xdotool mouseup 1
sleep 2
"$render" --zoom 95,60,285,180 -o expected-zoomed.png
grab shown-zoomed.png
same shown-zoomed.png expected-zoomed.png
echo "real window: default and zoomed pictures match the renderer"
