#!/usr/bin/env bash
# Builds the Debian package of the game (the release build without benchmarks, in build/package;
# cpack -G DEB), installs it on this machine with its dependencies, and plays the installed game
# headless from outside the source tree, so that it must find its content where it was installed.
# Needs root for the install.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh

cmake --preset package
cmake --build --preset package --parallel "$(nproc)"
rm -f build/package/skyrook_*.deb
(cd build/package && cpack -G DEB)
package="$(ls "$PWD"/build/package/skyrook_*.deb)"
echo "package: $package"
dpkg-deb --info "$package" | grep -E '^ (Package|Version|Depends):'
# Debian's package checker: any error fails the run; its warnings are shown.
lintian --fail-on error "$package"
echo "package: lintian finds no error"

export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends "$package"
elsewhere="$(mktemp -d)"
trap 'cd /; rm -rf "$elsewhere"; apt-get remove -y skyrook >/dev/null' EXIT
cd "$elsewhere"
# The menu starts the game with the desktop entry's Exec line: it must name the installed game.
installed="$(sed -n 's/^Exec=//p' /usr/share/applications/skyrook.desktop)"
[ "$installed" = "$(dpkg -L skyrook | grep -x '.*/skyrook' | grep -v '/share/')" ] ||
  { echo "package: the desktop entry starts '$installed', which the package does not install" >&2; exit 1; }
echo "installed: $installed ($("$installed" --version))"
test -f /usr/share/icons/hicolor/scalable/apps/skyrook.svg
test -f /usr/share/man/man6/skyrook.6.gz
# An installed game reads the content beside its bin/ before the one of the tree it was built from.
"$installed" --headless --frames 600 --data-dir "$elsewhere/data" </dev/null
echo "package: the installed game played 600 frames from $elsewhere"
