#!/usr/bin/env bash
# Fails when a source file reaches across the layers: engine/ knows nothing of kits/ and game/,
# kits/ know nothing of the game, only desktop/ and app/ see everything; the physics library only
# under engine/physics, SDL only under desktop/, SQLite only under engine/prefs; an internal/
# folder's headers only from their own module. Tests and benchmarks may look inside what they test.
# Prints every offending include as FILE:LINE: what is wrong.
set -uo pipefail
root="${1:-$(dirname "${BASH_SOURCE[0]}")/../..}"
cd "$root" || exit 2

failures=0
report() {  # report FILE:LINE:TEXT WHY
    echo "$1: $2"
    failures=$((failures + 1))
}

# forbid FOLDERS PATTERN WHY: no file under FOLDERS may have an include matching PATTERN.
forbid() {
    local folders="$1" pattern="$2" why="$3" hit
    # shellcheck disable=SC2086
    while IFS= read -r hit; do
        [ -n "$hit" ] && report "$hit" "$why"
    done < <(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" $folders 2>/dev/null)
}

forbid "engine" 'kits/|game/|app/|desktop/' "the engine includes nothing of kits, game, app or desktop"
forbid "kits" 'game/|app/|desktop/' "a kit includes nothing of the game, app or desktop"
forbid "game" 'app/|desktop/' "the game includes nothing of app or desktop"

bullet='btBulletDynamicsCommon|btBulletCollisionCommon|BulletCollision/|BulletDynamics/|LinearMath/|bt[A-Z]'
forbid "$(ls -d engine/*/ kits game app desktop 2>/dev/null | grep -v '^engine/physics/$' | tr '\n' ' ')" \
    "$bullet" "the physics library is used only under engine/physics"
forbid "engine kits game app" 'SDL' "SDL is used only under desktop/"
forbid "$(ls -d engine/*/ kits game app desktop 2>/dev/null | grep -v '^engine/prefs/$' | tr '\n' ' ')" \
    'sqlite3' "SQLite is used only under engine/prefs"

# internal/ headers of a module (engine/physics/internal/x.h) belong to that module alone.
while IFS= read -r hit; do
    file="${hit%%:*}"
    header="$(sed -E 's/.*[<"]([^>"]+)[>"].*/\1/' <<<"${hit#*:*:}")"
    module="${header%%/internal/*}"
    case "$file" in
        "$module"/*) ;;
        *) report "$hit" "internal headers of $module are for $module alone" ;;
    esac
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/internal/' engine kits game app desktop 2>/dev/null)

if [ "$failures" -ne 0 ]; then
    echo "layers: $failures include(s) cross the layers" >&2
    exit 1
fi
echo "layers: every include stays in its layer"
