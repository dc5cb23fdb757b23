#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12. Safe to run again.
set -euo pipefail

cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

source scripts/apt.sh

export DEBIAN_FRONTEND=noninteractive
apt_get_update
apt_get_install \
    cmake ninja-build g++ pkg-config ccache python3 git \
    juce-modules-source \
    libflac-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev libfreetype-dev libbrotli-dev libcurl4-gnutls-dev libexpat1-dev \
    libgtest-dev libgmock-dev libbenchmark-dev \
    clang lld libclang-rt-14-dev \
    g++-mingw-w64-x86-64-posix \
    xvfb xauth libxtst6 \
    flac sox libsox-fmt-all

# The machine may bring its own Node.js; Debian's is only needed where there is none.
if ! command -v npm >/dev/null; then
    apt_get_install nodejs npm
fi

# Build-time resources (the Montserrat font family, the recorded piano), pinned in package-lock.json.
npm ci --ignore-scripts --no-audit --no-fund
