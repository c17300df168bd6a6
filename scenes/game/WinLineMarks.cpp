#include "scenes/game/WinLineMarks.h"

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"

using platform::GameObject;

namespace game_scene {
namespace {

constexpr float STONE_PIXELS_PER_UNIT = 256;  // the stones' own scale, so the ring rims a stone
constexpr float START_SCALE = 1.7f;

float EaseOutBack(float t) {
    const float c = 1.4f;
    float u = t - 1;
    return 1 + (c + 1) * u * u * u + c * u * u;
}

}  // namespace

WinLineMarks* WinLineMarks::Build(BoardManager* board) {
    platform::Transform* stones =
        board->redChessSampler ? board->redChessSampler->GetTransform()->GetParent() : board->GetTransform();
    GameObject* line = GameObject::Create("WinLine", stones);
    auto* marks = line->AddComponent<WinLineMarks>();
    marks->board = board;
    platform::SpritePtr art = platform::Sprite::Load("art/win_mark.png", STONE_PIXELS_PER_UNIT);
    for (int i = 0; i < MAX_RUN; ++i) {
        GameObject* ring = GameObject::Create("Ring" + std::to_string(i), line->GetTransform());
        auto* renderer = ring->AddComponent<platform::SpriteRenderer>();
        renderer->sprite = art;
        renderer->sortingOrder = LAYER;
        ring->SetActive(false);
        marks->rings.push_back(renderer);
    }
    return marks;
}

std::vector<WinLineMarks::Crossing> WinLineMarks::RunThrough(const BoardManager& board, int x, int y) {
    auto colourAt = [&board](int cx, int cy) -> int {
        if (!BoardManager::IsOnBoard(cx, cy) || !board.ChessMatrix[cy][cx]) return -1;
        return static_cast<int>(board.ChessMatrix[cy][cx]->chessGroup);
    };
    const int colour = colourAt(x, y);
    std::vector<Crossing> best;
    if (colour < 0) return best;
    constexpr int DIRECTIONS[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (const auto& d : DIRECTIONS) {
        int back = 0, ahead = 0;
        while (colourAt(x - d[0] * (back + 1), y - d[1] * (back + 1)) == colour) ++back;
        while (colourAt(x + d[0] * (ahead + 1), y + d[1] * (ahead + 1)) == colour) ++ahead;
        const int length = back + ahead + 1;
        if (length < 5 || length <= static_cast<int>(best.size())) continue;
        best.clear();
        for (int s = -back; s <= ahead; ++s) best.push_back({x + d[0] * s, y + d[1] * s});
    }
    return best;
}

bool WinLineMarks::ShowForNewestStone() {
    Hide();
    if (!board || board->State.empty()) return false;
    const ChessModel& newest = board->State.back()->chessModel;
    crossings = RunThrough(*board, newest.x, newest.y);
    if (crossings.size() > rings.size()) crossings.resize(rings.size());
    if (crossings.empty()) return false;
    shownStones = board->State.size();
    elapsed = 0;
    for (size_t i = 0; i < crossings.size(); ++i) {
        platform::Transform* t = rings[i]->GetTransform();
        platform::Vector3 at = BoardManager::CrossingPosition(crossings[i].first, crossings[i].second);
        t->localPosition = {at.x, at.y, 0};
        rings[i]->GetGameObject()->SetActive(true);
    }
    Pose(0);
    return true;
}

void WinLineMarks::Hide() {
    crossings.clear();
    for (platform::SpriteRenderer* ring : rings) ring->GetGameObject()->SetActive(false);
}

void WinLineMarks::Pose(float seconds) {
    for (size_t i = 0; i < crossings.size(); ++i) {
        float t = std::clamp((seconds - RING_DELAY * i) / RING_GROW, 0.0f, 1.0f);
        float scale = START_SCALE + (1 - START_SCALE) * EaseOutBack(t);
        rings[i]->GetTransform()->localScale = {scale, scale, 1};
        rings[i]->color = platform::Color::White().WithAlpha(std::min(1.0f, t * 1.6f));
    }
}

void WinLineMarks::Update() {
    if (!IsShown()) return;
    // The finished position has changed: the line no longer stands as it did.
    if (!board || board->State.size() != shownStones ||
        board->ShownMoves() != static_cast<int>(shownStones)) {
        Hide();
        return;
    }
    if (elapsed >= Settle()) return;  // still: nothing changes from frame to frame
    elapsed += platform::Time::deltaTime;
    Pose(elapsed);
}

}  // namespace game_scene
