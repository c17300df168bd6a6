#!/usr/bin/env bash
# The game connects to the game server as it starts: a headless run against a local server
# opens the connection within its first seconds.
#   connect-at-start.sh BIN_DIR
set -euo pipefail
bin=$1
work=$(mktemp -d)
. "$(dirname "$0")/local-server.sh"
trap 'stop_local_server; rm -rf "$work"' EXIT

start_local_server "$bin" "$work/server"
write_client_config "$work/client"
SDL_AUDIODRIVER=dummy timeout 60 "$bin/gomoku" --headless --realtime --frames 180 --data-dir "$work/client"
if ! grep -q "OnOpen" "$work/client/gomoku.log"; then
  echo "the game did not connect to ws://127.0.0.1:$SERVER_PORT/gomoku:" >&2
  cat "$work/client/gomoku.log" >&2
  exit 1
fi
echo "connected at start-up to port $SERVER_PORT"
