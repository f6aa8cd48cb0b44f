#!/usr/bin/env bash
# Saves survive kill -9: headless runs of a scenario that completes level 1 on a fresh installation
# are killed at random moments; every time, the save file opens, passes its integrity check, and
# each entry holds a value the game wrote before or after (never a torn or lost one): absent, the
# first-run default, or the value after the level.
# Usage: kill_save_test.sh SKYROOK CONTENT_DIR [RUNS, default 30]
set -euo pipefail
skyrook="$1"
content="$2"
runs="${3:-30}"
script="$content/scenarios/level_loop_level1.scn"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

entries() {  # entries DATA_DIR: "key=value" lines of the save file, or a line saying why not
  python3 - "$1/prefs.db" <<'PY'
import sqlite3, sys, os
if not os.path.exists(sys.argv[1]):
    sys.exit(0)
db = sqlite3.connect(sys.argv[1])
check = db.execute("PRAGMA integrity_check").fetchone()[0]
if check != "ok":
    print("integrity=" + check)
# Killed before the table was made: a file with nothing saved yet, which the game opens as fresh.
if db.execute("SELECT 1 FROM sqlite_schema WHERE name = 'prefs'").fetchone():
    for key, value in db.execute("SELECT key, value FROM prefs ORDER BY key"):
        print(f"{key}={value}")
PY
}

# The two states a run moves between: the first-run defaults, and the values after level 1.
"$skyrook" --headless --frames 400 --frame-time 0.02 --content "$content" --data-dir "$work/defaults" >/dev/null 2>&1
"$skyrook" --headless --script "$script" --content "$content" --data-dir "$work/after" >/dev/null 2>&1
defaults="$(entries "$work/defaults")"
after="$(entries "$work/after")"
grep -q '^cash=' <<<"$defaults" || { echo "the defaults run saved no cash"; exit 1; }
[ "$defaults" != "$after" ] || { echo "the level run changed nothing"; exit 1; }

allowed() {  # allowed KEY VALUE: written by the game at some point of the run
  grep -qx "$1=$2" <<<"$defaults" || grep -qx "$1=$2" <<<"$after"
}

seen_after=0
for ((run = 1; run <= runs; run++)); do
  data="$work/run$run"
  "$skyrook" --headless --script "$script" --content "$content" --data-dir "$data" >/dev/null 2>&1 &
  pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 450)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  found="$(entries "$data")"
  if grep -q '^integrity=' <<<"$found"; then echo "run $run: damaged save: $found"; exit 1; fi
  while IFS='=' read -r key value; do
    [ -n "$key" ] || continue
    allowed "$key" "$value" || { echo "run $run: $key=$value was never written (defaults: $defaults; after: $after)"; exit 1; }
  done <<<"$found"
  [ "$found" = "$after" ] && seen_after=$((seen_after + 1))
  rm -rf "$data"
done
echo "$runs kill -9 runs: every save old or new ($seen_after of them after the level)"
