#!/usr/bin/env bash
# own_display.sh XVFB COMMAND...: runs COMMAND on a new virtual display of its own (1280 x 720,
# 24 bits), which the X server picks free, and closes the display when COMMAND ends.
set -uo pipefail
xvfb="$1"
shift
number="$(mktemp)"
"$xvfb" -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$number" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null' EXIT
# The server writes its display number once it accepts clients.
for _ in $(seq 1 200); do
  [ -s "$number" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "own_display.sh: the virtual display did not start" >&2
    rm -f "$number"
    exit 1
  fi
  sleep 0.05
done
if [ ! -s "$number" ]; then
  echo "own_display.sh: the virtual display did not start within 10 s" >&2
  kill "$server" 2>/dev/null
  rm -f "$number"
  exit 1
fi
display=":$(head -n1 "$number")"
rm -f "$number"
# Tests run side by side: the software renderer draws each one's window with two threads, not
# one per core each.
env -u WAYLAND_DISPLAY DISPLAY="$display" LP_NUM_THREADS="${LP_NUM_THREADS:-2}" "$@"
