#!/bin/sh
# A match played, analysed and exported as .psq and .sgf on the real game; each export opened
# again with --open in a fresh data folder shows the same match and the same verdicts.
#   round_trip.sh GOMOKU SCRIPTS WORK
set -eu
GOMOKU=$1
SCRIPTS=$2
WORK=$3
rm -rf "$WORK"
run() {  # name script [--open FILE]
    name=$1
    script=$2
    shift 2
    mkdir -p "$WORK/$name/config"
    echo '{"adsEnabled": false}' > "$WORK/$name/config/gomoku.json"  # no advert over the board
    if ! "$GOMOKU" --headless --data-dir "$WORK/$name" --script "$SCRIPTS/$script" "$@" > "$WORK/$name.log" 2>&1; then
        echo "$name ($script) failed:"
        tail -20 "$WORK/$name.log"
        exit 1
    fi
}
run played round_trip_play.script
for ext in psq sgf; do
    file=$(ls "$WORK"/played/exports/*."$ext" | head -n 1)
    run "opened-$ext" round_trip_open.script --open "$file"
done
echo "played, exported and opened again: same match, same verdicts"
