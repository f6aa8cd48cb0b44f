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
if [ -d content/scenarios ]; then
  skyrook=build/debug/app/skyrook
  passed=0
  failed=()
  play() {  # play SCRIPT DATA
    echo "scenario: $1"
    if timeout 600 "$skyrook" --headless --script "$1" --data-dir "$2" </dev/null; then
      passed=$((passed + 1))
    else
      failed+=("$1")
    fi
  }
  while IFS= read -r script; do
    data="$(mktemp -d)"
    play "$script" "$data"
    rm -rf "$data"
  done < <(find content/scenarios -maxdepth 1 -type f -name '*.scn' | sort)
  while IFS= read -r group; do
    data="$(mktemp -d)"
    while IFS= read -r script; do play "$script" "$data"; done < <(find "$group" -type f -name '*.scn' | sort)
    rm -rf "$data"
  done < <(find content/scenarios -mindepth 1 -maxdepth 1 -type d | sort)
  data="$(mktemp -d)"
  echo "automatic player: levels 1 to 10 from a fresh save"
  if timeout 1200 "$skyrook" --headless --autoplay all --data-dir "$data" </dev/null | grep -E '^(level|the automatic)'; then
    passed=$((passed + 1))
  else
    failed+=("--autoplay all")
  fi
  rm -rf "$data"
  echo "scenarios: $passed passed, ${#failed[@]} failed"
  if [ "${#failed[@]}" -ne 0 ]; then
    printf 'failed scenario: %s\n' "${failed[@]}" >&2
    exit 1
  fi
fi
