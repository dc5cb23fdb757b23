#!/usr/bin/env bash
# Runs the tests of a Windows build (scripts/windows-build.sh builds it and calls this) under Wine,
# in a Windows installation of their own inside the build folder: the x86-64 build's with the
# machine's Wine, the ARM64 build's with Debian 13's Wine for ARM64 under qemu's emulation
# (scripts/arm64-wine-root.sh, scripts/arm64-wine.sh). The editor tests need a display; a virtual
# one is started when none is there.
#
# Usage: scripts/windows-tests.sh <build folder> [parallel jobs]
set -euo pipefail

cd "$(dirname "$0")/.."
build="$(realpath "$1")"
jobs="${2:-$(nproc)}"

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1200x24" bash "$0" "$build" "$jobs"
fi

# The ARM64 build runs its test programs whole under emulation (cmake/WindowsTests.cmake), inside
# the emulated Wine's root, which sees this machine's folders through mounts that end with the run.
if grep -q '^MISTREL_EMULATED_TESTS:BOOL=ON$' "$build/CMakeCache.txt"; then
    if [ -z "${MISTREL_IN_WINE_ROOT:-}" ]; then
        bash scripts/arm64-wine-root.sh >/dev/null
        export MISTREL_IN_WINE_ROOT=1
        exec bash scripts/arm64-wine.sh --enter-namespace bash "$0" "$build" "$jobs"
    fi

    run_windows_program() { bash scripts/arm64-wine.sh "$@"; }
    run_wine_command() { bash scripts/arm64-wine.sh --exec "$@"; }
else
    run_windows_program() { wine "$@"; }
    run_wine_command() { "$@"; }
fi

export WINEPREFIX="$build/wine"
export WINEARCH=win64
export WINEDEBUG=-all
# No .NET or HTML engine: Wine would offer to download them when it makes the installation.
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== Making a Wine installation in $WINEPREFIX"
    run_windows_program wineboot --init
    run_wine_command wineserver --wait
fi

# One Wine session for the whole run, started here on the display, with nothing attached to its
# output, by a test program that runs no test (which makes the session's desktop). Otherwise the
# first test program starts it: the session's processes hold that test's output open, so CTest
# counts the test running, its slot taken, until the last test ends. A session left running also
# spares each test program the start of a new one.
run_wine_command wineserver --persistent </dev/null >/dev/null 2>&1 || true
trap 'run_wine_command wineserver --kill 2>/dev/null || true' EXIT
run_windows_program "$build/tests/MistrelTests.exe" --gtest_filter=-* </dev/null >/dev/null 2>&1

# Now and then a test program under Wine ends at once, before it runs a line, with no output; a test
# runs a second time when it fails, and fails the run when it fails twice.
ctest --test-dir "$build" --output-on-failure -j "$jobs" --repeat until-pass:2
