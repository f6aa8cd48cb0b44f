#!/usr/bin/env bash
# Installs the Debian packages that Skyrook needs to build, test and play, when they are missing.
# Safe to run again and again: with everything present it changes nothing and asks no server.
set -euo pipefail

# Every package the project needs, in one place.
PACKAGES=(
  # compiler and build tools
  build-essential cmake ninja-build pkg-config git
  # engine libraries: physics, vectors, save data, scene files, fonts and PNG writing
  libbullet-dev libglm-dev libsqlite3-dev nlohmann-json3-dev libstb-dev fonts-dejavu-core
  # window, input and sound; OpenGL ES rendered by Mesa on the CPU when there is no GPU
  libsdl2-dev libgles-dev libegl-dev libgles2 libegl1 libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzz harnesses (clang's libFuzzer) and the kill -9 save test (reads the save with Python's sqlite3)
  clang libclang-rt-14-dev python3
  # a virtual display for desktop runs and screenshots on machines without one, and a window
  # manager for the test of the window's kept place
  xvfb xauth openbox
  # the Debian package's checker (scripts/package.sh)
  lintian
)

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "setup: dpkg-query not found; this script installs Debian packages and needs Debian or a derivative" >&2
  exit 1
fi

missing=()
for package in "${PACKAGES[@]}"; do
  if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)" != "installed" ]; then
    missing+=("$package")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages are installed"
  exit 0
fi

echo "setup: missing packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "setup: installing them needs root; run:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
echo "setup: installed ${missing[*]}"
