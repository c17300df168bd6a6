#pragma once
// A stone on the board: its picture by stone skin and the shadow drawn under the default skin.
#include <array>

#include "board/ChessModel.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Component.h"

class Chess : public platform::Component {
public:
    static constexpr int SORTING_ORDER_AT_REST = 2;

    std::array<platform::SpritePtr, 2> chessSprite;  // index = stone skin
    ChessGroup chessGroup = ChessGroup::Red;
    ChessModel chessModel;
    platform::SpriteRenderer* chessImg = nullptr;
    platform::GameObject* Shadow = nullptr;

    // Shows the shadow only for skin 0 and the skin's picture.
    void OnChessSkinChange(int skinId);

protected:
    // Runs when the stone first becomes active.
    void Awake() override;
};
