#!/usr/bin/env bash
# Sets up the machine, builds the plug-in and installs "Tonvale Mistrel.vst3" into ~/.vst3.
# Arguments go to CMake, e.g. the release settings -DMISTREL_UPDATE_FEED_HOST=... -DMISTREL_PRODUCT_PAGE_URL=...
set -euo pipefail

cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DMISTREL_BUILD_TESTS=OFF "$@"
cmake --build build --target TonvaleMistrel_VST3 install_vst3
