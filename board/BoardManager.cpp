#include "board/BoardManager.h"

#include <string>

#include "board/AIEngine.h"
#include "board/FiveInRow.h"
#include "data/GameData.h"
#include "match/UIManager.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "shell/AudioManager.h"

using platform::GameObject;
using platform::Vector3;

void BoardManager::Awake() {
    instance = this;
}

void BoardManager::Start() {
    whoMoveFirst = GameData::GetData().whoMoveFirst == 1 ? ChessGroup::Blue : ChessGroup::Red;
    chessToAction = whoMoveFirst;
    UpdateBoardSkin();
}

platform::Transform* BoardManager::StonesParent() const {
    return redChessSampler ? redChessSampler->GetTransform()->GetParent() : GetTransform();
}

void BoardManager::CreateChess(ChessGroup chessGroup, int x, int y, bool isSilent) {
    // Callers place stones on free crossings; a relayed online move is the one input from
    // outside, so a bad one is refused here rather than corrupting the matrix.
    if (!IsOnBoard(x, y) || ChessMatrix[y][x]) {
        platform::Debug::LogWarning("Stone refused: crossing (" + std::to_string(x) + ", " +
                                    std::to_string(y) + ") is off the board or taken");
        return;
    }
    HideShadows();
    Chess* sampler = chessGroup == ChessGroup::Red ? redChessSampler : blueChessSampler;
    GameObject* stone = GameObject::Instantiate(sampler->GetGameObject(), StonesParent());
    auto* chess = stone->GetComponent<Chess>();
    chess->chessModel.x = static_cast<std::uint8_t>(x);
    chess->chessModel.y = static_cast<std::uint8_t>(y);
    if (auto* renderer = stone->GetComponent<platform::SpriteRenderer>())
        renderer->sortingOrder = LAYER_MOVING_CHESS;
    chess->chessGroup = chessGroup == ChessGroup::Red ? ChessGroup::Red : ChessGroup::Blue;
    chess->chessModel.chessGroup = chess->chessGroup;

    ChessMatrix[y][x] = chess;
    State.push_back(chess);
    stone->GetTransform()->localPosition = CrossingPosition(x, y);
    stone->SetActive(true);
    PlaceLastMoveMark();

    if (!isSilent)
        PlayStoneSound();
    else if (IsOfflineMode())
        AIEngine::HumanGo(x, y);

    if (IsOfflineMode()) {
        if (StoneWins(x, y)) {
            isPause = true;
            isLost = true;
            if (chessToAction == meChess) {
                AudioManager::instance()->Play(AudioListing::Win);
                UIManager::instance()->StartWinEffect();
            } else {
                AudioManager::instance()->Play(AudioListing::Lost);
                UIManager::instance()->StartLostEffect();
            }
        } else if (State.size() == BOARD_SIZE * BOARD_SIZE) {
            // A full board without five in a row: nobody can move any more.
            isPause = true;
            isLost = true;
            UIManager::instance()->StartDrawEffect();
        }
        if (isLost) ForgetFinishedMatch();
    }

    chessToAction = OtherColour(chessToAction);
    if (!isSilent && chessMode == ChessMode::SinglePlayer && !isPause && chessToAction != meChess)
        StartCoroutine(_WaitToNextAI());
    SwitchThinking();
}

void BoardManager::PlaceLastMoveMark() {
    if (!LastMoveMark) return;
    if (State.empty()) {
        LastMoveMark->SetActive(false);
        return;
    }
    LastMoveMark->GetTransform()->localPosition = State.back()->GetTransform()->localPosition;
    LastMoveMark->GetTransform()->localScale = Vector3::Zero();
    LastMoveMark->SetActive(true);
}

void BoardManager::PlayStoneSound() {
    int skin = GameData::GetData().chessSkin;
    if (skin == 0)
        AudioManager::instance()->Play(AudioListing::Hit);
    else if (skin == 1)
        AudioManager::instance()->Play(AudioListing::Move);
}

bool BoardManager::StoneWins(int x, int y) const {
    if (AIEngine::IsAvailable()) return AIEngine::IsWin();
    // Only a two-player match plays on without the engine (see ReportEngineIfMissing).
    static_assert(five_in_row::SIZE == BOARD_SIZE);
    five_in_row::Grid grid{};
    for (int cy = 0; cy < BOARD_SIZE; ++cy)
        for (int cx = 0; cx < BOARD_SIZE; ++cx)
            if (Chess* c = ChessMatrix[cy][cx]) grid[cy][cx] = static_cast<std::uint8_t>(c->chessGroup);
    return five_in_row::Through(grid, x, y);
}

bool BoardManager::ReportEngineIfMissing() {
    if (AIEngine::IsAvailable()) return false;
    // Two players need the engine for nothing but the verdict, which the board gives itself.
    if (chessMode == ChessMode::TwoPlayer) return false;
    isPause = true;
    UIManager::instance()->ReportEngineMissing();
    return true;
}

void BoardManager::StartGame(const std::vector<std::int32_t>* fromSave) {
    hintsUsed = 0;
    if (ReportEngineIfMissing()) return;
    StartCoroutine(_WaitToResumeGame(1));
    AIEngine::InitGame(BOARD_SIZE);
    if (whoMoveFirst == meChess) {
        UIManager::instance()->CountMeTime();
        if (fromSave) RestoreState(*fromSave);
    } else {
        UIManager::instance()->CountOppTime();
        if (fromSave)
            RestoreState(*fromSave);
        else if (chessMode == ChessMode::SinglePlayer)
            AIGo();
    }
}

bool BoardManager::IsValidSavedGame(const std::vector<std::int32_t>& fromSave) {
    bool seen[BOARD_SIZE][BOARD_SIZE] = {};
    for (size_t i = 0; i < fromSave.size(); ++i) {
        std::int32_t entry = fromSave[i];
        int x = entry & 0xFFFF, y = entry >> 16;
        const char* fault = nullptr;
        if (entry < 0 || !IsOnBoard(x, y))
            fault = "off the board";
        else if (seen[y][x])
            fault = "on an occupied crossing";
        if (fault) {
            platform::Debug::LogWarning("Saved match discarded: move " + std::to_string(i + 1) + " (" +
                                        std::to_string(entry) + ") is " + fault);
            return false;
        }
        seen[y][x] = true;
    }
    return true;
}

void BoardManager::RestoreState(const std::vector<std::int32_t>& fromSave) {
    State.clear();
    for (std::int32_t entry : fromSave) CreateChess(chessToAction, entry & 0xFFFF, entry >> 16, true);
}

void BoardManager::StartGameOnline() {
    AudioManager::instance()->Play(AudioListing::Battle_Start);
    StartCoroutine(_WaitToResumeGame(1));
    if (whoMoveFirst == meChess)
        UIManager::instance()->CountMeTime();
    else
        UIManager::instance()->CountOppTime();
}

void BoardManager::ClearBoard() {
    State.clear();
    for (auto& row : ChessMatrix)
        for (Chess*& cell : row) {
            if (cell) GameObject::Destroy(cell->GetGameObject());
            cell = nullptr;
        }
    HideShadows();
    if (LastMoveMark) LastMoveMark->SetActive(false);
}

void BoardManager::OnNewNextGame(int, int) {
    isReviewing = false;
    shownMoves = -1;
    replayTask = 0;
    hintsUsed = 0;
    StopAllCoroutines();
    StopWorker();
    ClearBoard();
    AudioManager::instance()->Play(AudioListing::Battle_Start);
    isPause = isLost = isMouseDown = isIgnore = false;

    if (chessMode != ChessMode::Online) {
        if (ReportEngineIfMissing()) return;
        AIEngine::InitGame(BOARD_SIZE);
        std::optional<ChessGroup> first;
        switch (GameData::GetData().whoMoveFirst) {
            case 2:
                first = ChessGroup::Red;
                break;
            case 1:
                first = ChessGroup::Blue;
                break;
            case 0:
                first = whoMoveFirst == meChess ? ChessGroup::Blue : ChessGroup::Red;
                break;
            default:
                break;
        }
        if (first) whoMoveFirst = chessToAction = *first;
    }
    UIManager* ui = UIManager::instance();
    ui->UpdateFlashAvatar();
    if (whoMoveFirst == meChess)
        ui->CountMeTime();
    else
        ui->CountOppTime();

    ChessMatrix = Matrix{};
    isPause = isLost = false;
    if (whoMoveFirst != meChess && chessMode == ChessMode::SinglePlayer) StartCoroutine(_WaitToNextAI());
    ui->UpdateFlashAvatar();
}

void BoardManager::WaitToResumeGame() {
    StartCoroutine(_WaitToResumeGame(1));
}

platform::Task BoardManager::_WaitToResumeGame(float seconds) {
    co_await platform::WaitForSeconds(seconds);
    isPause = false;
    isLost = false;
}

void BoardManager::RemoveNewestStone() {
    Chess* newest = State.back();
    State.pop_back();
    ChessMatrix[newest->chessModel.y][newest->chessModel.x] = nullptr;
    GameObject::Destroy(newest->GetGameObject());
}

void BoardManager::Undo() {
    if (isPause || isLost || State.size() < 3) return;
    RemoveNewestStone();
    RemoveNewestStone();
    AIEngine::Undo();
    AIEngine::Undo();
    PlaceLastMoveMark();
}

void BoardManager::UndoOnlineMode(int step) {
    if ((step != 1 && step != 2) || static_cast<int>(State.size()) < step) return;
    for (int i = 0; i < step; ++i) RemoveNewestStone();
    PlaceLastMoveMark();
    if (step == 1) {
        chessToAction = OtherColour(chessToAction);
        SwitchThinking();
    }
}

void BoardManager::SwitchThinking() {
    UIManager* ui = UIManager::instance();
    if (chessToAction == meChess)
        ui->CountMeTime();
    else
        ui->CountOppTime();
    ui->UpdateFlashAvatar();
}

void BoardManager::OnChessSkinChange(int skinId) {
    for (Chess* chess : State) chess->OnChessSkinChange(skinId);
    for (GameObject* shadow : {chessShadowRed, chessShadowBlue})
        if (shadow)
            if (auto* chess = shadow->GetComponent<Chess>()) chess->OnChessSkinChange(skinId);
}

void BoardManager::UpdateBoardSkin() {
    int skin = GameData::GetData().boardSkin;
    if (boardSprite && skin >= 0 && skin < static_cast<int>(BoardSprite.size()))
        boardSprite->sprite = BoardSprite[skin];
}

void BoardManager::SaveInterruptedGame() {
    if (chessToAction != meChess || chessMode != ChessMode::SinglePlayer || !autoSave || isPause || isLost ||
        State.empty())
        return;
    GameData& data = GameData::GetData();
    data.savedGame.isMeMoveFirst = whoMoveFirst == meChess;
    data.savedGame.lastSaveGame.clear();
    for (Chess* chess : State)
        data.savedGame.lastSaveGame.push_back(PackMove(chess->chessModel.x, chess->chessModel.y));
    data.savedGame.AIType = AIEngine::aiType;
    data.savedGame.AIPerson = AIEngine::currentLevel;
    data.Save();
}

// A save made earlier in this match (the app paused on the player's turn) belongs to a match
// that is now over; left in place it would bring the finished match back at the next start.
void BoardManager::ForgetFinishedMatch() {
    if (chessMode != ChessMode::SinglePlayer) return;
    GameData& data = GameData::GetData();
    if (data.savedGame.lastSaveGame.empty()) return;
    data.savedGame.lastSaveGame.clear();
    data.Save();
}

void BoardManager::OnDisable() {
    SaveInterruptedGame();
}

void BoardManager::OnApplicationPause(bool paused) {
    if (paused) SaveInterruptedGame();
}

void BoardManager::OnDestroy() {
    // Free stops a running search and waits for it; then the worker ends at once and its
    // answer, if any, is dropped before a later board can see it.
    AIEngine::Free();
    RetireWorker();
    if (instance == this) instance = nullptr;
}
