#!/usr/bin/env bash
# End to end in a real X display: press "Starta" with the mouse, compare the
# picture on the screen with vortelia-render's, drag a band, compare again;
# go back with Alt+Left, save with Ctrl+S through the save dialog driven by
# the keyboard, and check that vortelia-render draws the saved file again.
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
eval "$(xdotool getwindowgeometry --shell "$win")" # X, Y of the client area
picture_x=$((X + 2))
picture_y=$((Y + 3))

grab() { # the picture's 380 x 239 pixels as they are on the screen
  import -window root -crop "380x239+${picture_x}+${picture_y}" +repage "$1"
}
differing() { # the number of pixels in which two pictures differ
  compare -metric AE "$1" "$2" null: 2>&1 || true
}
# Polls the screen until the picture is the expected one, for up to 30 s; the
# last difference is reported when it never is.
wait_for() {
  local expected="$1" shown="$2" differ=""
  for _ in $(seq 150); do
    grab "$shown"
    differ=$(differing "$shown" "$expected")
    [ "$differ" = "0" ] && { echo "$shown matches $expected"; return 0; }
    sleep 0.2
  done
  echo "$shown vs $expected: $differ pixels differ"
  return 1
}

# The start screen is drawn (black with white text: more than one colour)
# before the button is pressed.
painted=""
for _ in $(seq 150); do
  grab start.png
  [ "$(identify -format %k start.png)" -gt 1 ] && { painted=1; break; }
  sleep 0.2
done
[ -n "$painted" ] || { echo "the start screen was not drawn"; exit 1; }

"$render" -o expected-default.png
xdotool mousemove $((X + 2 + 60)) $((Y + 247 + 12)) click 1
wait_for expected-default.png shown-default.png

"$render" --zoom 95,60,285,180 -o expected-zoomed.png
# X delivers the events in order: press, moves with the button held, release.
xdotool mousemove $((picture_x + 95)) $((picture_y + 60)) mousedown 1
xdotool mousemove $((picture_x + 190)) $((picture_y + 120))
xdotool mousemove $((picture_x + 285)) $((picture_y + 180))
xdotool mouseup 1
wait_for expected-zoomed.png shown-zoomed.png

# Back to the default view.
xdotool windowfocus --sync "$win"
xdotool key alt+Left
wait_for expected-default.png shown-back.png

# Ctrl+S: the save dialog, a path typed into its name field, Enter.
mkdir pictures
xdotool key ctrl+s
dialog=""
for _ in $(seq 100); do
  dialog=$(xdotool search --name '^Spara bild$' 2>/dev/null | head -1 || true)
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || { echo "the save dialog did not appear"; exit 1; }
xdotool windowfocus --sync "$dialog"
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 20 "$work/pictures/saved.png"
sleep 0.3
xdotool key Return
for _ in $(seq 100); do
  [ -f pictures/saved.png ] && break
  sleep 0.1
done
[ -f pictures/saved.png ] || { echo "Ctrl+S saved no file"; exit 1; }
[ "$(differing pictures/saved.png expected-default.png)" = "0" ] || { echo "the saved picture is not the view shown"; exit 1; }
"$render" --view pictures/saved.png -o again.png
differ=$(differing pictures/saved.png again.png)
[ "$differ" = "0" ] || { echo "vortelia-render --view of the saved file differs in $differ pixels"; exit 1; }
echo "real window: default, zoomed and back pictures match the renderer; the saved file is drawn again exactly"
