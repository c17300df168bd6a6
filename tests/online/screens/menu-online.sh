#!/usr/bin/env bash
# The real game, headless and paced by the wall clock, against the real server on a free
# loopback port, driven by scripts: signed in with the ranking dialog, then a server in
# maintenance. Screenshots land in OUT (default: a temporary folder).
#   menu-online.sh BIN_DIR [OUT]
set -euo pipefail
bin=$1
work=$(mktemp -d)
out=${2:-$work/shots}
mkdir -p "$out"
here=$(dirname "$0")
. "$here/../local-server.sh"
trap 'stop_local_server; rm -rf "$work"' EXIT

run() {  # run NAME SCRIPT [SERVER FLAGS...]
  local name=$1 script=$2
  shift 2
  start_local_server "$bin" "$work/$name-server" "$@"
  write_client_config "$work/$name"
  sed "s|{OUT}|$out|g" "$here/$script" >"$work/$name.script"
  if ! SDL_AUDIODRIVER=dummy timeout 90 "$bin/gomoku" --headless --realtime --data-dir "$work/$name" \
      --script "$work/$name.script"; then
    echo "script $script failed; game log:" >&2
    tail -40 "$work/$name/gomoku.log" >&2 || true
    exit 1
  fi
  stop_local_server
}

run signed-in menu_signed_in.script
run maintenance menu_maintenance.script --maintenance true
echo "menu online scripts passed; screenshots in $out"
