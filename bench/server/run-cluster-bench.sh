#!/usr/bin/env bash
# Three gomoku-server processes on one machine, sharing a Redis and a PostgreSQL
# started here from Debian's binaries (loopback ports, temp folders), driven by
# gomoku-bot. Prints figures.
#   bench/server/run-cluster-bench.sh BIN_DIR [hold|relay|all]
# Sizes and durations from the environment: HOLD_CONNECTIONS (in all, split over
# the three processes) HOLD_SECONDS RELAY_CONNECTIONS RELAY_RATE RELAY_SECONDS
# SERVER_THREADS BOT_THREADS.
set -euo pipefail
bin=$(cd "${1:?usage: run-cluster-bench.sh BIN_DIR [hold|relay|all]}" && pwd)
which=${2:-all}
ulimit -n "$(ulimit -Hn)" # each process may hold at most this many sockets

PROCESSES=3
HOLD_CONNECTIONS=${HOLD_CONNECTIONS:-50000}
HOLD_SECONDS=${HOLD_SECONDS:-60}
RELAY_CONNECTIONS=${RELAY_CONNECTIONS:-6000}
RELAY_RATE=${RELAY_RATE:-20000}
RELAY_SECONDS=${RELAY_SECONDS:-25}
SERVER_THREADS=${SERVER_THREADS:-2}
BOT_THREADS=${BOT_THREADS:-4}
PG_BIN=${PG_BIN:-/usr/lib/postgresql/15/bin}
# Optional CPU lists (taskset -c): the servers with Redis and PostgreSQL, and the bots apart.
server_pin=() bot_pin=()
[ -n "${SERVER_CPUS:-}" ] && server_pin=(taskset -c "$SERVER_CPUS")
[ -n "${BOT_CPUS:-}" ] && bot_pin=(taskset -c "$BOT_CPUS")

for tool in "$PG_BIN/initdb" "$PG_BIN/pg_ctl" /usr/bin/redis-server; do
  [ -x "$tool" ] || { echo "missing $tool (scripts/setup installs postgresql and redis-server)"; exit 1; }
done

work=$(mktemp -d)
pids=()
pg_started=0
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres "$work"
  run_as=(runuser -u postgres --)
fi

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ "$pg_started" = 1 ] && "${run_as[@]}" "$PG_BIN/pg_ctl" -D "$work/pg" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  local p
  while :; do
    p=$(( 20000 + RANDOM % 30000 ))
    (echo >"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
}

pg_port=$(free_port)
"${run_as[@]}" "$PG_BIN/initdb" -D "$work/pg" -U postgres --auth=trust -E UTF8 --no-sync >"$work/initdb.log" 2>&1
"${server_pin[@]}" "${run_as[@]}" "$PG_BIN/pg_ctl" -D "$work/pg" -l "$work/pg.log" -w -t 30 \
  -o "-p $pg_port -k $work -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c max_connections=50" \
  start >/dev/null
pg_started=1
db="postgresql://postgres@127.0.0.1:$pg_port/postgres"

redis_port=$(free_port)
"${server_pin[@]}" redis-server --port "$redis_port" --bind 127.0.0.1 --save '' --appendonly no --dir "$work" >"$work/redis.log" 2>&1 &
pids+=($!)

ports=()
server_pids=()
for i in $(seq 0 $(( PROCESSES - 1 ))); do
  "${server_pin[@]}" "$bin/gomoku-server" --port 0 --db "$db" --redis "redis://127.0.0.1:$redis_port" --data-dir "$work/data$i" \
    --threads "$SERVER_THREADS" --max-connections 19950 --max-connections-per-address 100000 \
    --max-handshakes-per-address 100000 2>"$work/server$i.log" &
  pids+=($!)
  server_pids+=($!)
done
for i in $(seq 0 $(( PROCESSES - 1 ))); do
  port=""
  for _ in $(seq 300); do
    port=$(sed -n 's/.*"event":"listening".*"port":"\([0-9]*\)".*/\1/p' "$work/server$i.log" 2>/dev/null || true)
    connected=$(grep -c '"redis_connected"' "$work/server$i.log" 2>/dev/null || true)
    [ -n "$port" ] && [ "${connected:-0}" -ge 2 ] && break
    sleep 0.05
  done
  [ -n "$port" ] || { echo "server $i did not start"; cat "$work/server$i.log"; exit 1; }
  ports+=("$port")
done
echo "processes=$PROCESSES ports=${ports[*]} redis=$redis_port postgresql=$pg_port server_threads=$SERVER_THREADS"
echo "load_average_at_start=$(cut -d' ' -f1-3 /proc/loadavg)"

metric() { curl -s "http://127.0.0.1:$1/metrics" | awk -v m="$2" '$1 == m {print $2}'; }
rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }

bench_hold() {
  local each=$(( HOLD_CONNECTIONS / PROCESSES ))
  echo "== hold: $HOLD_CONNECTIONS idle connections over $PROCESSES processes ($each each) for ${HOLD_SECONDS}s"
  local before=() bots=()
  for i in $(seq 0 $(( PROCESSES - 1 ))); do before+=("$(rss_kb "${server_pids[$i]}")"); done
  # One bot process per server: a process may open at most $(ulimit -Hn) files.
  for i in $(seq 0 $(( PROCESSES - 1 ))); do
    "${bot_pin[@]}" "$bin/gomoku-bot" hold --port "${ports[$i]}" --connections "$each" --threads 2 --seconds "$HOLD_SECONDS" \
      --connect-rate 1500 --source-addresses 64 --seed $(( i + 1 )) --tag hold$i >"$work/hold$i.out" &
    bots+=($!)
    pids+=($!)
  done
  sleep $(( HOLD_SECONDS / 2 + each / 1500 ))
  local total=0 memory=0
  for i in $(seq 0 $(( PROCESSES - 1 ))); do
    local open; open=$(metric "${ports[$i]}" gomoku_connections_open)
    local signed; signed=$(metric "${ports[$i]}" gomoku_players_signed_in)
    local rss; rss=$(rss_kb "${server_pids[$i]}")
    echo "process$i connections_open=$open signed_in=$signed rss_kb_before=${before[$i]} rss_kb_midway=$rss"
    total=$(( total + ${open:-0} ))
    memory=$(( memory + rss - before[i] ))
  done
  echo "connections_open_midway_all_processes=$total memory_per_idle_connection_bytes=$(( memory * 1024 / (total > 0 ? total : 1) ))"
  for bot in "${bots[@]}"; do wait "$bot" || true; done
  for i in $(seq 0 $(( PROCESSES - 1 ))); do echo "bot$i: $(tr '\n' ' ' <"$work/hold$i.out")"; done
}

bench_relay() {
  echo "== relay: open loop, $RELAY_RATE moves/s over $RELAY_CONNECTIONS connections, every pair spanning two processes"
  local list; list=$(IFS=,; echo "${ports[*]}")
  "${bot_pin[@]}" "$bin/gomoku-bot" relay --ports "$list" --connections "$RELAY_CONNECTIONS" --rate "$RELAY_RATE" \
    --seconds "$RELAY_SECONDS" --warmup 5 --threads "$BOT_THREADS" --connect-rate 3000 --tag relay
  for i in $(seq 0 $(( PROCESSES - 1 ))); do
    echo "process$i moves_relayed=$(metric "${ports[$i]}" gomoku_moves_relayed_total) rooms=$(metric "${ports[$i]}" gomoku_rooms)"
  done
  echo "load_average_at_end=$(cut -d' ' -f1-3 /proc/loadavg)"
}

case "$which" in
  hold) bench_hold ;;
  relay) bench_relay ;;
  all) bench_relay; bench_hold ;;
  *) echo "unknown benchmark $which"; exit 2 ;;
esac
