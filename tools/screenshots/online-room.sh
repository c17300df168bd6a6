#!/usr/bin/env bash
# Renders the online room headless: two games meet through the real game server on a free
# loopback port; the first is pictured at the ready panel with the chat open and in a game
# with the opponent's line, each in SHAPE and turned to the other orientation and back.
#   tools/screenshots/online-room.sh BIN_DIR OUT [LANGUAGES] [SHAPES]
# LANGUAGES: "en ru" by default; SHAPES: "750x1334 1334x750". Pictures go to
# OUT/<language>/<shape>/online_*.png. Everything started here is stopped by its pid.
set -euo pipefail
bin=${1:?usage: online-room.sh BIN_DIR OUT [LANGUAGES] [SHAPES]}
out=${2:?usage: online-room.sh BIN_DIR OUT [LANGUAGES] [SHAPES]}
languages=${3:-en ru}
shapes=${4:-750x1334 1334x750}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../tests/online/local-server.sh
source "$here/../../tests/online/local-server.sh"
work=$(mktemp -d)
alice_pid="" bob_pid=""
cleanup() {
  for pid in $alice_pid $bob_pid; do kill "$pid" 2>/dev/null || true; done
  stop_local_server
  rm -rf "$work"
}
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy
start_local_server "$bin" "$work/server"

play() {  # name script language shape dir -> a game in the background, its pid in <name>_pid
  local name=$1 script=$2 language=$3 shape=$4 dir=$5 data="$work/$1-$3-$4"
  local w=${shape%x*} h=${shape#*x}
  mkdir -p "$data"
  write_client_config "$data"
  printf '{"neverRating": 1, "lang": "%s"}\n' "$language" >"$data/settings.json"
  sed -e "s|{OUT}|$dir|g" -e "s|{TURNED}|${h}x${w}|g" -e "s|{SHAPE}|$shape|g" "$script" >"$data/$name.script"
  HOME="$data" timeout 120 "$bin/gomoku" --headless --realtime --data-dir "$data" --size "$shape" \
    --script "$data/$name.script" >"$data/$name.log" 2>&1 &
  eval "${name}_pid=$!"
}

failed=0
for language in $languages; do
  for shape in $shapes; do
    dir="$out/$language/$shape"
    mkdir -p "$dir"
    play alice "$here/online_alice.script" "$language" "$shape" "$dir"
    sleep 1  # Alice waits in the room first, so Bob joins hers
    play bob "$here/online_bob.script" "$language" "$shape" "$dir"
    if ! wait "$alice_pid"; then
      echo "$language $shape: the pictured game failed, see below" >&2
      grep -E "line [0-9]+:" "$work/alice-$language-$shape/alice.log" >&2 || tail -5 "$work/alice-$language-$shape/alice.log" >&2
      failed=1
    fi
    kill "$bob_pid" 2>/dev/null || true
    wait "$bob_pid" 2>/dev/null || true
    alice_pid="" bob_pid=""
  done
done
exit $failed
