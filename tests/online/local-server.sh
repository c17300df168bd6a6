# Sourced by the client's end-to-end tests: the real gomoku-server on a free loopback port.
#   start_local_server BIN_DIR DATA_DIR [SERVER FLAGS...]  sets SERVER_PID and SERVER_PORT
#   write_client_config CLIENT_DATA_DIR                      points a game data folder at it
#   stop_local_server                                        stops it by its pid
start_local_server() {
  local bin=$1 data=$2
  shift 2
  mkdir -p "$data"
  # Players here wait alone for each other on purpose: no computer opponents unless the flags ask.
  "$bin/gomoku-server" --bind 127.0.0.1 --port 0 --data-dir "$data" --ranking-refresh-seconds 0 \
    --bot-wait-seconds 0 "$@" \
    2>"$data/server.log" &
  SERVER_PID=$!
  SERVER_PORT=""
  for _ in $(seq 100); do
    SERVER_PORT=$(sed -n 's/.*"event":"listening".*"port":"\([0-9]*\)".*/\1/p' "$data/server.log")
    [ -n "$SERVER_PORT" ] && return 0
    kill -0 "$SERVER_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "gomoku-server did not start:" >&2
  cat "$data/server.log" >&2
  return 1
}

write_client_config() {
  mkdir -p "$1/config"
  cat >"$1/config/gomoku.json" <<JSON
{"adsEnabled": false, "IsDebug": true,
 "DebugServer": "ws://127.0.0.1:$SERVER_PORT/gomoku", "LiveServer": "ws://127.0.0.1:$SERVER_PORT/gomoku",
 "webServiceHost": "http://127.0.0.1:$SERVER_PORT"}
JSON
}

stop_local_server() {
  [ -n "${SERVER_PID:-}" ] || return 0
  kill "$SERVER_PID" 2>/dev/null || true
  wait "$SERVER_PID" 2>/dev/null || true
  SERVER_PID=""
}
