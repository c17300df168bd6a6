// The incremental state (patterns, threat counts, potentials, hash) must
// equal the state of a board built from scratch with the same stones.

#include <gtest/gtest.h>

#include <random>

#include "engine/board/Board.h"

namespace gomoku {
namespace {

// Plays and undoes stones on one board, then compares the state it kept up step by step with a
// second board that holds the same stones without any undo. The helper stops at its first
// mismatch, but ASSERT leaves only the helper, so the calling test carries on.
void ExpectSameState(const Board& incremental, const Board& fresh) {
    ASSERT_EQ(incremental.Hash(), fresh.Hash());
    for (Color c : {BLACK, WHITE}) {
        ASSERT_EQ(incremental.Potential(c), fresh.Potential(c));
        ASSERT_EQ(incremental.EvalPotential(c, true), fresh.EvalPotential(c, true));
        ASSERT_EQ(incremental.EvalPotential(c, false), fresh.EvalPotential(c, false));
        for (int t = 0; t < THREAT_COUNT; ++t)
            ASSERT_EQ(incremental.ThreatCount(c, Threat(t)), fresh.ThreatCount(c, Threat(t)));
        for (bool fours : {false, true}) {
            std::vector<Pos> a, b;
            incremental.ForEachThreat(c, fours, [&](Pos p) { a.push_back(p); });
            fresh.ForEachThreat(c, fours, [&](Pos p) { b.push_back(p); });
            // Vector equality also compares order, so both boards must visit the threats in the
            // same sequence.
            ASSERT_EQ(a, b);
        }
        for (Pos p : fresh.AllCrossings()) {
            if (!fresh.IsEmpty(p)) continue;
            ASSERT_EQ(incremental.ThreatAt(c, p), fresh.ThreatAt(c, p));
            ASSERT_EQ(incremental.IsCandidate(p), fresh.IsCandidate(p));
        }
    }
}

TEST(BoardTest, IncrementalUpdatesMatchARebuildAfterRandomPlayAndUndo) {
    std::mt19937 rng(12345);
    for (int size : {15, 7, 20}) {
        Board board(size);
        for (int step = 0; step < 400; ++step) {
            // A full board must undo, or the loop below that looks for an empty crossing would
            // never end; size 7 has just 49 crossings.
            bool undo = board.StoneCount() > 0 && (rng() % 3 == 0 || board.IsFull());
            if (undo) {
                board.Undo();
            } else {
                Pos p;
                do p = MakePos(rng() % size, rng() % size);
                while (!board.IsEmpty(p));
                // Counted before the move: 0 stones gives BLACK, 1 gives WHITE.
                board.Play(p, board.StoneCount() % 2 ? WHITE : BLACK);
            }
            if (step % 20 != 0) continue;
            Board fresh(size);
            for (int i = 0; i < board.StoneCount(); ++i)
                fresh.Play(board.MoveAt(i), board.At(board.MoveAt(i)));
            ExpectSameState(board, fresh);
        }
    }
}

TEST(BoardTest, UndoRestoresTheEmptyBoard) {
    Board board;
    Board empty;
    // Columns repeat after 15 stones but rows differ: i = 0 is (0,0) and i = 15 is (0,6), so no
    // crossing is played twice.
    for (int i = 0; i < 30; ++i) board.Play(MakePos(i % 15, i / 15 * 3 + i % 4), i % 2 ? WHITE : BLACK);
    while (board.StoneCount()) board.Undo();
    ExpectSameState(board, empty);
}

}  // namespace
}  // namespace gomoku
