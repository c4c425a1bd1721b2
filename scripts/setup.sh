#!/bin/sh
# Installs what Plorvex needs from Debian 12's packages, then configures and builds it.
# Safe to run again: packages already present are not fetched, the build is incremental.
#
#   scripts/setup.sh              build into build/
#   scripts/setup.sh --sanitize   build into build-sanitize/ with AddressSanitizer and UBSan
set -eu

cd "$(dirname "$0")/.."

packages="g++ cmake ninja-build pkg-config libgl-dev
qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins qt6-qpa-plugins
imagemagick fonts-noto-core xvfb xdotool"

missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
if [ -n "$missing" ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    # shellcheck disable=SC2086 # one word per package
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $missing
fi

build_dir=build
sanitize=OFF
if [ "${1:-}" = "--sanitize" ]; then
    build_dir=build-sanitize
    sanitize=ON
fi

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLORVEX_SANITIZE="$sanitize"
cmake --build "$build_dir"
