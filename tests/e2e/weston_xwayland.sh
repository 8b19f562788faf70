#!/usr/bin/env bash
# The tray application on a Wayland desktop, through XWayland: weston nested in Xvfb (its X11
# backend, no panel), driven by xdotool on the outer Xvfb, over the simulated receiver.
# Usage: weston_xwayland.sh QV217R_CONFIG SKIN_FOLDER [SCREENSHOT]
set -euo pipefail

app=$1
skins=$2
shot=${3:-}
source "$(dirname "$0")/tray_desktop.sh"
need_tools Xvfb weston Xwayland xdotool import /usr/bin/convert

work=$(mktemp -d)
pids=()
trap tray_desktop_cleanup EXIT

# The desktop's colour, as weston.ini spells it and as a screenshot shows it.
background=0xff2a6f3b
background_rgb="42,111,59"

fail() {
  echo "FAIL: $*"
  [[ -n $shot && -n $outer ]] && DISPLAY=$outer import -window root "$shot" 2>/dev/null
  tail -n 20 "$work"/*.log 2>/dev/null || true
  exit 1
}

outer=
start_xvfb 190 230 >"$work/desktop.err" || fail "$(cat "$work/desktop.err")"
outer=$DISPLAY
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
cat >"$work/weston.ini" <<INI
[core]
idle-time=0
[shell]
panel-position=none
background-color=$background
animation=none
startup-animation=none
focus-animation=none
locking=false
INI
# Weston's window sits at the outer screen's top-left, so both share coordinates.
weston --backend=x11-backend.so --width=1400 --height=900 --xwayland --socket=wayland-qv \
  --config="$work/weston.ini" --log="$work/weston.log" >"$work/weston.out" 2>&1 &
pids+=($!)
xwayland_display() { grep -o 'xserver listening on display :[0-9]*' "$work/weston.log" | grep -o ':[0-9]*$'; }
if ! wait_for 150 xwayland_display; then
  # Weston cannot run here: say why, as the machine told it.
  skip_test "weston did not start: $(tail -3 "$work/weston.log" "$work/weston.out" 2>/dev/null | tr '\n' ' ')"
fi
inner=$(xwayland_display)
echo "ok: weston with XWayland on $inner"

config=$work/config
DISPLAY=$inner WAYLAND_DISPLAY=wayland-qv QT_QPA_PLATFORM= \
  "$app" --config-dir "$config" --simulate >"$work/app.log" 2>&1 &
pids+=($!)
main_window() { DISPLAY=$inner xdotool search --onlyvisible --name "ZP402 wireless mouse Semaphore" | head -1; }
wait_for 150 main_window || fail "the window did not open on the receiver's arrival"

# Where the window is, as XWayland has it from the compositor.
window_at() {
  DISPLAY=$inner xwininfo -id "$(main_window)" |
    awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }'
}
# Where it shows: the box of all that is not the desktop's colour in weston's picture (the
# window and the shadow weston draws under it).
shown_at() {
  import -window root png:"$work/screen.png" 2>/dev/null
  /usr/bin/convert "$work/screen.png" -crop 1400x900+0+0 +repage -bordercolor "rgb($background_rgb)" \
    -border 1 -fuzz 2% -trim -format '%X %Y' info: | tr -d '+' | awk '{ print $1 - 1, $2 - 1 }'
}
pixel() { /usr/bin/convert "$work/screen.png" -format "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]" -crop "1x1+$1+$2" info:; }
# Whether a pixel shows the desktop: its colour, darkened at most a little by the shadow.
desktop_at() {
  local r g b
  read -r r g b <<<"$(pixel "$1" "$2")"
  awk -v r="$r" -v g="$g" -v b="$b" -v bg="$background_rgb" 'BEGIN {
    split(bg, c, ","); d = 0
    d += (r > c[1] ? r - c[1] : c[1] - r) + (g > c[2] ? g - c[2] : c[2] - g)
    d += (b > c[3] ? b - c[3] : c[3] - b)
    exit !(d <= 40)
  }'
}

# Weston takes the pointer as entering its window only on a crossing.
xdotool mousemove 1500 950
sleep 0.5
read -r x y <<<"$(window_at)"
[[ -n $x && -n $y ]] || fail "no position for the window"
echo "ok: the window opened on the receiver (at $x,$y)"

centre() {
  awk -F'[=,]' -v name="$1" '$2 == name { print $3 + int($5 / 2), $4 + int($6 / 2); exit }' \
    "$skins/skin_config.ini"
}
click_at() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 0.3
}
click_control() {
  local cx cy
  read -r cx cy <<<"$(centre "$1")"
  click_at $((x + cx)) $((y + cy))
}

# The first click may only give the window the focus: apply until it takes.
for _ in 1 2 3; do
  click_control Profile3
  click_control BUTTON_APPLY
  wait_for 50 grep -q '^CurrentProfile=2' "$config/config.ini" && break
done
grep -q '^CurrentProfile=2' "$config/config.ini" || fail "Profile3 and APPLY did not make slot 3 active"
echo "ok: Profile3 and APPLY make slot 3 active"

# A cut corner shows the desktop; a point inside shows the window.
read -r sx sy <<<"$(shown_at)"
desktop_at $((x + 2)) $((y + 2)) ||
  fail "the cut corner shows $(pixel $((x + 2)) $((y + 2))), not the desktop's $background_rgb"
desktop_at $((x + 500)) $((y + 300)) && fail "the window is see-through"
echo "ok: the cut corners show the desktop"

# Drag by a free area of the title bar, in steps as a hand moves; the compositor moves it.
fx=$((x + 500))
fy=$((y + 15))
dx=120
dy=80
drag_by $fx $fy $dx $dy
sleep 0.5
read -r nx ny <<<"$(window_at)"
read -r nsx nsy <<<"$(shown_at)"
[[ $nx == $((x + dx)) && $ny == $((y + dy)) ]] ||
  fail "the drag by ($dx,$dy) moved the window from $x,$y to $nx,$ny"
[[ $nsx == $((sx + dx)) && $nsy == $((sy + dy)) ]] ||
  fail "the drag by ($dx,$dy) moved the picture from $sx,$sy to $nsx,$nsy"
echo "ok: a drag by a free area moves the window by the drag's distance"
[[ -n $shot ]] && cp "$work/screen.png" "$shot"
echo "PASS"
