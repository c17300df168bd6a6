#!/usr/bin/env bash
# What the game costs at rest in a real window. Runs the game on a virtual X display of its
# own (Xvfb, SDL_VIDEODRIVER=x11, no sound device) twice: once waiting in the menu, once in a
# two-player game waiting for the first stone. For each it prints the CPU the game process
# used over SECONDS of wall time, as a percentage of one core (from /proc/PID/stat), and,
# when the game has --frame-stats, the frames run and drawn per second in that window and
# in the second after an animation starts (the menu's fade into the game, a stone placed).
#   bench/idle/idle-cpu.sh BIN_DIR [SECONDS]
set -euo pipefail
bin=$(cd "$1" && pwd)
seconds=${2:-10}
gomoku="$bin/gomoku"
[ -x "$gomoku" ] || { echo "idle-cpu: no gomoku in $bin" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "idle-cpu: Xvfb is missing (scripts/setup installs it)" >&2; exit 2; }
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: -displayfd writes the number of a free one.
Xvfb -displayfd 3 -screen 0 1600x1600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "idle-cpu: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

stats=()
"$gomoku" --help | grep -q -- --frame-stats && stats=(--frame-stats)
ticks=$(getconf CLK_TCK)

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
now() { date +%s.%N; }

# Waits (up to 60 s) for a line of the game's log, by the text the script logs.
await_log() {
  for _ in $(seq 600); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "idle-cpu: '$2' never appeared in $1" >&2
  tail -20 "$1" >&2
  return 1
}

# Frame statistics logged between two script markers.
stats_between() {
  awk -v from="$2" -v to="$3" 'index($0, from) { on = 1; next } index($0, to) { on = 0 }
    on && /frame stats:/ { sub(/^.*frame stats: /, "      "); print }' "$1"
}

# scenario NAME SCRIPT_HEAD AFTER: runs the game on SCRIPT_HEAD, measures SECONDS from the
# line "bench: measure" on, then lets the script go on with AFTER (an animation).
scenario() {
  local name=$1 head=$2 after=$3
  local data="$work/$name" log="$work/$name.log"
  mkdir -p "$data/config"
  # No adverts (one would cover the screen at a moment that depends on the machine) and a
  # server address where nothing listens, on loopback.
  echo '{"adsEnabled": false, "LiveServer": "ws://127.0.0.1:9/gomoku", "DebugServer": "ws://127.0.0.1:9/gomoku"}' \
    >"$data/config/gomoku.json"
  printf '%s\nlog bench: measure\nwait %s\nlog bench: animate\n%s\nwait 2\nlog bench: end\nquit\n' \
    "$head" "$((seconds + 3))" "$after" >"$data/bench.script"
  "$gomoku" --data-dir "$data" --script "$data/bench.script" "${stats[@]}" >"$log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  await_log "$log" "bench: measure"
  sleep 1  # the frame that logged the marker, and the next ones, may still be busy
  local t0 c0 t1 c1
  t0=$(now) c0=$(cpu_ticks "$pid")
  sleep "$seconds"
  t1=$(now) c1=$(cpu_ticks "$pid")
  awk -v n="$name" -v c="$((c1 - c0))" -v hz="$ticks" -v a="$t0" -v b="$t1" \
    'BEGIN { printf "%-6s CPU %6.1f %% of one core over %.1f s\n", n, 100 * c / hz / (b - a), b - a }'
  await_log "$log" "bench: end"
  wait "$pid" || true
  grep -o "renderer: .*" "$log" | sed 's/^/    /' 
  if [ ${#stats[@]} -gt 0 ]; then
    echo "    at rest:"
    stats_between "$log" "bench: measure" "bench: animate" | tail -n +3 | head -4
    echo "    animating:"
    stats_between "$log" "bench: animate" "bench: end" | head -2
  fi
}

echo "gomoku at rest under Xvfb ($DISPLAY), $seconds s each, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
scenario menu "waitframes 5
wait 3" "press Canvas/Main/TwoPlayersButton"
scenario game "waitframes 5
press Canvas/Main/TwoPlayersButton
wait 2
press Dialogs/GestureGuideDialog/Frame/OkButton
wait 3" "crossing 7 7"
