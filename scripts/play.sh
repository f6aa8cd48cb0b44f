#!/usr/bin/env bash
# Starts the game, from a fresh machine on: packages, an optimised build with the desktop front
# end, then skyrook with the arguments given here (see `bash scripts/play.sh --help`).
# Without a display the game runs headless by itself.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/scripts/setup.sh" >&2
cmake -S "$root" -B "$root/build/play" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSKYROOK_TESTS=OFF -DSKYROOK_BENCH=OFF -DSKYROOK_DESKTOP=ON >&2
cmake --build "$root/build/play" --parallel "$(nproc)" --target skyrook >&2

# Run from the caller's folder so that relative paths in the arguments mean what they say.
exec "$root/build/play/app/skyrook" "$@"
