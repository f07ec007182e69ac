#!/usr/bin/env bash
# End to end in a real X display: press "Starta" with the mouse, compare the
# picture on the screen with vortelia-render's, drag a band, compare again.
# Twice: at a device pixel ratio of 1, and with QT_SCALE_FACTOR=2, where the
# picture has twice the pixels each way and must equal the renderer's picture
# of that size pixel for pixel. The program is started with Qt options that
# it must ignore (it takes no notice of its command line): "-platform
# offscreen" would otherwise keep the window off the X display. At scale 1 it
# then goes back with Alt+Left, saves with Ctrl+S through the save dialog
# driven by the keyboard, and checks that vortelia-render draws the saved
# file again; then it turns the wheel a notch forward and a notch back over
# the picture and presses Ctrl+Minus, and compares each picture with
# vortelia-render's of the bounds that the notch's band gives; then Ctrl+D
# draws the same fields in the deep model, equal to vortelia-render --deep's
# picture of them, and a notch of the wheel there equals --deep's picture of
# the notch's band; Ctrl+D goes back; last, F1 opens the help window and
# Escape closes it. At both scales the program has Qt's
# Swedish catalogue loaded.
# Usage: real_window_zoom.sh VORTELIA VORTELIA_RENDER
set -euo pipefail
vortelia="$1"
render="$2"

# Without a display of our own, run again inside a virtual one, large enough
# for the window at twice its size.
if [ -z "${VORTELIA_E2E_DISPLAY:-}" ]; then
  # -noreset: the server must not reset when the last client leaves (the window
  # between the two scales), or the next window may find no server to connect to.
  exec env VORTELIA_E2E_DISPLAY=1 xvfb-run -a -s "-screen 0 1600x1200x24 -dpi 96 -noreset" "$0" "$@"
fi

# A real X window, whatever platform the other tests use.
export QT_QPA_PLATFORM=xcb
work="$(mktemp -d)"
cd "$work"
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT

differing() { # the number of pixels in which two pictures differ
  compare -metric AE "$1" "$2" null: 2>&1 || true
}

window_named() { # the id of a window whose title matches $1, waiting up to 10 s; empty if none
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}

focused() { # gives window $1, titled like $2, the focus and waits up to 10 s until it is shown and has it
  for _ in $(seq 100); do
    xdotool windowfocus "$1" 2>/dev/null || true
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] &&
      xdotool search --onlyvisible --name "$2" 2>/dev/null | grep -qx "$1" && break
    sleep 0.1
  done
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

# At scale 1, after the zoom: Alt+Left back to the default view, then Ctrl+S.
history_and_save() {
  # Back to the default view.
  xdotool windowfocus --sync "$win"
  xdotool key alt+Left
  wait_for expected-default-1.png shown-back.png

  # Ctrl+S: the save dialog, a path typed into its name field, Enter.
  mkdir pictures
  xdotool key ctrl+s
  dialog=$(window_named '^Spara bild$')
  [ -n "$dialog" ] || { echo "the save dialog did not appear"; return 1; }
  # Keys go where the focus is. The program takes its X events in order, so
  # the path is typed before Enter.
  focused "$dialog" '^Spara bild$' || { echo "the save dialog did not take the focus"; return 1; }
  xdotool key ctrl+a
  xdotool type --delay 20 "$work/pictures/saved.png"
  xdotool key Return
  for _ in $(seq 100); do
    [ -f pictures/saved.png ] && break
    sleep 0.1
  done
  [ -f pictures/saved.png ] || { echo "Ctrl+S saved no file"; return 1; }
  [ "$(differing pictures/saved.png expected-default-1.png)" = "0" ] || { echo "the saved picture is not the view shown"; return 1; }
  "$render" --view pictures/saved.png -o again.png
  differ=$(differing pictures/saved.png again.png)
  [ "$differ" = "0" ] || { echo "vortelia-render --view of the saved file differs in $differ pixels"; return 1; }
}

# At scale 1, last: F1 opens the help window, Escape closes it again.
help_window() {
  xdotool windowfocus --sync "$win"
  xdotool key F1
  local help
  help=$(window_named '^Hj.*Vortelia$')
  [ -n "$help" ] || { echo "F1 opened no help window"; return 1; }
  focused "$help" '^Hj.*Vortelia$' || { echo "the help window did not take the focus"; return 1; }
  xdotool key Escape
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^Hj.*Vortelia$' 2>/dev/null | grep -qx "$help" || return 0
    sleep 0.1
  done
  echo "Escape did not close the help window"
  return 1
}

# At scale 1, from the default view: a notch of the wheel forward at a point
# (X button 4), a notch back at another (button 5), Ctrl+Minus at the centre.
# Each is a band of vortelia-render's --zoom: in about (px, py) of W x H, the
# band (px, py)-(px+W, py+H) on 2W x 2H; out, (-px, -py)-(2W-px, 2H-py) on W x H.
wheel_and_keys() {
  local view="--xmin -2 --xmax 1.25 --ymin -1.25 --ymax 1.25"
  expect_notch() { # $1: the name; then the notch's --size and --zoom, from the view so far
    local name="$1" bounds
    shift
    # shellcheck disable=SC2086 # the view is words
    bounds=$("$render" $view "$@" --print-bounds)
    # shellcheck disable=SC2086
    view=$(printf -- '--xmin %s --xmax %s --ymin %s --ymax %s' $bounds)
    # shellcheck disable=SC2086
    "$render" --size 380x239 $view -o "expected-$name.png"
  }

  expect_notch wheel-in --size 760x478 --zoom 101,57,481,296
  xdotool mousemove $((picture_x + 101)) $((picture_y + 57)) click 4
  xdotool mousemove $((X + 200)) $((Y + 335)) # off the picture and its tooltip
  wait_for expected-wheel-in.png shown-wheel-in.png

  expect_notch wheel-out --size 380x239 --zoom -300,-200,460,278
  xdotool mousemove $((picture_x + 300)) $((picture_y + 200)) click 5
  xdotool mousemove $((X + 200)) $((Y + 335))
  wait_for expected-wheel-out.png shown-wheel-out.png

  expect_notch ctrl-minus --size 380x239 --zoom -190,-119,570,359
  xdotool windowfocus --sync "$win"
  xdotool key ctrl+minus
  wait_for expected-ctrl-minus.png shown-ctrl-minus.png

  # Ctrl+D: the fields' texts drawn in the deep model, then a notch in with the deep model's arithmetic.
  local bounds
  # shellcheck disable=SC2086
  "$render" --deep --size 380x239 $view -o expected-deep.png
  xdotool windowfocus --sync "$win"
  xdotool key ctrl+d
  [ -n "$(window_named '^Vortelia \(djup\)$')" ] || { echo "Ctrl+D: the title does not name the deep model"; return 1; }
  wait_for expected-deep.png shown-deep.png
  # shellcheck disable=SC2086
  bounds=$("$render" --deep $view --size 760x478 --zoom 101,57,481,296 --print-bounds)
  # shellcheck disable=SC2086
  view=$(printf -- '--xmin %s --xmax %s --ymin %s --ymax %s' $bounds)
  # shellcheck disable=SC2086
  "$render" --deep --size 380x239 $view -o expected-deep-wheel-in.png
  xdotool mousemove $((picture_x + 101)) $((picture_y + 57)) click 4
  xdotool mousemove $((X + 200)) $((Y + 335))
  wait_for expected-deep-wheel-in.png shown-deep-wheel-in.png
  xdotool windowfocus --sync "$win"
  xdotool key ctrl+d
  [ -n "$(window_named '^Vortelia$')" ] || { echo "Ctrl+D did not go back to the single model"; return 1; }
}

# Runs the window at scale $1 (1 or 2) through start, render and zoom.
run_at_scale() {
  local s="$1"
  QT_SCALE_FACTOR="$s" "$vortelia" -platform offscreen -style windows &
  pid=$!
  local win
  win=$(window_named '^Vortelia$')
  [ -n "$win" ] || { echo "scale $s: the window did not appear"; return 1; }
  # Qt's Swedish catalogue for its dialogs is loaded (Qt maps .qm files).
  grep -q '/qt_sv\.qm$' "/proc/$pid/maps" || { echo "scale $s: qt_sv.qm is not loaded"; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$win")" # X, Y of the client area, in screen pixels
  local picture_x=$((X + 2 * s)) picture_y=$((Y + 3 * s))
  local size="$((380 * s))x$((239 * s))"

  grab() { # the picture's pixels as they are on the screen
    import -window root -crop "${size}+${picture_x}+${picture_y}" +repage "$1"
  }
  # Polls the screen until the picture is the expected one, for up to 30 s;
  # the last difference is reported when it never is.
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
  local painted=""
  for _ in $(seq 150); do
    grab "start-$s.png"
    [ "$(identify -format %k "start-$s.png")" -gt 1 ] && { painted=1; break; }
    sleep 0.2
  done
  [ -n "$painted" ] || { echo "scale $s: the start screen was not drawn"; return 1; }

  "$render" --size "$size" -o "expected-default-$s.png"
  # Press "Starta". On a loaded machine the click can come before the window
  # takes input; while the picture is still the start screen, nothing has
  # started, and pressing again is safe.
  local started=""
  for _ in $(seq 5); do
    xdotool mousemove $((X + (2 + 60) * s)) $((Y + (247 + 12) * s)) click 1
    for _ in $(seq 15); do
      sleep 0.2
      grab "pressed-$s.png"
      [ "$(differing "pressed-$s.png" "start-$s.png")" != "0" ] && { started=1; break; }
    done
    [ -n "$started" ] && break
  done
  [ -n "$started" ] || { echo "scale $s: pressing Starta started no render"; return 1; }
  wait_for "expected-default-$s.png" "shown-default-$s.png"

  "$render" --size "$size" --zoom "$((95 * s)),$((60 * s)),$((285 * s)),$((180 * s))" -o "expected-zoomed-$s.png"
  # X delivers the events in order: press, moves with the button held, release.
  xdotool mousemove $((picture_x + 95 * s)) $((picture_y + 60 * s)) mousedown 1
  xdotool mousemove $((picture_x + 190 * s)) $((picture_y + 120 * s))
  xdotool mousemove $((picture_x + 285 * s)) $((picture_y + 180 * s))
  xdotool mouseup 1
  # Off the picture, so that its tooltip does not cover the pixels compared.
  xdotool mousemove $((X + 200 * s)) $((Y + 335 * s))
  wait_for "expected-zoomed-$s.png" "shown-zoomed-$s.png"
  if [ "$s" = 1 ]; then
    history_and_save
    wheel_and_keys
    help_window
  fi

  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  # The next window must not be mistaken for this one.
  for _ in $(seq 50); do
    xdotool search --name '^Vortelia$' >/dev/null 2>&1 || break
    sleep 0.1
  done
}

run_at_scale 1
run_at_scale 2
echo "real window at scales 1 and 2: default and zoomed pictures match the renderer; at 1 the back picture too, the saved file is drawn again exactly, the pictures after a wheel notch in, a notch out and Ctrl+Minus match the renderer's, Ctrl+D and a deep notch match --deep's, and F1 and Escape open and close the help"
