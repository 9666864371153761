#!/usr/bin/env bash
# Runs a command under a private X server (Xvfb) with a window manager (openbox), as a
# desktop runs the program: real window frames, focus and input through the X server.
# Exits 77 (skipped) when either is not installed.
set -euo pipefail
for program in Xvfb openbox xdotool; do
    command -v "$program" >/dev/null || { echo "$program is not installed" >&2; exit 77; }
done

# A display number no other server holds.
display=""
for number in $(seq 90 190); do
    if [ ! -e "/tmp/.X11-unix/X$number" ] && [ ! -e "/tmp/.X$number-lock" ]; then
        display=":$number"
        break
    fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }

Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
openbox_pid=""
cleanup() {
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY="$display"
for _ in $(seq 100); do
    xdotool getmouselocation >/dev/null 2>&1 && break
    sleep 0.1
done
openbox >/dev/null 2>&1 &
openbox_pid=$!
sleep 1
export QT_QPA_PLATFORM=xcb
"$@"
