// Board touch handling: a slow touch previews and, on release, places a stone; a fast drag pans
// the board camera; two fingers pinch to zoom.
#include <cmath>

#include "board/AIEngine.h"
#include "board/BoardManager.h"
#include "board/CameraConfig.h"
#include "data/GameData.h"
#include "online/GomokuOnline.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider2D.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Application.h"

using platform::Input;
using platform::Touch;
using platform::TouchPhase;
using platform::Vector2;
using platform::Vector3;

void BoardManager::Update() {
    const auto& touches = Input::Touches();
    for (const Touch& touch : touches)
        if (platform::EventSystem::IsPointerOverGameObject(touch.fingerId)) return;

    if (touches.size() >= 2) {
        isMouseDown = false;
        HideShadows();
        HandlePinch();
        return;
    }
    if (touches.size() == 1 && touches[0].deltaPosition.Magnitude() > PAN_THRESHOLD) {
        HandlePan(touches[0].deltaPosition);
        return;
    }
    if (touches.size() == 1) {
        const Touch& touch = touches[0];
        bool open = !isPause && !isLost;
        if (touch.phase == TouchPhase::Began && open) {
            isMouseDown = true;
            ++touchBalance;
            lastPoint = touch.position;
        } else if ((touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) && open &&
                   isMouseDown) {
            isMouseDown = false;
            --touchBalance;
            // A press that turned into a pan still places a stone when it was a second press
            // that came back to where it began.
            bool confirm = !isIgnore || (touchBalance != 0 &&
                                         Vector2::Distance(touch.position, lastPoint) < TAP_TOLERANCE);
            if (confirm) {
                CastRay(true);
                touchBalance = 0;
            }
            isIgnore = false;
        }
    }
    if (isMouseDown && !isIgnore)
        CastRay(false);
    else
        HideShadows();
}

void BoardManager::HandlePinch() {
    if (!gameCamera) return;
    const Touch t0 = Input::GetTouch(0), t1 = Input::GetTouch(1);
    float& size = gameCamera->orthographicSize;
    auto zoom = [&size](float p0, float p1, float d0, float d1) {
        bool apart = (p0 < p1 && d0 < 0 && d1 > 0) || (p0 > p1 && d0 > 0 && d1 < 0);
        bool together = (p0 < p1 && d0 > 0 && d1 < 0) || (p0 > p1 && d0 < 0 && d1 > 0);
        if (apart) {
            size -= std::fabs(d0 / PINCH_DIVISOR);
            if (size < 1) size = 1;
        } else if (together) {
            size += std::fabs(d0 / PINCH_DIVISOR);
        }
    };
    zoom(t0.position.x, t1.position.x, t0.deltaPosition.x, t1.deltaPosition.x);
    zoom(t0.position.y, t1.position.y, t0.deltaPosition.y, t1.deltaPosition.y);
}

void BoardManager::HandlePan(Vector2 delta) {
    if (gameCamera) {
        float size = gameCamera->orthographicSize;
        float k = std::max(50 * std::fabs(8 - size), 150.0f) / (1080.0f / platform::Screen::Width());
        CameraConfig::CamRealPos =
            gameCamera->GetTransform()->localPosition - Vector3(delta.x / k, delta.y / k, 0);
    }
    isIgnore = true;
}

std::optional<std::pair<int, int>> BoardManager::CrossingAt(Vector2 local) {
    int column = platform::Mathf::RoundToInt((local.x + DELTA) * 2);
    int row = platform::Mathf::RoundToInt((local.y + DELTA) * 2);
    if (!IsOnBoard(column, row)) return std::nullopt;
    return std::make_pair(column, row);
}

void BoardManager::CastRay(bool willMove) {
    if (!gameCamera) return;
    Vector2 screen = Input::TouchCount() > 0 ? Input::GetTouch(0).position : Input::MousePosition();
    Vector3 world = gameCamera->ScreenToWorldPoint(Vector3(screen.x, screen.y, 0));
    platform::RaycastHit2D hit = platform::Physics2D::Raycast(world.XY(), Vector2(0, 0));
    if (!hit) {
        isMouseDown = false;
        return;
    }
    platform::Transform* parent = GetTransform()->GetParent();
    Vector3 hitPoint(hit.point.x, hit.point.y, 0);
    Vector3 local = parent ? parent->InverseTransformPoint(hitPoint) : hitPoint;
    auto crossing = CrossingAt(local.XY());
    if (!crossing) {
        isMouseDown = false;
        return;
    }
    auto [column, row] = *crossing;
    if (ChessMatrix[row][column]) return;
    if (chessMode != ChessMode::TwoPlayer && chessToAction != meChess) return;
    if (!willMove) {
        CreateChessShadow(chessToAction, column, row);
        return;
    }
    if (IsOfflineMode()) {
        AIEngine::HumanGo(column, row);
        CreateChess(chessToAction, column, row, false);
    } else if (chessMode == ChessMode::Online) {
        GomokuOnline::instance()->SendTurn(column, row);
    }
}

void BoardManager::CreateChessShadow(ChessGroup chessGroup, int x, int y) {
    platform::GameObject*& shadow = chessGroup == ChessGroup::Red ? chessShadowRed : chessShadowBlue;
    if (!shadow) {
        Chess* sampler = chessGroup == ChessGroup::Red ? redChessSampler : blueChessSampler;
        if (!sampler) return;
        shadow = platform::GameObject::Instantiate(sampler->GetGameObject(), StonesParent());
        shadow->SetName(chessGroup == ChessGroup::Red ? "PreviewRed" : "PreviewBlue");
    }
    shadow->GetTransform()->SetParent(StonesParent());
    auto* chess = shadow->GetComponent<Chess>();
    // The current skin's picture, as the stone placed here would have; like the review's
    // ghosts, the default skin keeps its (equally translucent) shadow so a white stone
    // stays readable on the wood.
    if (chess) chess->OnChessSkinChange(GameData::GetData().chessSkin);
    if (auto* renderer = shadow->GetComponent<platform::SpriteRenderer>()) {
        renderer->sortingOrder = LAYER_MOVING_CHESS;
        renderer->color = platform::Color::White().WithAlpha(PREVIEW_ALPHA);
    }
    if (chess && chess->Shadow)
        if (auto* shade = chess->Shadow->GetComponent<platform::SpriteRenderer>())
            shade->color = platform::Color::White().WithAlpha(PREVIEW_ALPHA);
    shadow->GetTransform()->localPosition = CrossingPosition(x, y);
    shadow->SetActive(true);
}

void BoardManager::HideShadows() {
    if (chessShadowRed) chessShadowRed->SetActive(false);
    if (chessShadowBlue) chessShadowBlue->SetActive(false);
}
