#!/usr/bin/env bash
# The layer check itself: a tree with one crossing of each kind fails with a line for each,
# and the same tree without them passes; then a copy of the game's own sources, which passes,
# fails with one include planted against each rule inside a layer (one up the game's folder order
# among them), with an arrow up that order written into the table, and with every include of an
# arrow of the game's table taken away.
set -euo pipefail
check="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/check_layers.sh"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{engine/core,engine/ui,engine/physics/internal,engine/prefs,kits/tween,kits/path,game/play,game/state,game/missions,app,desktop}
echo '#include "engine/physics/internal/shapes.h"' >"$tree/engine/physics/world.cpp"
echo '#include <btBulletDynamicsCommon.h>' >>"$tree/engine/physics/world.cpp"
echo '#include <sqlite3.h>' >"$tree/engine/prefs/store.cpp"
echo '#include <SDL.h>' >"$tree/desktop/window.cpp"
echo '#include "engine/core/object.h"' >"$tree/engine/ui/button.cpp"    # down the module order
echo '#include "game/state/registry.h"' >"$tree/game/play/g.cpp"       # every folder reaches the registry
echo '#include "game/play/g.h"' >"$tree/game/runtime.cpp"              # the top sees its whole layer
printf '#include "game/play/g.h"\n#include "game/state/registry.h"\n' >"$tree/game/missions/m.cpp"  # arrows of the table
echo '#include "kits/tween/tweens.h"' >"$tree/kits/kit_components.cpp"
bash "$check" "$tree" >/dev/null || { echo "a clean tree failed the check"; bash "$check" "$tree"; exit 1; }

echo '#include "game/play/x.h"' >"$tree/engine/core/a.cpp"
echo '#include "desktop/window.h"' >"$tree/kits/tween/b.cpp"
echo '#include <btBulletDynamicsCommon.h>' >"$tree/game/play/c.cpp"
echo '#include <SDL.h>' >"$tree/app/d.cpp"
echo '#include <sqlite3.h>' >"$tree/engine/core/e.cpp"
echo '#include "engine/physics/internal/shapes.h"' >"$tree/game/play/f.cpp"
echo '#include "engine/ui/button.h"' >"$tree/engine/core/h.cpp"        # up the module order
mkdir -p "$tree/engine/newer"
echo '#include "engine/core/object.h"' >"$tree/engine/newer/i.cpp"     # a module out of the order
echo '#include "kits/path/path_follower.h"' >"$tree/kits/tween/j.cpp"  # one kit into another
echo '#include "game/play/g.h"' >"$tree/game/state/k.cpp"              # the registry up into a folder
echo '#include "game/missions/m.h"' >"$tree/game/play/l.cpp"           # an arrow the table lacks
echo '#include "game/runtime.h"' >"$tree/game/play/n.cpp"              # the top from inside
echo '#include "../missions/m.h"' >"$tree/game/play/o.cpp"             # a relative name the rules cannot see
mkdir -p "$tree/game/newer"
echo '#include "game/state/registry.h"' >"$tree/game/newer/p.cpp"      # a folder out of the game's order
if output="$(bash "$check" "$tree")"; then
    echo "the check passed a tree with crossings"; exit 1
fi
for file in engine/core/a.cpp kits/tween/b.cpp game/play/c.cpp app/d.cpp engine/core/e.cpp game/play/f.cpp \
    engine/core/h.cpp engine/newer/i.cpp kits/tween/j.cpp game/state/k.cpp game/play/l.cpp game/play/n.cpp \
    game/play/o.cpp game/newer/p.cpp; do
    grep -q "^$file:1:" <<<"$output" || { echo "no line for $file in:"; echo "$output"; exit 1; }
done
for file in engine/ui/button.cpp game/play/g.cpp game/runtime.cpp kits/kit_components.cpp; do
    ! grep -q "^$file:" <<<"$output" || { echo "an allowed include reported:"; grep "^$file:" <<<"$output"; exit 1; }
done

# The game's own sources, copied, pass; an include planted against each rule inside a layer fails.
sources="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
copy="$(mktemp -d)"
trap 'rm -rf "$tree" "$copy"' EXIT
cp -r "$sources"/{engine,kits,game,app,desktop} "$copy"
bash "$check" "$copy" >/dev/null || { echo "the copy of the sources failed the check before anything was planted"; exit 1; }
# An arrow up the game's folder order is refused even when the table names it.
sed 's/^    \[powers\]="state"$/    [powers]="state play"/' "$check" >"$tree/check_up.sh"
! cmp -s "$check" "$tree/check_up.sh" || { echo "the table's row for powers was not found to change"; exit 1; }
output="$(bash "$tree/check_up.sh" "$copy")" && { echo "the check passed an arrow up the game's order"; exit 1; }
grep -q "^game_arrows\[powers\]: game/powers comes before game/play in the order" <<<"$output" ||
    { echo "no line for the arrow up the order in:"; echo "$output"; exit 1; }
echo '#include "game/play/game_play_script.h"' >>"$copy/game/state/game_manager.cpp"
echo '#include "engine/ui/canvas.h"' >>"$copy/engine/core/scene.cpp"
echo '#include "kits/character/health.h"' >>"$copy/kits/vehicle/vehicle_driver.cpp"
echo '#include "game/play/game_play_script.h"' >"$copy/game/presentation/planted.cpp"  # up the game's order
sed -i '/#include "game\/play\//d' "$copy"/game/vehicles/*  # every include of an arrow
if output="$(bash "$check" "$copy")"; then
    echo "the check passed the sources with planted includes"; exit 1
fi
for file in game/state/game_manager.cpp engine/core/scene.cpp kits/vehicle/vehicle_driver.cpp game/presentation/planted.cpp; do
    grep -q "^$file:[0-9]*:" <<<"$output" || { echo "no line for $file in:"; echo "$output"; exit 1; }
done
grep -q "^game_arrows\[vehicles\]: game/vehicles -> game/play is in the table but no include takes it" <<<"$output" ||
    { echo "no line for the arrow no include takes in:"; echo "$output"; exit 1; }
grep -q "^game/presentation/planted.cpp:1:.*: game/presentation comes before game/play in the order" <<<"$output" ||
    { echo "the include up the game's order is not reported as such in:"; echo "$output"; exit 1; }
[ "$(grep -c . <<<"$output")" -eq 5 ] || { echo "more than the planted faults reported:"; echo "$output"; exit 1; }
echo "the layer check catches every kind of crossing"
