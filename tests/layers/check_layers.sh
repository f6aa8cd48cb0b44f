#!/usr/bin/env bash
# Fails when a source file reaches across the layers: engine/ knows nothing of kits/ and game/,
# kits/ know nothing of the game, only desktop/ and app/ see everything; the physics library only
# under engine/physics, SDL only under desktop/, SQLite only under engine/prefs; an internal/
# folder's headers only from their own module. Tests and benchmarks may look inside what they test.
# Headers of the project are named from the root. Inside a layer: the engine's modules in their
# order, the kits apart, and the game's folders in their order by the table of arrows below.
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

# The project's own headers are named from the root ("game/play/x.h"), never relative to the
# including file, so that every rule here sees which folder an include reaches.
while IFS= read -r hit; do
    [ -n "$hit" ] && report "$hit" "a header of the project is named from the root (\"engine/...\", \"game/...\")"
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' engine kits game app desktop 2>/dev/null |
    grep -vE '#[[:space:]]*include[[:space:]]*"(engine|kits|game|app|desktop)/')

# ---- inside a layer: the arrows between its folders -------------------------------------------
# A file right in engine/, kits/ or game/ (the runtime, the kits' and the game's registration)
# sees its whole layer, and nothing inside the layer includes it. Between the folders below it,
# an include is an arrow FROM -> TO that the layer's rule below must allow.

# The engine's modules, lowest first: each includes only modules before it.
engine_order=(math core input platform scene physics animation render audio ui prefs)

# The kits know nothing of each other: a kit that needs another takes it as a field or a callback.
declare -A kits_arrows=()

# The game's folders, lowest first: each includes only folders before it, and of those only the
# ones its row of the table below names. state/ (the gameplay scene's registry, which declares the
# components it refers to, the constants, the save keys, the configuration reader) includes
# nothing of the rest; every other folder reaches it. A folder that needs one above it takes an
# interface of state/ that the higher folder implements (`LevelInPlay`, the gameplay controller).
game_order=(state ads frontend powers presentation outcome play city missions vehicles)
declare -A game_arrows=(
    [state]=""
    [ads]="state"
    [frontend]="state ads"
    [powers]="state"
    [presentation]="state powers"
    [outcome]="state ads frontend presentation"
    [play]="state ads frontend outcome powers presentation"
    [city]="state play"
    [missions]="state play powers presentation"
    [vehicles]="state play"
)

# in_order ORDER FROM TO WHAT: true when FROM comes after TO in the array named ORDER, so FROM may
# include TO; sets $why otherwise (WHAT names the layer's folders in it: "engine/", "game/").
in_order() {
    local -n order="$1"
    local i from_at=-1 to_at=-1
    for i in "${!order[@]}"; do
        [ "${order[$i]}" = "$2" ] && from_at=$i
        [ "${order[$i]}" = "$3" ] && to_at=$i
    done
    if [ "$from_at" -lt 0 ] || [ "$to_at" -lt 0 ]; then
        why="$4$([ "$from_at" -lt 0 ] && echo "$2" || echo "$3") has no place in the order (${order[*]})"
        return 1
    fi
    why="$4$2 comes before $4$3 in the order (${order[*]}): it cannot include it"
    [ "$to_at" -lt "$from_at" ]
}

engine_allows() { in_order engine_order "$1" "$2" engine/; }

kits_allows() {
    why="kits/$1 includes kits/$2: a kit knows nothing of the other kits"
    [[ " ${kits_arrows[$1]:-} " == *" $2 "* ]]
}

game_allows() {
    in_order game_order "$1" "$2" game/ || return 1
    why="game/$1 includes game/$2, which the game's table of arrows does not allow (game/$1 may reach: ${game_arrows[$1]:-})"
    [[ " ${game_arrows[$1]:-} " == *" $2 "* ]]
}

# arrows LAYER RULE: every include from one folder of LAYER into another must pass `RULE FROM TO`.
# The arrows seen are kept in `used` ("layer/from layer/to").
declare -A used=()
arrows() {
    local layer="$1" rule="$2" hit file header from to why
    while IFS= read -r hit; do
        [ -n "$hit" ] || continue
        file="${hit%%:*}"
        header="$(sed -E 's/.*[<"]([^>"]+)[>"].*/\1/' <<<"${hit#*:*:}")"
        from="${file#"$layer"/}"
        to="${header#"$layer"/}"
        case "$from" in */*) from="${from%%/*}" ;; *) continue ;; esac  # the layer's own top files see it all
        case "$to" in
            */*) to="${to%%/*}" ;;
            *) report "$hit" "$layer/$to is the top of $layer: nothing inside $layer includes it"; continue ;;
        esac
        [ "$from" = "$to" ] && continue
        used["$layer/$from $layer/$to"]=1
        "$rule" "$from" "$to" || report "$hit" "$why"
    done < <(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]$layer/" "$layer" 2>/dev/null)
}

arrows engine engine_allows
arrows kits kits_allows
arrows game game_allows

# The game's table is the map of its folders: every folder has its row, every arrow runs down the
# order, and an arrow that no include takes any more goes out of it.
for folder in game/*/; do
    folder="${folder#game/}" folder="${folder%/}"
    [ -n "${game_arrows[$folder]+set}" ] || report "game/$folder" "game/$folder has no row in the game's table of arrows"
done
for from in "${!game_arrows[@]}"; do
    for to in ${game_arrows[$from]}; do
        in_order game_order "$from" "$to" game/ || report "game_arrows[$from]" "$why"
        [ -d "game/$from" ] && [ -d "game/$to" ] && [ -z "${used["game/$from game/$to"]:-}" ] &&
            report "game_arrows[$from]" "game/$from -> game/$to is in the table but no include takes it: take it out"
    done
done

if [ "$failures" -ne 0 ]; then
    echo "layers: $failures include(s) cross the layers" >&2
    exit 1
fi
echo "layers: every include stays in its layer"
