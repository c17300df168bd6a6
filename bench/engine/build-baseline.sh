#!/usr/bin/env bash
# Builds pbrain-gomoku from an earlier commit of this repository, for
# brain-vs-brain matches against the current build:
#
#   bench/engine/build-baseline.sh [COMMIT] [OUT]
#
# COMMIT defaults to 6d7f0b2 (the engine before the strength work), OUT to
# a new temporary folder. The commit is checked out with `git worktree` into
# a temporary folder, configured with the release preset without tests and
# benchmarks, and only the brain is built; the worktree is removed
# afterwards. The path of the built brain is printed last.
set -euo pipefail

commit="${1:-6d7f0b2}"
out="${2:-$(mktemp -d -t gomoku-baseline.XXXXXX)}"
jobs="${JOBS:-4}"
repo="$(git -C "$(dirname "$0")" rev-parse --show-toplevel)"

git -C "$repo" rev-parse --verify --quiet "$commit^{commit}" >/dev/null ||
    { echo "build-baseline: unknown commit $commit" >&2; exit 1; }

tree="$(mktemp -d -t gomoku-baseline-src.XXXXXX)"
cleanup() {
    git -C "$repo" worktree remove --force "$tree" >/dev/null 2>&1 || rm -rf "$tree"
    git -C "$repo" worktree prune
}
trap cleanup EXIT

git -C "$repo" worktree add --detach --quiet "$tree" "$commit"
# The release preset's flags, so the two builds differ only in their code.
(cd "$tree" && cmake --preset release -B "$tree/build" -DGOMOKU_BUILD_TESTS=OFF -DGOMOKU_BUILD_BENCH=OFF) >"$tree/configure.log" ||
    { cat "$tree/configure.log" >&2; exit 1; }
cmake --build "$tree/build" -j "$jobs" --target pbrain-gomoku >"$tree/build.log" ||
    { tail -40 "$tree/build.log" >&2; exit 1; }

mkdir -p "$out"
cp "$tree/build/bin/pbrain-gomoku" "$out/pbrain-gomoku"
echo "$out/pbrain-gomoku"
