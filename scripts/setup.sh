#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building and testing KOVIN, then
# configures and builds into build/. A second run installs and rebuilds nothing that
# is up to date.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${KOVIN_BUILD_DIR:-$root/build}"

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev qt6-connectivity-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fonts-liberation2 fontconfig
  socat poppler-utils zbar-tools xdg-utils locales qt6-translations-l10n
  libusb-1.0-0-dev
  clang-14 libclang-rt-14-dev shapelib
  xvfb openbox xdotool x11-utils clang-format dbus-daemon
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests run on a German desktop locale as well as on C.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the locale de_DE.UTF-8"
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  "${sudo[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

# Configured on every run, so that a build folder configured earlier with other options
# gets the warning gate back (nothing is rebuilt when nothing changed). Generator, build
# type and compiler are chosen only for a new folder.
first=()
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  first=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
if [[ -n "${KOVIN_SANITIZE:-}" ]]; then
  # The sanitizer build (address, undefined behaviour, and the fuzz targets) needs clang.
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" "${first[@]}" -DKOVIN_SANITIZE=ON -DKOVIN_WERROR=ON
else
  cmake -S "$root" -B "$build" "${first[@]}" -DKOVIN_SANITIZE=OFF -DKOVIN_WERROR=ON
fi
cmake --build "$build" --parallel "$(nproc)"
