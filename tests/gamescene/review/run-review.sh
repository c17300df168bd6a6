#!/usr/bin/env bash
# Runs a review script against the real game, headless, at one screen size, on a fresh data
# folder; the screenshots land in OUT/shots for a look.
#   run-review.sh GOMOKU OUT SIZE SCRIPT
set -euo pipefail
gomoku=$1
out=$2
size=$3
script=$4
rm -rf "$out"
mkdir -p "$out/data/config" "$out/shots"
# Adverts load on a thread after a real-time delay; the data folder's configuration keeps them off.
echo '{"adsEnabled": false}' >"$out/data/config/gomoku.json"
sed "s#{OUT}#$out/shots#g" "$script" >"$out/review.script"
SDL_AUDIODRIVER=dummy timeout 200 "$gomoku" --headless --data-dir "$out/data" --size "$size" --script "$out/review.script"
