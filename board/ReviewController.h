#pragma once
// The analysis review of a finished match, inside the review bar: the Analyse control and,
// while the engine works on a worker thread, a progress bar and Stop; afterwards the
// win-chance curve, the current move's mark in words and colour, the engine's preferred move
// as a ghost stone, its principal line on request (numbered ghosts) and the forced five the
// mover let go. Step controls choose the current move; so does a tap on the curve. The
// match shown is records::ReviewSession::Current(), made from the board's stones when the
// record list has not set one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/MatchAnalyser.h"
#include "board/BoardManager.h"
#include "board/CameraConfig.h"
#include "board/ReviewGhosts.h"
#include "board/UIMatchReviewBar.h"
#include "board/WinChanceCurve.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "records/MatchRecord.h"

class ReviewController : public platform::Component {
public:
    enum class AnalysisState { None, Running, Done, Stopped, Failed };
    // Per position; scripts lower it (a quick analysis in tests).
    static inline std::int64_t msPerPosition = analysis::AnalysisBudget{}.msPerPosition;

    BoardManager* board = nullptr;
    ReviewGhosts* ghosts = nullptr;
    WinChanceCurve* curve = nullptr;
    platform::Text* caption = nullptr;     // the bar's caption: back from "in review" on a step
    platform::Text* moveText = nullptr;    // "Move 12 · Mistake"
    platform::Text* detailText = nullptr;  // the missed five, or what the analysis is doing
    platform::Button* analyseButton = nullptr;
    platform::GameObject* progress = nullptr;  // bar and Stop, shown while analysing
    platform::RectTransform* progressFill = nullptr;
    platform::Button* lineButton = nullptr;
    platform::Text* lineLabel = nullptr;
    CameraConfig* cameraConfig = nullptr;        // its parent, the camera rig, rises while the review shows
    float boardRise = 0;                         // canvas units the board rises meanwhile (portrait)
    float boardZoom = 1;                         // and how many times wider its view is (short screens)
    std::vector<platform::GameObject*> covered;  // hidden while the review shows (landscape panels)
    // A new `covered` list (the screen turned): while the review shows, what it no longer
    // covers comes back and what it now covers hides.
    void SetCovered(std::vector<platform::GameObject*> objects);
    UIMatchReviewBar* bar = nullptr;
    // A match opened from the record list: shown finished, in review, as the scene starts.
    std::optional<records::MatchRecord> opening;

    // The bar came up: take (or make) the record and show its review.
    void Begin();
    // The bar goes: stop the analysis, clear the ghosts, put the board back.
    void End();
    // Opened from the record list: the record's match, finished, on the board.
    void OpenRecord(const records::MatchRecord& record);

    void OnAnalyse();
    void OnStop();
    void OnFirst() { JumpTo(0); }
    void OnBack() { JumpTo(CurrentCount() - 1); }
    void OnForward() { JumpTo(CurrentCount() + 1); }
    void OnLast() { JumpTo(MoveCount()); }
    void OnToggleLine();
    // Shows the first `count` moves (clamped) as the current position.
    void JumpTo(int count);

    // What scripts read.
    AnalysisState State() const { return state; }
    static const char* StateName(AnalysisState s);
    int CurrentCount() const { return board ? board->ShownMoves() : 0; }
    int MoveCount() const;
    // The current move's mark ("None" before an analysis or on the empty board).
    records::MoveMark CurrentMark() const;
    const records::MoveReview* CurrentReview() const;
    bool LineShown() const { return lineShown; }
    float Progress() const { return analyser ? analyser->Progress() : 0; }
    // Blocks (real time) until the worker has ended; false on time-out.
    bool WaitForAnalyser(double seconds) const;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    records::MatchRecord* Record() const;
    void TakeAnalysis();
    void Refresh();
    void ShowGhosts();
    ChessGroup MoverColour(int moveIndex) const;

    std::unique_ptr<analysis::MatchAnalyser> analyser;
    AnalysisState state = AnalysisState::None;
    bool stopAsked = false;
    bool lineShown = false;
    bool active = false;
    int refreshedCount = -1;
    int hiddenStone = -1;   // the current stone, hidden while its line shows the position before it
    float rigRise = 0;      // world units the rig went down by
    float restMaxSize = 0;  // the camera's resting size before a zoom (0: not zoomed)
    bool rigRaised = false;
    std::vector<platform::GameObject*> uncover;  // what Begin hid and End shows again
};
