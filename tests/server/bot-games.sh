#!/usr/bin/env bash
# Two gomoku-bot clients play full games through a real gomoku-server under
# each rule. Usage: bot-games.sh BIN_DIR
set -euo pipefail
bin=${1:?usage: bot-games.sh BIN_DIR}
work=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$bin/gomoku-server" --port 0 --data-dir "$work" 2>"$work/server.log" &
server_pid=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/.*"event":"listening".*"port":"\([0-9]*\)".*/\1/p' "$work/server.log" 2>/dev/null || true)
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "server did not start"; cat "$work/server.log"; exit 1; }

for rule in "" "--blocked"; do
  out=$("$bin/gomoku-bot" play --port "$port" --connections 2 --games 1 --seconds 40 --tag "smoke$rule" $rule)
  echo "$out"
  echo "$out" | grep -q "players_done=2/2" || { echo "game did not finish ${rule:-(free rule)}"; exit 1; }
done
