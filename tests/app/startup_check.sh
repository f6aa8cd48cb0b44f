#!/usr/bin/env bash
# The executable refuses content with a fault in a scene that is not the first: exit 2 and the line
# naming the file and place, before any scene opens.
# Usage: startup_check.sh SKYROOK CONTENT_DIR [desktop|headless: whether the build has a window]
set -euo pipefail
skyrook="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$2" "$work/content"
sed -i '0,/"position": \[/s//"position": [1e400, /' "$work/content/scenes/gameplay.json"
set +e
"$skyrook" --headless --frames 1 --content "$work/content" --data-dir "$work/data" >"$work/out" 2>"$work/err"
status=$?
set -e
if [ "$status" -ne 2 ]; then echo "expected exit 2, got $status"; cat "$work/err"; exit 1; fi
if ! grep -q "scenes/gameplay.json: /objects/.*number overflow parsing '1e400'" "$work/err"; then
  echo "no line naming the file and place:"; cat "$work/err"; exit 1
fi
if grep -q 'scene "Splash" opened' "$work/out" "$work/err"; then echo "a scene opened before the check"; exit 1; fi
echo "refused with: $(head -1 "$work/err")"

# Each fault found at start is one line that begins with "skyrook:" and says where: the scene list
# and the gamepad's table (read by the desktop front end) too.
check_fault() {  # check_fault LABEL FRAGMENT: spoils $work/content with the commands on stdin first
  rm -rf "$work/content" && cp -r "$content" "$work/content"
  bash -c "cd '$work/content' && $(cat)"
  set +e
  "$skyrook" --headless --frames 1 --content "$work/content" --data-dir "$work/data" >"$work/out" 2>"$work/err"
  status=$?
  set -e
  if [ "$status" -ne 2 ] || ! grep -qF -- "$2" "$work/err" || grep -qv '^skyrook: ' "$work/err"; then
    echo "$1: exit $status, wanted 2 and only skyrook: lines with: $2"; cat "$work/err"; exit 1
  fi
  echo "$1: $(head -1 "$work/err")"
}
content="$2"
echo "printf '{\"scenes\": [' > scenes.json" | check_fault "a scene list cut short" "scenes.json: line 1, column 13: syntax error"
if [ "${3:-desktop}" = desktop ]; then
  echo "printf '{\"buttons\": [{\"button\": \"zz\", \"press\": \"X\"}]}' > config/gamepad.json" |
    check_fault "a gamepad button that does not exist" "config/gamepad.json: buttons[0]"
fi
