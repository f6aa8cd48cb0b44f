#!/usr/bin/env bash
# Every scene is mixed to one loudness: the splash, the menu and a level in play each come out
# within 2 LU of -16 LUFS, so that nothing jumps between them.
#   loudness_check.sh RENDER SOURCE_DIR
set -uo pipefail
render="$1"
root="$2"
target=-16
failures=0
check() {  # check NAME SCRIPT FROM SECONDS
    local line lufs
    line="$("$render" --content "$root/content" "$2" /dev/null "$3" "$4" 2>/dev/null | tail -n 1)"
    lufs="$(sed -n 's/.*loudness \(-\{0,1\}[0-9.]*\) LUFS.*/\1/p' <<<"$line")"
    if [ -z "$lufs" ]; then
        echo "$1: no loudness in: $line"
        failures=$((failures + 1))
    elif awk -v l="$lufs" -v t="$target" 'BEGIN { d = l - t; exit !(d < -2 || d > 2) }'; then
        echo "$1: $lufs LUFS, more than 2 LU from $target"
        failures=$((failures + 1))
    else
        echo "$1: $lufs LUFS"
    fi
}
check splash "$root/tests/audio/splash.scn" 0 2.2
check menu "$root/tests/audio/menu.scn" 2.2 10
check "level 1 in play" "$root/content/scenarios/sounds_level1.scn" 2 1000
exit $((failures > 0))
