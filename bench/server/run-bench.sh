#!/usr/bin/env bash
# Load benchmarks of gomoku-server driven by gomoku-bot on loopback. Prints figures.
#   bench/server/run-bench.sh BIN_DIR [hold|throughput|latency|ranking|isolation|computers|all]
# Durations and sizes come from the environment (defaults are the shortened runs
# recorded in docs/server.md): HOLD_CONNECTIONS HOLD_SECONDS RELAY_CONNECTIONS
# RELAY_RATE RELAY_SECONDS MAX_CONNECTIONS RANK_RATE ...
set -euo pipefail
bin=${1:?usage: run-bench.sh BIN_DIR [which]}
which=${2:-all}
ulimit -n "$(ulimit -Hn)" # one server may hold at most this many sockets

HOLD_CONNECTIONS=${HOLD_CONNECTIONS:-19000}
HOLD_SECONDS=${HOLD_SECONDS:-90}
MAX_CONNECTIONS=${MAX_CONNECTIONS:-2000}
MAX_SECONDS=${MAX_SECONDS:-15}
RELAY_CONNECTIONS=${RELAY_CONNECTIONS:-10000}
RELAY_RATE=${RELAY_RATE:-50000}
RELAY_SECONDS=${RELAY_SECONDS:-20}
RANK_CONNECTIONS=${RANK_CONNECTIONS:-200}
RANK_RATE=${RANK_RATE:-2000}
RANK_SECONDS=${RANK_SECONDS:-15}
RANK_GAMES=${RANK_GAMES:-2000000}  # finished games in the database behind the rankings
ISO_RATE=${ISO_RATE:-25000}
BOT_THREADS=${BOT_THREADS:-8}
COMPUTER_GAMES=${COMPUTER_GAMES:-200}  # games against the server's computer opponents
COMPUTER_LEVEL=${COMPUTER_LEVEL:-6}    # their engine level (new players would meet 2)
SERVER_THREADS=${SERVER_THREADS:-4}
# Optional CPU lists (taskset -c) for the server and the bots apart, so the load
# generator's own cost does not cap what the server is measured at.
server_pin=() bot_pin=()
[ -n "${SERVER_CPUS:-}" ] && server_pin=(taskset -c "$SERVER_CPUS")
[ -n "${BOT_CPUS:-}" ] && bot_pin=(taskset -c "$BOT_CPUS")
bot() { "${bot_pin[@]}" "$bin/gomoku-bot" "$@"; }

work=$(mktemp -d)
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
  fi
}
trap 'stop_server; rm -rf "$work"' EXIT

# start_server EXTRA_FLAGS...: a fresh server on a free port, limits opened for load.
start_server() {
  [ "${KEEP_DATA:-0}" = 1 ] || rm -rf "$work/data"
  "${server_pin[@]}" "$bin/gomoku-server" --port 0 --data-dir "$work/data" --threads "$SERVER_THREADS" \
    --max-connections-per-address 100000 --max-handshakes-per-address 100000 --max-connections 19950 "$@" \
    2>"$work/server.log" &
  server_pid=$!
  port=""
  for _ in $(seq 200); do
    port=$(sed -n 's/.*"event":"listening".*"port":"\([0-9]*\)".*/\1/p' "$work/server.log" 2>/dev/null || true)
    [ -n "$port" ] && break
    sleep 0.05
  done
  [ -n "$port" ] || { echo "server did not start"; cat "$work/server.log"; exit 1; }
}

rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$server_pid/status"; }
# CPU time the server has used so far, in clock ticks (user + system, all threads).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$server_pid/stat"; }
# server_cpu BEFORE_TICKS MOVES_BEFORE: the server's CPU per relayed move since then, a
# figure that holds on a busy machine where moves per second do not.
server_cpu() {
  local ticks=$(( $(cpu_ticks) - $1 )) moves=$(( $(metric gomoku_moves_relayed_total) - $2 ))
  local hz; hz=$(getconf CLK_TCK)
  echo "server_cpu_seconds=$(awk -v t="$ticks" -v h="$hz" 'BEGIN {printf "%.2f", t / h}') moves=$moves" \
    "server_cpu_us_per_move=$(awk -v t="$ticks" -v h="$hz" -v m="$moves" 'BEGIN {printf "%.2f", (m > 0) ? (t * 1e6 / h / m) : 0}')"
}
# histogram_quantiles NAME: the bucket bounds the server's own histogram NAME reaches
# its 50th and 99th percentiles at (the server's share of the latency, without the bots').
histogram_quantiles() {
  curl -s "http://127.0.0.1:$port/metrics" | awk -v h="$1" 'BEGIN { n = 0 }
    index($1, h "_bucket{le=\"") == 1 { split($1, p, "\""); le[n] = p[2]; c[n++] = $2 }
    $1 == h "_count" { total = $2 }
    END {
      q50 = "-"; q99 = "-"
      for (i = 0; i < n; i++) {
        if (q50 == "-" && c[i] >= 0.5 * total) q50 = le[i]
        if (q99 == "-" && c[i] >= 0.99 * total) q99 = le[i]
      }
      printf "server_%s p50<=%ss p99<=%ss n=%d\n", h, q50, q99, total
    }'
}
# The machine's load beside each figure: on a shared machine it explains them.
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) usable cores ($(nproc --all) in all)"

metric() { curl -s "http://127.0.0.1:$port/metrics" | awk -v m="$1" '$1 == m {print $2}'; }

bench_hold() {
  echo "== hold: $HOLD_CONNECTIONS connections for ${HOLD_SECONDS}s with the 30 s \"ping\""
  start_server
  local before; before=$(rss_kb)
  bot hold --port "$port" --connections "$HOLD_CONNECTIONS" --threads 4 --seconds "$HOLD_SECONDS" \
    --connect-rate 3000 --source-addresses 64 --tag hold > "$work/hold.out" &
  local bot=$!
  sleep $(( HOLD_SECONDS / 2 + HOLD_CONNECTIONS / 3000 ))
  local during; during=$(rss_kb)
  local open; open=$(metric gomoku_connections_open)
  wait "$bot"
  cat "$work/hold.out"
  echo "server_connections_open_midway=$open server_rss_kb_before=$before server_rss_kb_midway=$during"
  echo "memory_per_idle_connection_bytes=$(( (during - before) * 1024 / (open > 0 ? open : 1) ))"
  stop_server
}

bench_throughput() {
  echo "== throughput: closed loop, $MAX_CONNECTIONS connections, $SERVER_THREADS server threads"
  start_server --game-frames-per-second 100000 --game-frames-burst 100000 \
    --moves-per-second 100000 --moves-burst 100000
  local ticks moves
  ticks=$(cpu_ticks)
  moves=$(metric gomoku_moves_relayed_total)
  bot max --port "$port" --connections "$MAX_CONNECTIONS" --threads "$BOT_THREADS" --seconds "$MAX_SECONDS" \
    --warmup 3 --tag max
  server_cpu "$ticks" "$moves"
  echo "server_frames_sent=$(metric gomoku_frames_sent_total) server_socket_writes=$(metric gomoku_socket_writes_total)" \
    "server_frames_received=$(metric gomoku_frames_received_total) server_read_wakeups=$(metric gomoku_socket_read_wakeups_total)"
  stop_server
}

bench_latency() {
  echo "== latency: open loop, $RELAY_RATE moves/s over $RELAY_CONNECTIONS connections"
  start_server
  bot relay --port "$port" --connections "$RELAY_CONNECTIONS" --threads "$BOT_THREADS" \
    --rate "$RELAY_RATE" --seconds "$RELAY_SECONDS" --warmup 5 --connect-rate 4000 --source-addresses 64 --tag relay
  histogram_quantiles gomoku_relay_seconds
  histogram_quantiles gomoku_send_queue_seconds
  stop_server
}

bench_ranking() {
  echo "== ranking: $RANK_RATE requests/s over $RANK_CONNECTIONS connections, cache refreshed each 60 s"
  start_server
  # Players and a few real results first, then $RANK_GAMES games written straight into SQLite.
  bot play --port "$port" --connections 200 --threads 2 --games 1 --think-ms 5 --seconds 60 --tag seed >/dev/null
  stop_server
  if command -v sqlite3 >/dev/null; then
    sqlite3 "$work/data/gomoku-server.sqlite" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $RANK_GAMES)
      INSERT INTO games(winner_id, loser_id, draw, blocked_rule, moves, reason, ended_at)
      SELECT 1 + abs(random()) % 200, 1 + abs(random()) % 200, 0, 0, 30, 'five', strftime('%s','now') - abs(random()) % (400 * 86400) FROM n;"
    echo "games_in_database=$(sqlite3 "$work/data/gomoku-server.sqlite" 'SELECT COUNT(*) FROM games')"
  fi
  KEEP_DATA=1 start_server --text-requests-per-second 1000 --text-requests-burst 1000
  bot rank --port "$port" --connections "$RANK_CONNECTIONS" --threads 4 --rate "$RANK_RATE" \
    --seconds "$RANK_SECONDS" --warmup 5 --tag rank
  stop_server
}

bench_isolation() {
  echo "== isolation: open loop $ISO_RATE moves/s over $RELAY_CONNECTIONS connections, without and with bad clients"
  start_server
  bot relay --port "$port" --connections "$RELAY_CONNECTIONS" --threads "$BOT_THREADS" \
    --rate "$ISO_RATE" --seconds "$RELAY_SECONDS" --warmup 5 --connect-rate 4000 --source-addresses 64 --tag calm
  stop_server
  start_server
  bot relay --port "$port" --connections "$RELAY_CONNECTIONS" --threads "$BOT_THREADS" \
    --rate "$ISO_RATE" --seconds "$RELAY_SECONDS" --warmup 5 --connect-rate 4000 --source-addresses 64 \
    --flooders 20 --slow-readers 20 --tag stormy
  echo "server_floods_closed=$(metric gomoku_floods_closed_total) server_slow_readers_closed=$(metric gomoku_slow_readers_closed_total) server_frames_dropped=$(metric gomoku_frames_dropped_total)"
  stop_server
}

server_cpu_seconds() { awk '{printf "%.1f", ($14 + $15) / 100}' "/proc/$server_pid/stat"; }
# CPU ticks of the server's computer-opponent workers (the threads named gomoku-bots).
engine_ticks() {
  local t=0 task
  for task in /proc/"$server_pid"/task/*; do
    [ "$(cat "$task/comm" 2>/dev/null)" = gomoku-bots ] && t=$(( t + $(awk '{print $14 + $15}' "$task/stat") ))
  done
  echo "$t"
}
# Paused players leave searches already queued: "without" starts once the
# workers have used less than 5 % of a core for a second (at most 60 s).
wait_engine_idle() {
  local waited=0 a b
  while [ "$waited" -lt 60 ]; do
    a=$(engine_ticks)
    sleep 1
    b=$(engine_ticks)
    waited=$(( waited + 1 ))
    [ $(( b - a )) -le 5 ] && break
  done
  echo "engine_idle_after_s=$waited"
}

# The human side's relay latency with $COMPUTER_GAMES computer games running
# alongside, and without them, in alternating rounds on one server, so both see
# the same drifting machine load. The games: lone players who arrive one by one,
# each meeting a computer after the 1 s wait and playing game after game. "Without"
# stops that fleet (SIGSTOP by its pid): its players make no moves, so the
# computers have nothing to search or send; "with" lets it go on (SIGCONT).
relay_people() {  # -> prints the run, sets p99_us
  bot relay --port "$port" --connections "$RELAY_CONNECTIONS" --threads "$BOT_THREADS" \
    --rate "$ISO_RATE" --seconds "$RELAY_SECONDS" --warmup 5 --connect-rate 4000 --source-addresses 64 \
    --tag people > "$work/relay.out"
  cat "$work/relay.out"
  p99_us=$(sed -n 's/.* p99=\([0-9]*\)us.*/\1/p' "$work/relay.out")
  echo "load_average=$(cut -d' ' -f1-3 /proc/loadavg) server_cpu_seconds=$(server_cpu_seconds) server_rss_kb=$(rss_kb)"
}

bench_computers() {
  local rounds=${COMPUTER_ROUNDS:-3}
  echo "== computer opponents: open loop $ISO_RATE moves/s over $RELAY_CONNECTIONS human connections, with and without $COMPUTER_GAMES computer games (level $COMPUTER_LEVEL), $rounds rounds"
  echo "load_average_before=$(cut -d' ' -f1-3 /proc/loadavg)"
  start_server --bot-wait-seconds 1 --bot-level "$COMPUTER_LEVEL"
  echo "server_rss_kb_empty=$(rss_kb)"
  # One newcomer each 1.43 s: each waits alone past the 1 s wait (checked 4 times a
  # second) before the next arrives, so none of them pairs with another.
  local ramp=$(( COMPUTER_GAMES * 143 / 100 + 5 ))
  local run=$(( ramp + rounds * (2 * (RELAY_SECONDS + 12) + 60) + 30 ))  # 60: the wait for idle workers
  # Started directly (not through the bot function, a subshell), so $! is the bot itself.
  "${bot_pin[@]}" "$bin/gomoku-bot" play --port "$port" --connections "$COMPUTER_GAMES" --threads 1 --games 1000000 --lone \
    --think-ms 1000 --connect-rate 0.7 --seconds "$run" --tag lone > "$work/lone.out" &
  local lone=$!
  local seated=0
  for _ in $(seq $(( ramp * 2 ))); do
    seated=$(grep -c '"event":"computer_opponent_seated"' "$work/server.log" || true)
    [ "$seated" -ge "$COMPUTER_GAMES" ] && break
    sleep 0.5
  done
  echo "computer_opponents_seated=$seated games_running=$(metric gomoku_games_running) server_rss_kb=$(rss_kb)"
  local with="" without=""
  for round in $(seq "$rounds"); do
    kill -CONT "$lone"
    sleep 5
    echo "-- round $round with computer games (games_running=$(metric gomoku_games_running))"
    local cpu engine; cpu=$(server_cpu_seconds) engine=$(engine_ticks)
    relay_people
    with="$with $p99_us"
    echo "server_cpu_seconds_in_run=$(awk -v a="$cpu" -v b="$(server_cpu_seconds)" 'BEGIN {printf "%.1f", b - a}')" \
      "engine_cpu_seconds_in_run=$(( ($(engine_ticks) - engine) / 100 ))"
    kill -STOP "$lone"
    echo "-- round $round without (the computers' players paused)"
    wait_engine_idle
    cpu=$(server_cpu_seconds) engine=$(engine_ticks)
    relay_people
    without="$without $p99_us"
    echo "server_cpu_seconds_in_run=$(awk -v a="$cpu" -v b="$(server_cpu_seconds)" 'BEGIN {printf "%.1f", b - a}')" \
      "engine_cpu_seconds_in_run=$(( ($(engine_ticks) - engine) / 100 ))"
  done
  kill -CONT "$lone"
  echo "computer_games_finished=$(grep -c '"event":"computer_game_finished"' "$work/server.log" || true)"
  echo "relay_p99_us_with:$with"
  echo "relay_p99_us_without:$without"
  # Rounds scatter with the machine: the medians, their spread, and the ratio of the medians.
  summary() { tr ' ' '\n' | awk 'NF' | sort -n | awk '{ v[NR] = $1 } END {
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%d %d %d", m, v[1], v[NR] }'; }
  read -r mw lw hw <<< "$(echo "$with" | summary)"
  read -r mo lo ho <<< "$(echo "$without" | summary)"
  echo "relay_p99_us_median_with=$mw (range $lw-$hw) median_without=$mo (range $lo-$ho)" \
    "with_over_without=$(awk -v a="$mw" -v b="$mo" 'BEGIN {printf "%.2f", (b > 0) ? a / b : 0}')"
  kill "$lone" 2>/dev/null || true
  wait "$lone" 2>/dev/null || true
  stop_server
}

case "$which" in
  hold) bench_hold ;;
  throughput) bench_throughput ;;
  latency) bench_latency ;;
  ranking) bench_ranking ;;
  isolation) bench_isolation ;;
  computers) bench_computers ;;
  all) bench_hold; bench_throughput; bench_latency; bench_ranking; bench_isolation; bench_computers ;;
  *) echo "unknown benchmark $which"; exit 2 ;;
esac
