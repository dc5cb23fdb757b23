#!/usr/bin/env bash
# Runs every fuzz target of a sanitizer build for a bounded time: scripts/fuzz.sh BUILD_DIR SECONDS
set -euo pipefail

cd "$(dirname "$0")/.."
build="${1:-build-sanitize}"
seconds="${2:-60}"

cmake --build "$build" --target fuzzers

for source in tests/fuzz/*Fuzz.cpp; do
    name="$(basename "$source" .cpp)"
    corpus="$build/fuzz-corpus/$name"
    mkdir -p "$corpus"
    seeds="tests/fuzz/seeds/$name"
    [ -d "$seeds" ] || seeds=""
    echo "== $name for ${seconds}s"
    "$build/tests/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=10 \
        -print_final_stats=1 "$corpus" $seeds
done
