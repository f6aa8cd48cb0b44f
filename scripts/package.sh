#!/usr/bin/env bash
# Builds the Debian package of the game (release build, cpack -G DEB), installs it on this machine
# with its dependencies, and plays the installed game headless from outside the source tree, so
# that it must find its content where it was installed. Needs root for the install.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh

cmake --preset release
cmake --build --preset release --parallel "$(nproc)"
rm -f build/release/skyrook_*.deb
(cd build/release && cpack -G DEB)
package="$(ls "$PWD"/build/release/skyrook_*.deb)"
echo "package: $package"
dpkg-deb --info "$package" | grep -E '^ (Package|Version|Depends):'

export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends "$package"
elsewhere="$(mktemp -d)"
trap 'cd /; rm -rf "$elsewhere"; apt-get remove -y skyrook >/dev/null' EXIT
cd "$elsewhere"
installed="$(command -v skyrook)"
echo "installed: $installed ($("$installed" --version))"
test -f /usr/share/applications/skyrook.desktop
test -f /usr/share/icons/hicolor/scalable/apps/skyrook.svg
# An installed game reads the content beside its bin/ before the one of the tree it was built from.
"$installed" --headless --frames 600 --data-dir "$elsewhere/data" </dev/null
echo "package: the installed game played 600 frames from $elsewhere"
