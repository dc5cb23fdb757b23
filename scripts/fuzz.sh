#!/usr/bin/env bash
# Runs every fuzz target of a sanitizer build for a bounded time, all at once:
# scripts/fuzz.sh BUILD_DIR SECONDS. Fails when any target finds a crash.
set -euo pipefail

cd "$(dirname "$0")/.."
build="${1:-build-sanitize}"
seconds="${2:-60}"

cmake --build "$build" --target fuzzers

logs="$build/fuzz-logs"
mkdir -p "$logs"
names=()
pids=()

for source in tests/fuzz/*Fuzz.cpp; do
    name="$(basename "$source" .cpp)"
    corpus="$build/fuzz-corpus/$name"
    mkdir -p "$corpus"
    seeds="tests/fuzz/seeds/$name"
    [ -d "$seeds" ] || seeds=""
    echo "== $name for ${seconds}s"
    "$build/tests/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$logs/$name-" "$corpus" $seeds > "$logs/$name.txt" 2>&1 &
    names+=("$name")
    pids+=("$!")
done

failed=0

for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
        failed=1
        echo "== ${names[$i]} FAILED"
        tail -n 60 "$logs/${names[$i]}.txt"
    else
        echo "== ${names[$i]} done"
        grep -E "^stat::|Done " "$logs/${names[$i]}.txt" || true
    fi
done

exit "$failed"
