#!/usr/bin/env bash
# Installs the Debian packages Kids Vet needs to build, test and run, if any are missing.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config clang-format clang libclang-rt-14-dev
    libsdl2-dev libsdl2-mixer-dev libcairo2-dev libpixman-1-dev libfreetype-dev
    libharfbuzz-dev libpng-dev libjpeg62-turbo-dev nlohmann-json3-dev libpugixml-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core xvfb xauth xdotool x11-utils
)
for group in "$@"; do
    case "$group" in
        # The asset generator's tools, and what tools/check.sh validates the metadata with.
        --generator)
            PACKAGES+=(librsvg2-bin libjpeg-turbo-progs sox libsox-fmt-all vorbis-tools python3
                festival festvox-us-slt-hts festvox-italp16k espeak-ng
                appstream desktop-file-utils man-db)
            ;;
        # What building and checking the Debian package takes (tools/package.sh).
        --package)
            PACKAGES+=(dpkg-dev debhelper fakeroot lintian fonts-quicksand)
            ;;
        # The browser build's tools (tools/web.sh) and the browser its test drives.
        --web)
            PACKAGES+=(emscripten dpkg-dev automake python3 chromium)
            ;;
        *)
            echo "usage: tools/deps.sh [--generator] [--package] [--web]" >&2
            exit 2
            ;;
    esac
done

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
