#!/usr/bin/env bash
# Pictures of the result card to look at, headless:
#   - result-bench --shots: a single-player win and loss and a two-player win at 750x1334,
#     1334x750, 768x1024 and 1080x2340, in all seven languages, mid-entrance and at rest;
#   - the real game driven by a script from the menu to a two-player result at the same shapes
#     (the path a player takes), mid-entrance and at rest.
# Usage: tools/result-screens.sh [BIN_DIR (build/release/bin)] [OUT_DIR (result-screens)]
set -euo pipefail
bin=${1:-build/release/bin}
out=${2:-result-screens}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy HOME="$work/home"
mkdir -p "$HOME"

"$bin/result-bench" --shots "$out" | tail -1

cat >"$work/two_player.script" <<'SCRIPT'
waitframes 5
press Canvas/Main/TwoPlayersButton
wait 2
press Dialogs/GestureGuideDialog/Frame/OkButton
wait 1.2
crossing 3 7
waitframes 2
crossing 3 9
waitframes 2
crossing 4 7
waitframes 2
crossing 4 9
waitframes 2
crossing 5 7
waitframes 2
crossing 5 9
waitframes 2
crossing 6 7
waitframes 2
crossing 6 9
waitframes 2
crossing 7 7
waitframes 10
screenshot OUT_mid.png
wait 2
screenshot OUT_rest.png
SCRIPT
for size in 750x1334 1334x750 768x1024 1080x2340; do
  data="$work/data-$size"
  mkdir -p "$data/config"
  echo '{"adsEnabled": false}' >"$data/config/gomoku.json"
  sed "s#OUT#$out/game_${size}_two_player#" "$work/two_player.script" >"$data/run.script"
  "$bin/gomoku" --headless --seed 1 --data-dir "$data" --size "$size" --script "$data/run.script" >"$data/log" 2>&1 ||
    { echo "the scripted game at $size failed:" >&2; tail -3 "$data/log" >&2; exit 1; }
done
echo "pictures in $out"
