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

# Scenario scripts play the game headless and fail the run when any of them fails.
if [ -d content/scenarios ]; then
  skyrook=build/debug/app/skyrook
  if [ -x "$skyrook" ] && "$skyrook" --help 2>/dev/null | grep -q -- '--script'; then
    passed=0
    failed=()
    while IFS= read -r script; do
      data="$(mktemp -d)"
      echo "scenario: $script"
      if timeout 600 "$skyrook" --headless --script "$script" --data-dir "$data" </dev/null; then
        passed=$((passed + 1))
      else
        failed+=("$script")
      fi
      rm -rf "$data"
    done < <(find content/scenarios -type f -name '*.scn' | sort)
    echo "scenarios: $passed passed, ${#failed[@]} failed"
    if [ "${#failed[@]}" -ne 0 ]; then
      printf 'failed scenario: %s\n' "${failed[@]}" >&2
      exit 1
    fi
  else
    echo "scenarios: not run, $skyrook has no --script mode yet"
  fi
fi
