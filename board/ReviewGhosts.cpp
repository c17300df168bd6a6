#include "board/ReviewGhosts.h"

#include <algorithm>
#include <cmath>

#include "data/GameData.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

using platform::GameObject;

namespace {
constexpr platform::Color NUMBER_ON_WHITE = platform::Color::FromBytes(38, 50, 56);
constexpr platform::Color NUMBER_ON_BLACK = platform::Color::FromBytes(253, 246, 227);
constexpr float STONE_WORLD = 0.5f;  // one crossing
}  // namespace

GameObject* ReviewGhosts::StoneObject(size_t index, ChessGroup colour) {
    if (!board || !board->redChessSampler || !board->blueChessSampler) return nullptr;
    while (stones.size() <= index) {
        stones.push_back(nullptr);
        stoneColours.push_back(colour);
    }
    GameObject*& stone = stones[index];
    if (!stone || stone->IsDestroyed()) {
        stone = GameObject::Create("Ghost" + std::to_string(index),
                                   board->redChessSampler->GetTransform()->GetParent());
        // The shadow first (drawn under the stone): it keeps a white ghost readable on the wood.
        GameObject* shadow = GameObject::Create("Shadow", stone->GetTransform());
        auto* shade = shadow->AddComponent<platform::SpriteRenderer>();
        shade->sortingOrder = LAYER_GHOST - 1;
        shade->color = platform::Color::White().WithAlpha(GHOST_ALPHA);
        auto* renderer = stone->AddComponent<platform::SpriteRenderer>();
        renderer->sortingOrder = LAYER_GHOST;
        renderer->color = platform::Color::White().WithAlpha(GHOST_ALPHA);
    }
    // The current skin's picture of the colour (skins may change between two reviews).
    Chess* sampler = colour == ChessGroup::Red ? board->redChessSampler : board->blueChessSampler;
    int skin = GameData::GetData().chessSkin;
    if (skin < 0 || skin >= static_cast<int>(sampler->chessSprite.size())) skin = 0;
    stone->GetComponent<platform::SpriteRenderer>()->sprite = sampler->chessSprite[skin];
    // As on the stones: the shadow belongs to the default skin only.
    if (platform::Transform* shadow = stone->GetTransform()->Find("Shadow")) {
        auto* sampled = sampler->Shadow ? sampler->Shadow->GetComponent<platform::SpriteRenderer>() : nullptr;
        shadow->GetGameObject()->GetComponent<platform::SpriteRenderer>()->sprite =
            sampled ? sampled->sprite : nullptr;
        shadow->GetGameObject()->SetActive(sampled && skin == 0);
    }
    stoneColours[index] = colour;
    return stone;
}

platform::Text* ReviewGhosts::Label(size_t index) {
    if (!labelLayer) return nullptr;
    while (labels.size() <= index) {
        GameObject* object = GameObject::Create("GhostNumber" + std::to_string(labels.size()), labelLayer);
        auto* rect = object->AddComponent<platform::RectTransform>();
        rect->Place({0, 0}, {0.5f, 0.5f}, {60, 60}, {0, 0});
        auto* text = object->AddComponent<platform::Text>();
        text->bold = true;
        text->wrap = false;
        labels.push_back(text);
    }
    return labels[index];
}

void ReviewGhosts::Show(const std::vector<Ghost>& ghosts) {
    shown = ghosts;
    for (size_t i = 0; i < ghosts.size(); ++i) {
        const Ghost& g = ghosts[i];
        if (GameObject* stone = StoneObject(i, g.colour)) {
            stone->GetTransform()->localPosition = BoardManager::CrossingPosition(g.x, g.y);
            stone->SetActive(true);
        }
        if (platform::Text* label = Label(i)) {
            label->SetText(g.number > 0 ? std::to_string(g.number) : "");
            label->color = g.colour == ChessGroup::Red ? NUMBER_ON_WHITE : NUMBER_ON_BLACK;
            label->GetGameObject()->SetActive(g.number > 0);
        }
    }
    for (size_t i = ghosts.size(); i < stones.size(); ++i)
        if (stones[i] && !stones[i]->IsDestroyed()) stones[i]->SetActive(false);
    for (size_t i = ghosts.size(); i < labels.size(); ++i) labels[i]->GetGameObject()->SetActive(false);
    LateUpdate();
}

// The numbers follow the stones through every pan and zoom of the board camera.
void ReviewGhosts::LateUpdate() {
    if (!board || !board->gameCamera || shown.empty() || !labelLayer) return;
    const float scale = platform::Canvas::ScreenScaleFactor();
    if (scale <= 0) return;
    platform::Transform* stonesParent = board->redChessSampler->GetTransform()->GetParent();
    // Screen pixels of one world unit: the gap between two crossings' screen points.
    platform::Vector3 a = board->gameCamera->WorldToScreenPoint(stonesParent->TransformPoint({0, 0, 0}));
    platform::Vector3 b = board->gameCamera->WorldToScreenPoint(stonesParent->TransformPoint({1, 0, 0}));
    const float pixelsPerWorld = std::abs(b.x - a.x);
    const float stoneUnits = STONE_WORLD * pixelsPerWorld / scale;
    for (size_t i = 0; i < shown.size() && i < labels.size(); ++i) {
        if (shown[i].number <= 0) continue;
        platform::Vector3 world =
            stonesParent->TransformPoint(BoardManager::CrossingPosition(shown[i].x, shown[i].y));
        platform::Vector3 screen = board->gameCamera->WorldToScreenPoint(world);
        platform::Text* label = labels[i];
        auto* rect = label->GetComponent<platform::RectTransform>();
        rect->sizeDelta = {stoneUnits, stoneUnits};
        rect->SetAnchoredPosition({screen.x / scale, screen.y / scale});
        label->fontSize =
            std::max(10, static_cast<int>(stoneUnits * (shown[i].number >= 10 ? 0.42f : 0.55f)));
    }
}

void ReviewGhosts::OnDestroy() {
    stones.clear();
    labels.clear();
}
