#!/usr/bin/env bash
# Runs every test of the game, from a fresh machine on: packages, the debug build, the test suite,
# then each scenario script of content/scenarios in a headless game with a data folder of its own.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
jobs="$(nproc)"

cmake --preset debug
cmake --build --preset debug --parallel "$jobs"
# The desktop tests open a window: without a display they get a virtual one.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x720x24" ctest --preset debug --parallel "$jobs"
else
  ctest --preset debug --parallel "$jobs"
fi

# Scenario scripts play the game headless and fail the run when any of them fails. A script in
# content/scenarios has a data folder of its own; the scripts of a subfolder share one, in name
# order, as one player's runs one after another. Then the automatic player plays all ten levels.
# The runs go side by side, as many at once as there are cores; each one's output is shown when it
# ends.
if [ -d content/scenarios ]; then
  skyrook=build/debug/app/skyrook
  runs="$(mktemp -d)"
  trap 'rm -rf "$runs"' EXIT
  play() {  # play SCRIPT DATA: true when the script passes
    echo "scenario: $1"
    timeout 600 "$skyrook" --headless --script "$1" --data-dir "$2" </dev/null
  }
  alone() {  # alone SCRIPT: with a data folder of its own
    local data
    data="$(mktemp -d)"
    play "$1" "$data"
    local status=$?
    rm -rf "$data"
    return "$status"
  }
  group() {  # group FOLDER: its scripts in name order on one data folder, up to the first failure
    local data script
    data="$(mktemp -d)"
    while IFS= read -r script; do
      play "$script" "$data" || { rm -rf "$data"; echo "failed: $script"; return 1; }
    done < <(find "$1" -type f -name '*.scn' | sort)
    rm -rf "$data"
  }
  autoplay() {
    local data
    data="$(mktemp -d)"
    echo "automatic player: levels 1 to 10 from a fresh save"
    timeout 1200 "$skyrook" --headless --autoplay all --data-dir "$data" </dev/null | grep -E '^(level|the automatic)'
    local status=$?
    rm -rf "$data"
    return "$status"
  }
  names=()
  counts=()
  start() {  # start NAME RUNS COMMAND...: in the background, its output and result in $runs
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    local log="$runs/${#names[@]}"
    names+=("$1")
    counts+=("$2")
    ( if "${@:3}" >"$log.out" 2>&1; then echo ok >"$log.result"; else echo failed >"$log.result"; fi
      cat "$log.out" ) &
  }
  # The longest first, so that the others fill the cores beside it.
  start "--autoplay all" 1 autoplay
  while IFS= read -r script; do start "$script" 1 alone "$script"; done \
    < <(find content/scenarios -maxdepth 1 -type f -name '*.scn' | sort)
  while IFS= read -r folder; do start "$folder" "$(find "$folder" -type f -name '*.scn' | wc -l)" group "$folder"; done \
    < <(find content/scenarios -mindepth 1 -maxdepth 1 -type d | sort)
  wait
  passed=0
  failed=()
  for i in "${!names[@]}"; do
    if [ "$(cat "$runs/$i.result" 2>/dev/null)" = ok ]; then passed=$((passed + counts[i])); else failed+=("${names[$i]}"); fi
  done
  echo "scenarios: $passed passed, ${#failed[@]} failed"
  if [ "${#failed[@]}" -ne 0 ]; then
    printf 'failed scenario: %s\n' "${failed[@]}" >&2
    exit 1
  fi
fi
