#!/usr/bin/env bash
# Tap to the opponent's board through the local server: two headless games (--realtime, so
# both are paced at 60 frames a second by the wall clock) meet on a gomoku-server on a free
# loopback port and play 200 moves that never make five. For every move the mover stamps the
# start of the frame in which its finger lifts (the frame that sends the move) and the opponent
# the moment its frame put the stone on the board (drawn at the end of that frame); both stamps
# are on the monotonic clock all processes share. Prints the distribution of the difference.
#   bench/online/tap-to-board.sh BIN_DIR [MOVES]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$1
moves=${2:-200}
work=$(mktemp -d)
# shellcheck source=../../tests/online/local-server.sh
source "$here/../../tests/online/local-server.sh"
pids=""
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  stop_local_server
  rm -rf "$work"
}
trap cleanup EXIT
start_local_server "$bin" "$work/server"

# Two scripts: a first game that Bob resigns (so that he, the loser, opens the measured game),
# then the measured game, Bob on even moves.
python3 - "$work" "$moves" <<'PY'
import sys
work, moves = sys.argv[1], int(sys.argv[2])
N = 15
# Neither colour of this pattern has five in a row anywhere.
cells = {c: [(x, y) for y in range(N) for x in range(N) if ((x // 2) + y) % 2 == c] for c in (0, 1)}
head = """waitfor Menu exists == true
waitfor Menu signedIn == true
press Canvas/Main/OnlineButton
waitfor HUD exists == true
waitfor Dialogs/GestureGuideDialog active == true
press Dialogs/GestureGuideDialog/Frame/OkButton
waitfor Loader/Loading active == false
waitfor HUD roomState == matched
"""
for name, colour, parity in (("alice", 0, 1), ("bob", 1, 0)):
    s = head
    if name == "alice":
        s += "press HUD/Room/ReadyField/ReadyButton\nwaitfor HUD roomState == result\n"
    else:
        s += ("waitfor HUD/TopPanel/Avatar/ReadyMark active == true\npress HUD/Room/ReadyField/ReadyButton\n"
              "waitfor HUD roomState == playing\nwait 1.5\npress HUD/Bottom/BottomBar/ResignButton\n"
              "waitfor HUD roomDialog == message\npress Dialogs/MsgDialog/Frame/YesButton\nwaitfor HUD roomState == result\n")
    s += "waitfor HUD roomState == matched\n"
    s += ("press HUD/Room/ReadyField/ReadyButton\n" if name == "bob" else
          "waitfor HUD/TopPanel/Avatar/ReadyMark active == true\npress HUD/Room/ReadyField/ReadyButton\n")
    s += "waitfor HUD roomState == playing\nwaitfor Board isPause == false\n"
    mine = iter(cells[colour])
    for k in range(moves):
        if k % 2 == parity:
            x, y = next(mine)
            s += f"waitfor Board stones == {k}\ncrossing {x} {y}\nstamp tap {k}\n"
        else:
            s += f"waitfor Board stones == {k + 1}\nstampstone seen {k}\n"
    s += "wait 1\nquit 0\n"
    open(f"{work}/{name}.script", "w").write(s)
PY

for who in alice bob; do
  mkdir -p "$work/$who"
  write_client_config "$work/$who"
  echo '{"neverRating": 1}' >"$work/$who/settings.json"
  SDL_AUDIODRIVER=dummy timeout 300 "$bin/gomoku" --headless --realtime --data-dir "$work/$who" \
    --script "$work/$who.script" >"$work/$who.log" 2>&1 &
  pids="$pids $!"
  sleep 2  # Alice waits in the room first
done
status=0
for pid in $pids; do wait "$pid" || status=1; done
pids=""
if [ $status -ne 0 ]; then
  echo "a game did not finish its script:" >&2
  grep -h "error script" "$work"/alice.log "$work"/bob.log >&2 || true
  exit 1
fi
python3 - "$work" "$moves" <<'PY'
import re, sys
work, moves = sys.argv[1], int(sys.argv[2])
stamps = {}
for who in ("alice", "bob"):
    for line in open(f"{work}/{who}.log", errors="replace"):
        m = re.search(r"stamp (tap|seen) (\d+) (\d+)", line)
        if m: stamps[(m.group(1), int(m.group(2)))] = int(m.group(3))
ms = sorted((stamps[("seen", k)] - stamps[("tap", k)]) / 1e6 for k in range(moves)
            if ("tap", k) in stamps and ("seen", k) in stamps)
if not ms:
    sys.exit("no moves measured")
pick = lambda p: ms[min(len(ms) - 1, int(p * len(ms)))]
print(f"tap to the opponent's board, {len(ms)} moves through the local server, both games at 60 fps: "
      f"mean {sum(ms) / len(ms):.1f} ms, p50 {pick(0.5):.1f} ms, p90 {pick(0.9):.1f} ms, "
      f"p99 {pick(0.99):.1f} ms, max {ms[-1]:.1f} ms")
PY
