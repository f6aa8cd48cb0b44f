#!/usr/bin/env bash
# The executable refuses content with a fault in a scene that is not the first: exit 2 and the line
# naming the file and place, before any scene opens. Usage: startup_check.sh SKYROOK CONTENT_DIR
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
