#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time from the committed seeds.
#   tests/fuzz/run-fuzz.sh BUILD_DIR [SECONDS]
# SECONDS is the total budget shared by the targets (default 60). New inputs go to a
# scratch folder, never into the committed corpus. Exits non-zero on any crash or leak.
set -euo pipefail

BUILD_DIR="${1:?usage: run-fuzz.sh BUILD_DIR [SECONDS]}"
TOTAL="${2:-60}"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

shopt -s nullglob
targets=("$BUILD_DIR"/bin/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
    echo "run-fuzz: no fuzz targets in $BUILD_DIR/bin (build with: cmake --preset fuzz -B $BUILD_DIR)" >&2
    exit 2
fi
per=$(( TOTAL / ${#targets[@]} ))
[ "$per" -ge 1 ] || per=1

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0
for target in "${targets[@]}"; do
    name="$(basename "$target")"
    mkdir -p "$scratch/$name/corpus" "$scratch/$name/artifacts"
    seeds="$HERE/corpus/$name"
    [ -d "$seeds" ] || seeds=""
    echo "run-fuzz: $name for ${per}s"
    if ! "$target" -max_total_time="$per" -timeout=10 -rss_limit_mb=2048 -max_len=1024 \
            -print_final_stats=1 -artifact_prefix="$scratch/$name/artifacts/" \
            "$scratch/$name/corpus" ${seeds:+"$seeds"} > "$scratch/$name/log" 2>&1; then
        echo "run-fuzz: $name FAILED; log tail and crashing input:" >&2
        tail -n 60 "$scratch/$name/log" >&2
        for artifact in "$scratch/$name/artifacts/"*; do
            echo "--- $(basename "$artifact"):" >&2
            od -An -tx1 "$artifact" | head -n 20 >&2
        done
        status=1
    else
        grep -E "stat::number_of_executed_units|stat::new_units_added" "$scratch/$name/log" || true
    fi
done
exit "$status"
