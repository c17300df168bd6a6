// The board world of the game scene: camera, board picture and collider, stones.
// Board art is 1024 px for 8 world units (128 px per unit), its crossings at px 64 + 64·i,
// so crossing i lies at i × 0.5 − 3.5 from the centre. Stones are 128 px for one crossing.
#include "board/BoardBannerFit.h"
#include "data/GameData.h"
#include "platform/physics/Collider2D.h"
#include "platform/scene/GameObject.h"
#include "scenes/game/GameSceneParts.h"

using platform::GameObject;
using platform::Sprite;
using platform::SpritePtr;
using platform::SpriteRenderer;
using platform::Transform;
using platform::Vector3;

namespace game_scene {
namespace {

constexpr float BOARD_PIXELS_PER_UNIT = 128;
constexpr float STONE_PIXELS_PER_UNIT = 256;
constexpr float BOARD_WORLD_SIZE = 8;
// The table cloth under the board: the screen background's art, laid out in the world so it
// moves with the board and reaches past every view the pan and zoom limits allow (the
// landscape view at its banner-widened size, panned 2 units, stays inside 15 units).
constexpr float CLOTH_WORLD_WIDTH = 30;
constexpr float CLOTH_ART_WIDTH = 750;
constexpr int LAYER_CLOTH = -1;
// Portrait: the opponent's panel (124 high, 36 below the top) and a little air.
constexpr float PORTRAIT_TOP_CLEAR = 36 + 124 + 4;
constexpr int LAYER_BOARD = 0;
constexpr int LAYER_SHADOW = 1;

SpritePtr Art(const std::string& name, float pixelsPerUnit) {
    return Sprite::Load("art/" + name + ".png", pixelsPerUnit);
}

// Builds one stone of a colour; used for the templates and, through the prefab factory,
// for every copy of them.
GameObject* MakeStone(ChessGroup colour, Transform* parent) {
    const char* tone = colour == ChessGroup::Red ? "white" : "black";
    GameObject* stone = GameObject::Create(colour == ChessGroup::Red ? "RedStone" : "BlueStone", parent);

    GameObject* shadow = GameObject::Create("Shadow", stone->GetTransform());
    auto* shadowImg = shadow->AddComponent<SpriteRenderer>();
    shadowImg->sprite = Art("stone_shadow", STONE_PIXELS_PER_UNIT);
    shadowImg->sortingOrder = LAYER_SHADOW;

    auto* renderer = stone->AddComponent<SpriteRenderer>();
    renderer->sortingOrder = BoardManager::LAYER_CHESS_NORMAL;
    auto* chess = stone->AddComponent<Chess>();
    chess->chessGroup = colour;
    chess->Shadow = shadow;
    chess->chessSprite = {Art(std::string("stone_") + tone + "_0", STONE_PIXELS_PER_UNIT),
                          Art(std::string("stone_") + tone + "_1", STONE_PIXELS_PER_UNIT)};
    chess->OnChessSkinChange(GameData::GetData().chessSkin);
    stone->SetPrefabFactory([colour](Transform* p) { return MakeStone(colour, p); });
    return stone;
}

}  // namespace

BoardWorld BuildBoardWorld(const Layout& layout) {
    BoardWorld world;

    // The rig moves the view clear of the advertising banner; the camera pans inside it.
    GameObject* rig = GameObject::Create("BoardCameraRig");
    GameObject* cameraObject = GameObject::Create("BoardCamera", rig->GetTransform());
    cameraObject->GetTransform()->localPosition = {0, 0, -10};
    auto* camera = cameraObject->AddComponent<platform::Camera>();
    camera->orthographicSize = CameraConfig::START_SIZE;
    // The cloth's own edge colour: a pinch out past the largest size, before it eases back,
    // may show beyond the cloth.
    camera->backgroundColor = platform::Color::FromBytes(23, 56, 63);
    camera->MakeMain();
    world.cameraConfig = cameraObject->AddComponent<CameraConfig>();
    world.cameraConfig->theCamera = camera;
    CameraConfig::CamRealPos = {0, 0, -10};
    auto* bannerFit = rig->AddComponent<BoardBannerFit>();  // after CameraConfig: starts after it
    bannerFit->cameraConfig = world.cameraConfig;
    bannerFit->landscape = layout.landscape;
    bannerFit->portraitTopClear = PORTRAIT_TOP_CLEAR;

    GameObject* cloth = GameObject::Create("TableCloth");
    auto* clothImg = cloth->AddComponent<SpriteRenderer>();
    clothImg->sprite = Art("game_bg", CLOTH_ART_WIDTH / CLOTH_WORLD_WIDTH);
    clothImg->sortingOrder = LAYER_CLOTH;

    GameObject* boardObject = GameObject::Create("Board");
    auto* picture = boardObject->AddComponent<SpriteRenderer>();
    picture->sortingOrder = LAYER_BOARD;
    auto* collider = boardObject->AddComponent<platform::BoxCollider2D>();
    collider->size = {BOARD_WORLD_SIZE, BOARD_WORLD_SIZE};

    GameObject* stones = GameObject::Create("Stones", boardObject->GetTransform());
    GameObject* red = MakeStone(ChessGroup::Red, stones->GetTransform());
    red->SetName("RedSampler");
    red->SetActive(false);
    GameObject* blue = MakeStone(ChessGroup::Blue, stones->GetTransform());
    blue->SetName("BlueSampler");
    blue->SetActive(false);

    GameObject* mark = GameObject::Create("LastMoveMark", stones->GetTransform());
    auto* markImg = mark->AddComponent<SpriteRenderer>();
    markImg->sprite = Art("last_move_mark", STONE_PIXELS_PER_UNIT);
    markImg->sortingOrder = BoardManager::LAYER_SELECT_SIGNAL;
    mark->AddComponent<SelectionFlash>();
    mark->SetActive(false);

    BoardManager* board = boardObject->AddComponent<BoardManager>();
    board->gameCamera = camera;
    board->boardSprite = picture;
    board->BoardSprite = {Art("board_0", BOARD_PIXELS_PER_UNIT), Art("board_1", BOARD_PIXELS_PER_UNIT)};
    picture->sprite = board->BoardSprite[0];
    board->LastMoveMark = mark;
    board->redChessSampler = red->GetComponent<Chess>();
    board->blueChessSampler = blue->GetComponent<Chess>();
    world.board = board;
    return world;
}

}  // namespace game_scene
