#include "board/ReviewController.h"

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "board/AIEngine.h"
#include "board/MoveMarkStyle.h"
#include "board/RecordMoves.h"
#include "data/LanguageManager.h"
#include "match/RecordKeeper.h"
#include "match/UIManager.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "records/RecordStore.h"
#include "records/ReviewSession.h"
#include "shell/MsgDialog.h"

namespace {

std::string Localized(const char* key) {
    return LanguageManager::instance()->GetStringByKey(key);
}
// The text of `key` with `value` for its {0}.
std::string Format(const char* key, int value) {
    return LanguageManager::instance()->GetStringByKey(std::string(key) + "|" + std::to_string(value));
}
std::string Hex(platform::Color c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", static_cast<int>(c.r * 255 + 0.5f),
                  static_cast<int>(c.g * 255 + 0.5f), static_cast<int>(c.b * 255 + 0.5f));
    return buffer;
}
std::string TextOf(const platform::Text* t) {
    return t ? t->GetText() : std::string();
}
records::Mode RecordMode(ChessMode mode) {
    switch (mode) {
        case ChessMode::TwoPlayer:
            return records::Mode::TwoPlayer;
        case ChessMode::Online:
            return records::Mode::Online;
        default:
            return records::Mode::SinglePlayer;
    }
}
bool Analysed(const records::MatchRecord* record) {
    return record && !record->moves.empty() && record->review.size() == record->moves.size();
}

}  // namespace

const char* ReviewController::StateName(AnalysisState s) {
    switch (s) {
        case AnalysisState::Running:
            return "running";
        case AnalysisState::Done:
            return "done";
        case AnalysisState::Stopped:
            return "stopped";
        case AnalysisState::Failed:
            return "failed";
        case AnalysisState::None:
            break;
    }
    return "none";
}

records::MatchRecord* ReviewController::Record() const {
    return records::ReviewSession::Current();
}

int ReviewController::MoveCount() const {
    return board ? static_cast<int>(board->State.size()) : 0;
}

const records::MoveReview* ReviewController::CurrentReview() const {
    const records::MatchRecord* record = Record();
    int count = CurrentCount();
    if (!Analysed(record) || count <= 0 || count > static_cast<int>(record->review.size())) return nullptr;
    return &record->review[count - 1];
}

records::MoveMark ReviewController::CurrentMark() const {
    const records::MoveReview* review = CurrentReview();
    return review ? review->mark : records::MoveMark::None;
}

ChessGroup ReviewController::MoverColour(int moveIndex) const {
    if (board && moveIndex >= 0 && moveIndex < static_cast<int>(board->State.size()))
        return board->State[moveIndex]->chessGroup;
    return ChessGroup::Red;
}

void ReviewController::Start() {
    if (!opening) return;
    OpenRecord(*opening);
    opening.reset();
    if (bar) bar->Show();
    // A file read only up to a bad move says so over the match it opened.
    std::string notice = records::ReviewSession::TakeNotice();
    UIManager* ui = UIManager::instance();
    if (!notice.empty() && ui && ui->msgDialog) {
        LanguageManager* texts = LanguageManager::instance();
        ui->msgDialog->ShowMessageOnly(texts->GetStringByKey(notice), texts->GetStringByKey("message"),
                                       [](bool) {});
    }
}

void ReviewController::Begin() {
    if (!board) return;
    active = true;
    // The record list sets the match that just ended; until it has, or when what it holds is
    // another match, the board's own stones make the record.
    std::vector<std::int32_t> packed = board->PackedMoves();
    records::MatchRecord* current = Record();
    if (!current || PackedMovesOf(*current) != packed) {
        EndedMatch match;
        match.mode = RecordMode(BoardManager::chessMode);
        match.level = AIEngine::currentLevel;
        UIManager* ui = UIManager::instance();
        match.localName = TextOf(ui->me.name);
        match.otherName = TextOf(ui->opponent.name);
        RecordKeeper::ReadBoard(*board, match);
        match.result = RecordKeeper::ResultOnBoard(match);
        records::ReviewSession::SetCurrent(RecordKeeper::BuildRecord(match));
    }
    if (state != AnalysisState::Running)
        state = Analysed(Record()) ? AnalysisState::Done : AnalysisState::None;
    if (platform::Transform* rig = cameraConfig ? cameraConfig->GetTransform()->GetParent() : nullptr;
        rig && !rigRaised && (boardRise != 0 || boardZoom > 1)) {
        if (boardZoom > 1 && cameraConfig->theCamera) {
            // The camera eases back to its largest size: widen that, and start there.
            restMaxSize = cameraConfig->CAMERA_MAX_SIZE;
            cameraConfig->CAMERA_MAX_SIZE = restMaxSize * boardZoom;
            cameraConfig->theCamera->orthographicSize = cameraConfig->CAMERA_MAX_SIZE;
        }
        // Canvas units to world units at the camera's resting size, as the banner fit does.
        float worldPerUnit = 2 * cameraConfig->CAMERA_MAX_SIZE / platform::Canvas::ScreenCanvasSize().y;
        rigRise = boardRise * worldPerUnit;
        rig->localPosition.y -= rigRise;
        rigRaised = true;
    }
    for (platform::GameObject* object : covered)
        if (object && object->ActiveSelf()) {
            object->SetActive(false);
            uncover.push_back(object);
        }
    refreshedCount = -1;
    Refresh();
}

void ReviewController::SetCovered(std::vector<platform::GameObject*> objects) {
    covered = std::move(objects);
    if (!active) return;
    for (platform::GameObject* object : uncover)
        if (std::find(covered.begin(), covered.end(), object) == covered.end()) object->SetActive(true);
    std::erase_if(uncover, [this](platform::GameObject* o) {
        return std::find(covered.begin(), covered.end(), o) == covered.end();
    });
    for (platform::GameObject* object : covered)
        if (object && object->ActiveSelf()) {
            object->SetActive(false);
            uncover.push_back(object);
        }
}

void ReviewController::End() {
    active = false;
    if (analyser && state == AnalysisState::Running) analyser->Stop();
    analyser.reset();  // waits for the worker, which ends at its next position
    if (state == AnalysisState::Running) state = AnalysisState::None;
    lineShown = false;
    if (ghosts) ghosts->Hide();
    if (board && hiddenStone >= 0 && hiddenStone < static_cast<int>(board->State.size())) {
        board->State[hiddenStone]->GetGameObject()->SetActive(true);
        if (board->LastMoveMark) board->LastMoveMark->SetActive(true);
    }
    hiddenStone = -1;
    // By the rise itself: the banner fit may have moved the rig meanwhile.
    if (rigRaised && cameraConfig) cameraConfig->GetTransform()->GetParent()->localPosition.y += rigRise;
    rigRaised = false;
    if (restMaxSize > 0 && cameraConfig) {
        cameraConfig->CAMERA_MAX_SIZE = restMaxSize;
        if (cameraConfig->theCamera) cameraConfig->theCamera->orthographicSize = restMaxSize;
    }
    restMaxSize = 0;
    for (platform::GameObject* object : uncover) object->SetActive(true);
    uncover.clear();
}

void ReviewController::OpenRecord(const records::MatchRecord& record) {
    if (!board) return;
    ChessGroup first = record.playerMovedFirst ? board->meChess : OtherColour(board->meChess);
    board->ShowRecordedMatch(PackedMovesOf(record), first);
    records::ReviewSession::SetCurrent(record);
    UIManager* ui = UIManager::instance();
    const std::string& player = record.playerMovedFirst ? record.firstMoverName : record.secondMoverName;
    const std::string& opponent = record.playerMovedFirst ? record.secondMoverName : record.firstMoverName;
    if (ui->me.name && !player.empty()) ui->me.name->SetText(player);
    if (ui->opponent.name) ui->opponent.name->SetText(opponent);
    state = Analysed(&record) ? AnalysisState::Done : AnalysisState::None;
}

void ReviewController::OnAnalyse() {
    records::MatchRecord* record = Record();
    if (!record || record->moves.empty() || state == AnalysisState::Running) return;
    if (!analyser) analyser = std::make_unique<analysis::MatchAnalyser>();
    analyser->Start(*record, analysis::AnalysisBudget{msPerPosition});
    state = AnalysisState::Running;
    stopAsked = false;
    refreshedCount = -1;
    Refresh();
}

void ReviewController::OnStop() {
    if (!analyser || state != AnalysisState::Running) return;
    stopAsked = true;
    analyser->Stop();
}

bool ReviewController::WaitForAnalyser(double seconds) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (analyser && state == AnalysisState::Running && !analyser->Done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void ReviewController::TakeAnalysis() {
    if (analyser->Finished()) {
        const records::MatchRecord& result = analyser->Result();
        records::MatchRecord* record = Record();
        if (record && record->moves == result.moves && result.review.size() == result.moves.size()) {
            record->review = result.review;
            std::string marks;
            for (const records::MoveReview& r : record->review)
                marks += std::string(" ") + move_mark_style::Name(r.mark) +
                         (r.missedWinIn > 0 ? "(missed " + std::to_string(r.missedWinIn) + ")" : "") + "@" +
                         std::to_string(r.best.x) + "," + std::to_string(r.best.y);
            platform::Debug::Log("Review: " + std::to_string(record->review.size()) +
                                 " moves analysed:" + marks);
            if (!record->id.empty() && !records::RecordStore::Update(*record))
                platform::Debug::LogWarning("Review: the analysis of " + record->id + " was not stored");
            state = AnalysisState::Done;
        } else {
            platform::Debug::LogWarning("Review: the analysis does not match the match shown; dropped");
            state = AnalysisState::Failed;
        }
    } else {
        state = stopAsked ? AnalysisState::Stopped : AnalysisState::Failed;
        if (state == AnalysisState::Failed)
            platform::Debug::LogWarning("Review: the analysis did not finish: " + analyser->Error());
    }
    refreshedCount = -1;
    Refresh();
}

void ReviewController::Update() {
    if (!active) return;
    if (state == AnalysisState::Running && analyser) {
        if (progressFill) progressFill->anchorMax.x = std::clamp(analyser->Progress(), 0.0f, 1.0f);
        if (analyser->Done()) TakeAnalysis();
    }
    if (CurrentCount() != refreshedCount) Refresh();
}

void ReviewController::JumpTo(int count) {
    if (!board) return;
    if (board->isReviewing && caption) caption->SetText(Localized("match_review"));
    board->ShowMovesUpTo(count);
    Refresh();
}

void ReviewController::OnToggleLine() {
    const records::MoveReview* review = CurrentReview();
    lineShown = !lineShown && review && !review->line.empty();
    refreshedCount = -1;
    Refresh();
}

void ReviewController::Refresh() {
    const int count = CurrentCount();
    refreshedCount = count;
    const records::MatchRecord* record = Record();
    const bool analysed = Analysed(record);
    const records::MoveReview* review = CurrentReview();
    if (!review) lineShown = false;

    if (moveText) {
        std::string text = count == 0 ? Localized("analysis_start") : Format("analysis_move", count);
        if (review && review->mark != records::MoveMark::None)
            text += "  <color=" + Hex(move_mark_style::Colour(review->mark)) + ">" +
                    Localized(move_mark_style::Key(review->mark)) + "</color>";
        moveText->SetText(text);
    }
    if (detailText) {
        std::string detail;
        if (state == AnalysisState::Running)
            detail = Localized("analysis_running");
        else if (review && review->missedWinIn > 0)
            detail = review->missedWinIn == 1 ? Localized("analysis_missed_win_one")
                                              : Format("analysis_missed_win", review->missedWinIn);
        else if (state == AnalysisState::Stopped)
            detail = Localized("analysis_stopped");
        else if (state == AnalysisState::Failed)
            detail = Localized("analysis_failed");
        detailText->SetText(detail);
    }
    if (analyseButton)
        analyseButton->GetGameObject()->SetActive(!analysed && state != AnalysisState::Running && record &&
                                                  !record->moves.empty());
    if (progress) progress->SetActive(state == AnalysisState::Running);
    if (progressFill && state != AnalysisState::Running) progressFill->anchorMax.x = 0;
    if (curve) {
        curve->GetGameObject()->SetActive(analysed);
        if (analysed) {
            WinChanceCurve::Points points;
            points.playerChance = PlayerChances(*record);
            for (const records::MoveReview& r : record->review) points.marks.push_back(r.mark);
            if (curve->Moves() != static_cast<int>(points.playerChance.size()) ||
                state == AnalysisState::Done)
                curve->SetPoints(std::move(points));
        }
        curve->SetShownMoves(count);
    }
    if (lineButton) lineButton->GetGameObject()->SetActive(review && !review->line.empty());
    if (lineLabel) lineLabel->SetText(Localized(lineShown ? "analysis_hide_line" : "analysis_show_line"));
    ShowGhosts();
}

void ReviewController::ShowGhosts() {
    if (!board) return;
    if (hiddenStone >= 0 && hiddenStone < static_cast<int>(board->State.size()) &&
        hiddenStone < CurrentCount()) {
        board->State[hiddenStone]->GetGameObject()->SetActive(true);
        if (board->LastMoveMark && hiddenStone == CurrentCount() - 1) board->LastMoveMark->SetActive(true);
    }
    hiddenStone = -1;
    if (!ghosts) return;
    const records::MoveReview* review = CurrentReview();
    const int count = CurrentCount();
    if (!review) {
        ghosts->Hide();
        return;
    }
    // Crossings taken in the position the ghosts stand in: before the current move when its
    // line shows (the line starts there), else after it.
    const int before = lineShown ? count - 1 : count;
    auto taken = [&](const records::Move& m) {
        if (!BoardManager::IsOnBoard(m.x, m.y)) return true;
        for (int i = 0; i < before; ++i)
            if (board->State[i]->chessModel.x == m.x && board->State[i]->chessModel.y == m.y) return true;
        return false;
    };
    const ChessGroup mover = MoverColour(count - 1);
    std::vector<ReviewGhosts::Ghost> shown;
    if (lineShown) {
        board->State[count - 1]->GetGameObject()->SetActive(false);
        hiddenStone = count - 1;
        if (board->LastMoveMark) board->LastMoveMark->SetActive(false);  // it marks the hidden stone
        ChessGroup colour = mover;
        int number = 1;
        for (const records::Move& m : review->line) {
            if (taken(m)) break;  // a line that runs into the stones is cut there
            shown.push_back({m.x, m.y, colour, number++});
            colour = OtherColour(colour);
        }
    } else {
        const records::Move& played = review->best;
        const records::Move& actual = Record()->moves[count - 1];
        if (!(played == actual) && !taken(played) && !(played == records::Move{}))
            shown.push_back({played.x, played.y, mover, 0});
    }
    ghosts->Show(shown);
}

void ReviewController::OnDestroy() {
    analyser.reset();
}
