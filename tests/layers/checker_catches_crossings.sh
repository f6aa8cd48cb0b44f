#!/usr/bin/env bash
# The layer check itself: a tree with one crossing of each kind fails with a line for each,
# and the same tree without them passes.
set -euo pipefail
check="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/check_layers.sh"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{engine/core,engine/physics/internal,engine/prefs,kits/tween,game/play,app,desktop}
echo '#include "engine/physics/internal/shapes.h"' >"$tree/engine/physics/world.cpp"
echo '#include <btBulletDynamicsCommon.h>' >>"$tree/engine/physics/world.cpp"
echo '#include <sqlite3.h>' >"$tree/engine/prefs/store.cpp"
echo '#include <SDL.h>' >"$tree/desktop/window.cpp"
bash "$check" "$tree" >/dev/null || { echo "a clean tree failed the check"; exit 1; }

echo '#include "game/play/x.h"' >"$tree/engine/core/a.cpp"
echo '#include "desktop/window.h"' >"$tree/kits/tween/b.cpp"
echo '#include <btBulletDynamicsCommon.h>' >"$tree/game/play/c.cpp"
echo '#include <SDL.h>' >"$tree/app/d.cpp"
echo '#include <sqlite3.h>' >"$tree/engine/core/e.cpp"
echo '#include "engine/physics/internal/shapes.h"' >"$tree/game/play/f.cpp"
if output="$(bash "$check" "$tree")"; then
    echo "the check passed a tree with crossings"; exit 1
fi
for file in engine/core/a.cpp kits/tween/b.cpp game/play/c.cpp app/d.cpp engine/core/e.cpp game/play/f.cpp; do
    grep -q "^$file:1:" <<<"$output" || { echo "no line for $file in:"; echo "$output"; exit 1; }
done
echo "the layer check catches every kind of crossing"
