#!/usr/bin/env bash
# Two headless games, driven by alice.script and bob.script, meet through the real game
# server on a free loopback port and play the scripted games; the server is stopped in the
# last game to show the lost connection. Everything started here is stopped by its pid.
#   run-online-match.sh BIN_DIR WORK_DIR [--size WxH] [--lang CODE] [--screens DIR]
# --lang runs the games in another language (the scripts' text checks are English, so they
# are skipped there: such runs are for looking at the screens).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$1
work=$2
shift 2
size="" lang="" screens=""
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift 2 ;;
    --lang) lang=$2; shift 2 ;;
    --screens) screens=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
rm -rf "$work"
mkdir -p "$work"
out=${screens:-$work/screens}
mkdir -p "$out"
# shellcheck source=../../online/local-server.sh
source "$here/../../online/local-server.sh"

alice_pid="" bob_pid=""
cleanup() {
  for pid in $alice_pid $bob_pid; do kill "$pid" 2>/dev/null || true; done
  stop_local_server
}
trap cleanup EXIT

start_local_server "$bin" "$work/server" --log-level debug

run_player() {  # name script -> starts a game in the background, its pid in <name>_pid
  local name=$1 script=$2 data="$work/$1"
  mkdir -p "$data"
  write_client_config "$data"
  local text
  text=$(sed "s|{OUT}|$out|g" "$script")
  # The rating prompt follows a result whose label fades out before the next game starts: it
  # would cover the board at a moment that depends on the pace of both games.
  printf '{"neverRating": 1, "lang": "%s"}\n' "${lang:-en}" >"$data/settings.json"
  if [ -n "$lang" ]; then
    # Text checks are written in English: in another language only the flow is checked.
    text=$(printf '%s\n' "$text" | sed -E '/^check .* (text|balloon|chat|chatRich) /d; /^waitfor .* balloon /d; s/^waitfor HUD chat .*/wait 1.5/')
  fi
  printf '%s\n' "$text" >"$data/$name.script"
  local args=(--headless --realtime --data-dir "$data" --script "$data/$name.script")
  [ -n "$size" ] && args+=(--size "$size")
  SDL_AUDIODRIVER=dummy timeout 400 "$bin/gomoku" "${args[@]}" >"$work/$name.log" 2>&1 &
  eval "${name}_pid=$!"
}

wait_for_file() {  # file seconds [pid...]: gives up early when a game has ended
  local file=$1 seconds=$2
  shift 2
  for _ in $(seq $((seconds * 10))); do
    [ -f "$file" ] && return 0
    for pid in "$@"; do kill -0 "$pid" 2>/dev/null || { echo "a game ended before $file" >&2; return 1; }; done
    sleep 0.1
  done
  echo "timed out waiting for $1" >&2
  return 1
}

status=0
run_player alice "$here/alice.script"
# Bob starts once Alice has been alone long enough to see the find button's ten seconds.
wait_for_file "$out/alone_signal.png" 60 "$alice_pid" || status=1
if [ $status -eq 0 ]; then
  run_player bob "$here/bob.script"
  if wait_for_file "$out/alice_midgame_signal.png" 300 "$alice_pid" "$bob_pid" &&
     wait_for_file "$out/bob_midgame_signal.png" 30 "$alice_pid" "$bob_pid"; then
    stop_local_server
  else
    status=1
  fi
fi
for who in alice bob; do
  pid_var="${who}_pid"
  pid=${!pid_var}
  [ -n "$pid" ] || continue
  if ! wait "$pid"; then
    echo "$who failed:" >&2
    grep -E "line [0-9]+:|error|Error" "$work/$who.log" | tail -20 >&2 || true
    status=1
  fi
  eval "${who}_pid="
done
[ $status -eq 0 ] && echo "online match: both players finished their scripts"
exit $status
