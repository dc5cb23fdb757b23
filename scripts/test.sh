#!/usr/bin/env bash
# Builds and runs every test: the Linux build's unit tests, the end-to-end VST3 host test and the
# data checks, then the Windows module's tests under Wine (scripts/windows-build.sh).
# The update feed of a test build points at a closed local port, so no test waits on the network.
# MISTREL_BUILD_DIR and MISTREL_CMAKE_ARGS select another Linux build (the sanitizer builds in CI),
# MISTREL_BUILD_TARGET builds one target instead of all, and MISTREL_WINDOWS=0 leaves Windows out.
set -euo pipefail

cd "$(dirname "$0")/.."
build="${MISTREL_BUILD_DIR:-build-tests}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${MISTREL_BUILD_TYPE:-Release}" \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DMISTREL_BUILD_TESTS=ON \
    -DMISTREL_UPDATE_FEED_HOST=127.0.0.1:1 ${MISTREL_CMAKE_ARGS:-}
cmake --build "$build" -j "$(nproc)" ${MISTREL_BUILD_TARGET:+--target "$MISTREL_BUILD_TARGET"}

tests=(ctest --test-dir "$build" --output-on-failure -j "$(nproc)")

# Editor and window tests need a display; a virtual one is started when none is there.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1920x1200x24" "${tests[@]}"
else
    "${tests[@]}"
fi

if [ "${MISTREL_WINDOWS:-1}" != 0 ]; then
    bash scripts/windows-build.sh
fi
