#!/usr/bin/env bash
# Inputs that never end or are not files are refused at start with exit 2 and a line that says
# why: a device, a FIFO nothing is written to, a folder, a file beyond its size, blocks nested too
# deep. Each run has a
# time limit, so a read that never ends fails the case instead of hanging the suite.
# Usage: refused_inputs.sh SKYROOK CONTENT_DIR
set -uo pipefail
skyrook="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0

# content with scenes/gameplay.json replaced by what `make` makes at "$1"
content_with() {
  rm -rf "$work/content"
  cp -r "$2" "$work/content"
  rm "$work/content/scenes/gameplay.json"
  "$1" "$work/content/scenes/gameplay.json"
}
zero_link() { ln -s /dev/zero "$1"; }
fifo() { mkfifo "$1"; }
folder() { mkdir "$1"; }

head -c 5000000 /dev/zero | tr '\0' '\n' >"$work/long.scn"
{ for _ in $(seq 60000); do echo "repeat 1"; done; echo "frames 1"; for _ in $(seq 60000); do echo "end"; done; } >"$work/deep.scn"
printf '\xef\xbb\xbfframes 1\n' >"$work/marked.scn"

# expected status | stderr (or stdout) fragment | what the case is | the run's arguments
check() {
  local want="$1" fragment="$2" label="$3"
  shift 3
  rm -rf "$work/data"
  timeout 60 "$skyrook" --headless --data-dir "$work/data" "$@" </dev/null >"$work/out" 2>"$work/err"
  local status=$?
  if [ "$status" -ne "$want" ] || ! grep -qF -- "$fragment" "$work/err" "$work/out"; then
    echo "FAIL $label: exit $status (wanted $want), wanted a line with: $fragment"
    head -c 600 "$work/err"; echo
    failed=1
  else
    echo "ok   $label: $(grep -hF -- "$fragment" "$work/err" "$work/out" | head -1)"
  fi
}

content="$2"
check 2 "/dev/zero: the script is not a regular file (a character device)" "a script from /dev/zero" \
  --content "$content" --script /dev/zero
check 2 "/dev/zero: the input record is not a regular file (a character device)" "a replay from /dev/zero" \
  --content "$content" --replay /dev/zero
check 2 "long.scn: the script is larger than 4194304 bytes" "a script beyond its size" \
  --content "$content" --script "$work/long.scn"
check 2 "deep.scn:65: blocks nest at most 64 deep" "60000 nested repeat blocks" \
  --content "$content" --script "$work/deep.scn"
check 0 "scenario passed" "a script that starts with a byte-order mark" \
  --content "$content" --script "$work/marked.scn"
for kind in zero_link fifo folder; do
  content_with "$kind" "$content"
  case "$kind" in
    zero_link) fragment="scenes/gameplay.json: is not a regular file (a character device)" ;;
    fifo) fragment="scenes/gameplay.json: is a FIFO that nothing was written to for 5 s" ;;
    folder) fragment="scenes/gameplay.json: is a folder" ;;
  esac
  check 2 "$fragment" "a scene that is a $kind" --content "$work/content" --frames 1
done
exit "$failed"
