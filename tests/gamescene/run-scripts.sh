#!/usr/bin/env bash
# Runs scripted-driver files against the real game, headless, one after the other on one
# fresh data folder (so a later script sees what an earlier run saved).
#   run-scripts.sh GOMOKU DATA_DIR [SLOT=N] SCRIPT...
# SLOT=N replaces {SLOT} in the scripts that follow (the opponent to pick).
set -euo pipefail
gomoku=$1
data=$2
shift 2
rm -rf "$data"
mkdir -p "$data/config"
# Adverts load on a thread after a real-time delay; a full-screen one would cover the board
# at a moment that depends on the machine. The data folder's configuration switches them off.
echo '{"adsEnabled": false}' >"$data/config/gomoku.json"
slot=0
for arg in "$@"; do
  case "$arg" in
    SLOT=*) slot=${arg#SLOT=}; continue ;;
  esac
  script="$data/$(basename "$arg")"
  sed "s/{SLOT}/$slot/g" "$arg" >"$script"
  SDL_AUDIODRIVER=dummy timeout 240 "$gomoku" --headless --data-dir "$data" --script "$script"
done
