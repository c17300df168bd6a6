#!/bin/sh
# gomoku --open FILE, headless: a good record starts in the game scene; a bad one (missing,
# empty, binary) starts in the menu with the message. Each run has its own data folder.
#   open_files.sh GOMOKU SCRIPTS WORK
set -eu
GOMOKU=$1
SCRIPTS=$2
WORK=$3
rm -rf "$WORK"
mkdir -p "$WORK/files"
# A Gomocup .psq of five moves.
printf 'Piskvorky 15x15, 11:11, 0\n8,8,0\n9,9,0\n8,9,0\n10,10,0\n8,10,0\n-1\n' > "$WORK/files/good.psq"
# Its third move lands on the first one's crossing.
printf 'Piskvorky 15x15, 11:11, 0\n8,8,0\n9,9,0\n8,8,0\n10,10,0\n-1\n' > "$WORK/files/taken.psq"
: > "$WORK/files/empty.sgf"
printf '\211PNG\r\n\032\n\000\000\000\rIHDR\000\000\001' > "$WORK/files/noise.psq"

run() {  # name file script
    mkdir -p "$WORK/$1/config"
    echo '{"adsEnabled": false}' > "$WORK/$1/config/gomoku.json"  # no advert over the screens checked
    if ! "$GOMOKU" --headless --data-dir "$WORK/$1" --open "$2" --script "$SCRIPTS/$3" > "$WORK/$1.log" 2>&1; then
        echo "open $2 ($3) failed:"
        tail -20 "$WORK/$1.log"
        exit 1
    fi
}
run good "$WORK/files/good.psq" open_review.script
run partial "$WORK/files/taken.psq" open_partial.script
run missing "$WORK/files/none.psq" open_refused.script
run empty "$WORK/files/empty.sgf" open_refused.script
run noise "$WORK/files/noise.psq" open_refused.script
echo "all opened as expected"
