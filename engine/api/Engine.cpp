#include "engine/api/Engine.h"

namespace gomoku {

Engine::Engine(int boardSize, size_t ttBytes)
    : board(boardSize >= MIN_SIZE && boardSize <= MAX_SIZE ? boardSize : DEFAULT_SIZE),
      search(ttBytes),
      rng(std::random_device{}()) {}

void Engine::NewGame(int boardSize) {
  board.Reset(boardSize >= MIN_SIZE && boardSize <= MAX_SIZE ? boardSize : DEFAULT_SIZE);
  search.Clear();
  toMove = BLACK;
}

bool Engine::Play(int x, int y) { return Place(x, y, toMove); }

bool Engine::Place(int x, int y, Color c) {
  if (!board.Contains(x, y) || !board.IsEmpty(MakePos(x, y)) || (c != BLACK && c != WHITE)) return false;
  board.Play(MakePos(x, y), c);
  toMove = Opponent(c);
  return true;
}

bool Engine::Undo() {
  if (board.StoneCount() == 0) return false;
  toMove = board.At(board.LastMove());
  board.Undo();
  return true;
}

SearchResult Engine::Think(const SearchLimits& limits, const SearchCallbacks& callbacks) {
  return search.Think(board, toMove, limits, callbacks);
}

Pos Engine::MaybeMistake(const SearchResult& result, const LevelSettings& settings) {
  // Only a move the search chose freely may be swapped: wins, blocks and
  // forced answers are always played.
  if (result.decision != Decision::SEARCH || settings.mistakePercent == 0) return result.best;
  if (std::uniform_int_distribution<int>(0, 99)(rng) >= settings.mistakePercent) return result.best;
  std::vector<Pos> choices;
  for (const RootMove& rm : result.rootMoves) {
    if (int(choices.size()) >= settings.mistakeChoices) break;
    if (rm.score > -WIN_THRESHOLD) choices.push_back(rm.move);  // never a move known to lose
  }
  if (choices.empty()) return result.best;
  return choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(rng)];
}

Pos Engine::GenerateMove(int level, int64_t timeLimitMs, const std::atomic<bool>* stop) {
  SearchLimits limits = LimitsForLevel(level, timeLimitMs);
  limits.stop = stop;
  SearchResult result = Think(limits);
  Pos move = MaybeMistake(result, SettingsForLevel(level));
  if (move == NO_POS) return NO_POS;
  board.Play(move, toMove);
  toMove = Opponent(toMove);
  return move;
}

}  // namespace gomoku
