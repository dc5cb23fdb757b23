#!/usr/bin/env bash
# Runs the tests of a Windows build (scripts/windows-build.sh builds it and calls this) under Wine,
# in a Windows installation of their own inside the build folder. The editor tests need a display;
# a virtual one is started when none is there.
#
# Usage: scripts/windows-tests.sh <build folder> [parallel jobs]
set -euo pipefail

build="$(realpath "$1")"
jobs="${2:-$(nproc)}"

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1200x24" bash "$0" "$build" "$jobs"
fi

export WINEPREFIX="$build/wine"
export WINEARCH=win64
export WINEDEBUG=-all
# No .NET or HTML engine: Wine would offer to download them when it makes the installation.
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== Making a Wine installation in $WINEPREFIX"
    wineboot --init
    wineserver --wait
fi

# One Wine session for the whole run, started here on the display, with nothing attached to its
# output, by a test program that runs no test (which makes the session's desktop). Otherwise the
# first test program starts it: the session's processes hold that test's output open, so CTest
# counts the test running, its slot taken, until the last test ends. A session left running also
# spares each test program the start of a new one.
wineserver --persistent </dev/null >/dev/null 2>&1 || true
trap 'wineserver --kill 2>/dev/null || true' EXIT
wine "$build/tests/MistrelTests.exe" --gtest_filter=-* </dev/null >/dev/null 2>&1

# Now and then a test program under Wine ends at once, before it runs a line, with no output; a test
# runs a second time when it fails, and fails the run when it fails twice.
ctest --test-dir "$build" --output-on-failure -j "$jobs" --repeat until-pass:2
