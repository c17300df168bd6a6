// Scripted-driver commands and properties of the analysis review and the hint.
//   analysisbudget MS   milliseconds per position for the next analyses (quick ones in tests)
//   waitanalysis [S]    blocks (real time) until the running analysis has ended; the review takes
//                       its result in the next frame
//   waithint [S]        blocks until the hint's worker has answered
//   reviewjump N        shows the first N moves, as a tap on the curve does
//   touchcurve F        picks on the win-chance curve as a tap at fraction F (0..1) of its width
//   reopenreview        opens the match under review again from the start of a game scene, as
//                       the record list does (ReviewSession::OpenNext)
// Properties: on HUD/Review analysisState (none, running, done, stopped, failed), reviewMove
// (moves shown), reviewMoves, moveMark (None, Best, Good, Inaccuracy, Mistake, Blunder), bestMove
// ("x y" of the ghost, or "none"), missedWin (moves, 0 when none), lineShown, ghosts (ghost stones
// shown), recordMoves (moves of ReviewSession::Current, -1 without one), recordAnalysed; on HUD/Hint
// hint ("x y", "thinking" or "none"); on Board hintsUsed.
#include <stdexcept>
#include <string>

#include "board/MoveMarkStyle.h"
#include "platform/app/ScriptDriver.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "records/ReviewSession.h"
#include "scenes/game/GameSceneParts.h"
#include "scenes/game/ScriptWords.h"

using platform::ScriptDriver;

namespace game_scene {
namespace {

// An optional seconds argument (default 60).
bool ParseTimeout(const ScriptDriver::Args& args, int& seconds) {
    seconds = 60;
    return args.words.empty() || (args.words.size() == 1 && ParseInt(args.words[0], seconds) && seconds > 0);
}

std::string AnalysisBudgetCommand(const ScriptDriver::Args& args) {
    int ms = 0;
    if (args.words.size() != 1 || !ParseInt(args.words[0], ms) || ms <= 0) return "usage: analysisbudget MS";
    ReviewController::msPerPosition = ms;
    return "";
}

std::string WaitAnalysisCommand(const ScriptDriver::Args& args) {
    int seconds = 0;
    if (!ParseTimeout(args, seconds)) return "usage: waitanalysis [SECONDS]";
    ReviewController* review = platform::FindObjectOfType<ReviewController>();
    if (!review) return "no review in this scene";
    return review->WaitForAnalyser(seconds) ? "" : "the analysis is still running";
}

std::string WaitHintCommand(const ScriptDriver::Args& args) {
    int seconds = 0;
    if (!ParseTimeout(args, seconds)) return "usage: waithint [SECONDS]";
    HintAdvisor* hint = platform::FindObjectOfType<HintAdvisor>();
    if (!hint) return "no hint in this scene";
    return hint->WaitForAnswer(seconds) ? "" : "the hint is still thinking";
}

std::string ReviewJumpCommand(const ScriptDriver::Args& args) {
    int count = 0;
    if (args.words.size() != 1 || !ParseInt(args.words[0], count)) return "usage: reviewjump N";
    ReviewController* review = platform::FindObjectOfType<ReviewController>();
    if (!review) return "no review in this scene";
    if (count < 0 || count > review->MoveCount())
        return "the match has " + std::to_string(review->MoveCount()) + " moves: " + args.rest;
    review->JumpTo(count);
    return "";
}

std::string TouchCurveCommand(const ScriptDriver::Args& args) {
    float fraction = 0;
    try {
        if (args.words.size() != 1) throw std::invalid_argument("words");
        fraction = std::stof(args.words[0]);
    } catch (...) {
        return "usage: touchcurve FRACTION";
    }
    if (fraction < 0 || fraction > 1) return "touchcurve: the fraction lies in 0..1";
    WinChanceCurve* curve = platform::FindObjectOfType<WinChanceCurve>();
    if (!curve || !curve->image) return "no win-chance curve shown";
    platform::Rect rect = curve->image->GetRect()->ScreenRect();
    // The tap's own path from its screen point (a touch fed here would reach the UI a frame
    // late, after its press had been seen).
    curve->PickAt({rect.x + fraction * rect.width, rect.y + rect.height / 2});
    return "";
}

std::string ReopenReviewCommand(const ScriptDriver::Args& args) {
    if (!args.words.empty()) return "usage: reopenreview";
    records::MatchRecord* current = records::ReviewSession::Current();
    if (!current) return "no match under review";
    records::ReviewSession::OpenNext(*current);
    platform::SceneManager::LoadScene("game");
    return "";
}

}  // namespace

void RegisterReviewScriptCommands() {
    static bool done = false;
    if (done) return;
    done = true;
    ScriptDriver::RegisterCommand("analysisbudget", AnalysisBudgetCommand);
    ScriptDriver::RegisterCommand("waitanalysis", WaitAnalysisCommand);
    ScriptDriver::RegisterCommand("waithint", WaitHintCommand);
    ScriptDriver::RegisterCommand("reviewjump", ReviewJumpCommand);
    ScriptDriver::RegisterCommand("touchcurve", TouchCurveCommand);
    ScriptDriver::RegisterCommand("reopenreview", ReopenReviewCommand);

    auto reviewProperty = [](auto read) {
        return [read](platform::GameObject& o) -> std::optional<std::string> {
            if (auto* review = o.GetComponent<ReviewController>()) return read(*review);
            return std::nullopt;
        };
    };
    ScriptDriver::RegisterProperty("analysisState", reviewProperty([](ReviewController& r) {
                                       return std::string(ReviewController::StateName(r.State()));
                                   }));
    ScriptDriver::RegisterProperty(
        "reviewMove", reviewProperty([](ReviewController& r) { return std::to_string(r.CurrentCount()); }));
    ScriptDriver::RegisterProperty(
        "reviewMoves", reviewProperty([](ReviewController& r) { return std::to_string(r.MoveCount()); }));
    ScriptDriver::RegisterProperty("moveMark", reviewProperty([](ReviewController& r) {
                                       return std::string(move_mark_style::Name(r.CurrentMark()));
                                   }));
    ScriptDriver::RegisterProperty("bestMove", reviewProperty([](ReviewController& r) {
                                       for (const ReviewGhosts::Ghost& g : r.ghosts->Shown())
                                           if (g.number == 0)
                                               return std::to_string(g.x) + " " + std::to_string(g.y);
                                       return std::string("none");
                                   }));
    ScriptDriver::RegisterProperty("missedWin", reviewProperty([](ReviewController& r) {
                                       const records::MoveReview* review = r.CurrentReview();
                                       return std::to_string(review ? review->missedWinIn : 0);
                                   }));
    ScriptDriver::RegisterProperty("lineShown",
                                   reviewProperty([](ReviewController& r) { return Bool(r.LineShown()); }));
    ScriptDriver::RegisterProperty("ghosts", reviewProperty([](ReviewController& r) {
                                       return std::to_string(r.ghosts->Shown().size());
                                   }));
    ScriptDriver::RegisterProperty(
        "recordMoves", reviewProperty([](ReviewController&) {
            records::MatchRecord* record = records::ReviewSession::Current();
            return std::to_string(record ? static_cast<int>(record->moves.size()) : -1);
        }));
    ScriptDriver::RegisterProperty(
        "recordAnalysed", reviewProperty([](ReviewController&) {
            records::MatchRecord* record = records::ReviewSession::Current();
            return Bool(record && !record->moves.empty() && record->review.size() == record->moves.size());
        }));
    ScriptDriver::RegisterProperty("hint", [](platform::GameObject& o) -> std::optional<std::string> {
        if (auto* hint = o.GetComponent<HintAdvisor>()) return hint->Shown();
        return std::nullopt;
    });
    ScriptDriver::RegisterProperty("hintsUsed", [](platform::GameObject& o) -> std::optional<std::string> {
        if (auto* board = o.GetComponent<BoardManager>()) return std::to_string(board->hintsUsed);
        return std::nullopt;
    });
}

}  // namespace game_scene
