#!/usr/bin/env bash
# Runs every fuzz harness of build/sanitize for a bounded time on a corpus seeded from the real content
# (scenes, prefabs, scene list, configuration, key map, scenario scripts, a save file and an input
# record the game wrote, the city's description, the scenes' sound clips) and the hand-written
# seeds of tests/fuzz/seeds, as many harnesses at once as there are cores. Fails when any harness
# finds a crash; the input that crashed is kept in build/sanitize/findings.
# Usage: tests/fuzz/run.sh [seconds per harness, default 45] [seconds for them all]
# With the second figure, a machine with fewer cores than harnesses gives each harness its share
# of that time on the cores it has (at least 10 s, at most the first figure): the fuzzing then
# fits a time budget, and more cores fuzz longer.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
seconds="${1:-45}"
budget="${2:-}"
bin=build/sanitize/tests/fuzz
findings=build/sanitize/findings
mkdir -p "$findings"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

seed() {  # seed HARNESS FILE...
  mkdir -p "$work/$1"
  for f in "${@:2}"; do [ -f "$f" ] && cp "$f" "$work/$1/$(echo "$f" | tr '/' '_')"; done
  if [ -d "tests/fuzz/seeds/$1" ]; then cp tests/fuzz/seeds/"$1"/* "$work/$1/"; fi
}
seed scene content/scenes/*.json
seed prefab $(find content/prefabs -name '*.json')
seed scene_list content/scenes.json
seed config content/config/*.json
seed key_map content/config/keymap.json
seed scenario $(find content/scenarios content/demo -name '*.scn')
seed address
seed flags
# A save file as the game writes it: the main menu stores the first-run defaults.
build/sanitize/app/skyrook --headless --frames 400 --frame-time 0.02 --data-dir "$work/data" >/dev/null 2>&1 || true
seed save_store "$work/data/prefs.db"
seed city content/city/*.json
seed sound_clip
# An input record as the game writes it: a short run of the menu with its frames.
build/sanitize/app/skyrook --headless --frames 200 --record "$work/menu.rec" --data-dir "$work/record-data" >/dev/null 2>&1 || true
seed input_record "$work/menu.rec"

# The harnesses run side by side, one per core.
slots="$(nproc)"
harnesses=(scene prefab scene_list save_store config key_map address flags scenario input_record city sound_clip)
if [ -n "$budget" ]; then
  rounds=$(( (${#harnesses[@]} + slots - 1) / slots ))
  share=$(( budget / rounds ))
  [ "$share" -ge 10 ] || share=10
  [ "$share" -ge "$seconds" ] || seconds="$share"
fi
fuzz() {  # fuzz HARNESS: its run, with its log and its result in the work folder
  local harness="$1" exe="$bin/${1}_fuzz"
  echo "fuzz: $harness for ${seconds}s on $(ls "$work/$harness" | wc -l) seeds"
  if "$exe" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$findings/${harness}-" "$work/$harness" >"$work/$harness.log" 2>&1; then
    echo ok >"$work/$harness.result"
  else
    echo failed >"$work/$harness.result"
  fi
}
failed=()
for harness in "${harnesses[@]}"; do
  if [ ! -x "$bin/${harness}_fuzz" ]; then
    echo "fuzz: no $bin/${harness}_fuzz"
    failed+=("$harness (not built)")
    continue
  fi
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
  fuzz "$harness" &
done
wait
for harness in "${harnesses[@]}"; do
  [ -f "$work/$harness.result" ] || continue
  if [ "$(cat "$work/$harness.result")" = ok ]; then
    echo "fuzz: $harness: $(grep -E "stat::number_of_executed_units" "$work/$harness.log" | tail -1)"
  else
    tail -40 "$work/$harness.log"
    failed+=("$harness")
  fi
done
if [ "${#failed[@]}" -ne 0 ]; then
  printf 'fuzz: failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "fuzz: every harness ran ${seconds}s without a finding"
