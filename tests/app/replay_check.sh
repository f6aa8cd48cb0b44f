#!/usr/bin/env bash
# Input records: a level played by a script is recorded, replayed headless from a fresh save, and
# the state hash at a late frame is the same; a record that is cut short diverges; malformed
# records stop the start with exit 2 and a line that names the file and the line.
# usage: replay_check.sh SKYROOK SOURCE_DIR
set -u
skyrook=$1
source=$2
work=$(mktemp -d "/tmp/skyrook-replay-$$-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
hash_of() { grep -o 'state hash at frame [0-9]*: [0-9a-f]*' "$1" | sed 's/.*: //'; }

script=$source/tests/app/fixtures/scenarios/input_only_level1.scn
"$skyrook" --headless --script "$script" --record "$work/level1.rec" --hash-at 2500 --data-dir "$work/a" >"$work/recorded.txt" 2>&1 ||
  fail "the recorded run failed: $(tail -3 "$work/recorded.txt")"
recorded=$(hash_of "$work/recorded.txt")
[ -n "$recorded" ] || fail "the recorded run printed no hash"
grep -q '^key down W$' "$work/level1.rec" || fail "the record holds no key of the script"
grep -q '^axis "Mouse X" 0.400000006$' "$work/level1.rec" || fail "the record holds no axis of the script"

"$skyrook" --replay "$work/level1.rec" --hash-at 2500 --data-dir "$work/b" >"$work/replayed.txt" 2>&1 ||
  fail "the replay failed: $(tail -3 "$work/replayed.txt")"
replayed=$(hash_of "$work/replayed.txt")
[ "$recorded" = "$replayed" ] || fail "the replay reached hash $replayed at frame 2500, the recorded run $recorded"

# Without the W key's events the hero stays where he stood: the replay must not reach the same state.
grep -v -e '^key down W$' -e '^pointer move 1003 ' "$work/level1.rec" >"$work/edited.rec"
"$skyrook" --replay "$work/edited.rec" --hash-at 2500 --data-dir "$work/c" >"$work/edited.txt" 2>&1 || fail "the edited replay failed"
[ "$(hash_of "$work/edited.txt")" != "$recorded" ] || fail "a replay without the walk reached the same hash"

# Malformed records: the file and the line, exit 2.
check_bad() {
  printf '%b' "$1" >"$work/bad.rec"
  "$skyrook" --replay "$work/bad.rec" --data-dir "$work/d" >"$work/bad.txt" 2>&1
  status=$?
  [ $status -eq 2 ] || fail "a record with '$1' ended with $status, not 2"
  grep -qF "skyrook: $work/bad.rec:$2" "$work/bad.txt" || fail "a record with '$1' said: $(cat "$work/bad.txt")"
}
check_bad 'skyrook input record 1\nframe 1 0.016\nframe 3 0.016\n' '3: expected frame 2, found frame 3'
check_bad 'skyrook input record 1\nkey down Hyper\n' '2: unknown key Hyper'
check_bad 'skyrook input record 1\npointer down 1 x 5\n' '2: a pointer position is two numbers'
check_bad 'skyrook input record 1\nframe 1 -1\n' '2: a frame'"'"'s time is a number of seconds from 0 to 1000000, found -1'
check_bad 'skyrook input record 1\njump 3\n' "2: unknown line 'jump'"
check_bad 'frame 1 0.016\n' '1: not an input record'
"$skyrook" --replay "$work/none.rec" --data-dir "$work/d" >"$work/none.txt" 2>&1
[ $? -eq 2 ] && grep -qF "$work/none.rec: the input record cannot be read (No such file or directory)" "$work/none.txt" || fail "a missing record: $(cat "$work/none.txt")"
echo "replays reach the recorded state; malformed records are refused"
