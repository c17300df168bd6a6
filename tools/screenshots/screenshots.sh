#!/usr/bin/env bash
# Renders every view of the game headless at the screen shapes it is made for, with the
# advert banner on and off, in every language, into a folder:
#   OUT/<language>/<width>x<height>-<banner|nobanner>/<view>.png
# Views: rate (the rating prompt), menu, options, policy, about, records, guide (the gesture
# guide), picker, advert (the full-screen advert, banner runs), game, game_resized (the same
# match turned to the other orientation), result, replay (the review after the result).
#
#   tools/screenshots/screenshots.sh BIN_DIR OUT [LANGUAGES] [SHAPES] [BANNERS]
# LANGUAGES: "en ru jp kr cn tw vi" by default; SHAPES: "750x1334 1334x750 768x1024 1080x2340";
# BANNERS: "banner nobanner". BIN_DIR holds gomoku (build/release/bin).
set -euo pipefail
bin=${1:?usage: screenshots.sh BIN_DIR OUT [LANGUAGES] [SHAPES] [BANNERS]}
out=${2:?usage: screenshots.sh BIN_DIR OUT [LANGUAGES] [SHAPES] [BANNERS]}
languages=${3:-en ru jp kr cn tw vi}
shapes=${4:-750x1334 1334x750 768x1024 1080x2340}
banners=${5:-banner nobanner}
here=$(cd "$(dirname "$0")" && pwd)
gomoku="$bin/gomoku"
[ -x "$gomoku" ] || { echo "no gomoku in $bin" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
failed=0
for language in $languages; do
  for shape in $shapes; do
    w=${shape%x*}
    h=${shape#*x}
    # The other orientation, for the match turned mid-game.
    turned="${h}x${w}"
    for banner in $banners; do
      dir="$out/$language/$shape-$banner"
      mkdir -p "$dir"
      data="$work/$language-$shape-$banner"
      rm -rf "$data"
      mkdir -p "$data/config"
      ads=false
      [ "$banner" = banner ] && ads=true
      echo "{\"adsEnabled\": $ads}" >"$data/config/gomoku.json"
      # Not the first start: the menu opens with the rating prompt.
      echo "{\"lang\": \"$language\", \"isFirst\": 0}" >"$data/settings.json"
      for part in menu game picker; do
        # The picker's run keeps to the wall clock, so the banner has arrived by its picture.
        pace=
        [ "$part" = picker ] && pace=--realtime
        # With adverts on, the full-screen one comes up as the game opens: pictured, then closed.
        advert=
        [ "$banner" = banner ] &&
          advert="screenshot $dir/advert.png\npress HouseAdInterstitial/CloseButton\nwait 0.5"
        sed -e "s|{OUT}|$dir|g" -e "s|{TURNED}|$turned|g" -e "s|{SHAPE}|$shape|g" -e "s|{ADVERT}|$advert|g" \
          "$here/$part.script" >"$data/$part.script"
        if ! HOME="$data" timeout 120 "$gomoku" --headless --data-dir "$data" --size "$shape" --seed 5 $pace \
            --script "$data/$part.script" >"$data/$part.log" 2>&1; then
          echo "$language $shape $banner $part: failed, see below" >&2
          grep -E "line [0-9]+:" "$data/$part.log" >&2 || tail -5 "$data/$part.log" >&2
          failed=1
        fi
      done
    done
  done
done
echo "screenshots in $out"
exit $failed
