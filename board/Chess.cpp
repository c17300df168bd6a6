#include "board/Chess.h"

#include "data/GameData.h"
#include "platform/scene/GameObject.h"

void Chess::Awake() {
    chessModel.monoObject = this;
    chessModel.chessGroup = chessGroup;
    chessImg = GetComponent<platform::SpriteRenderer>();
    OnChessSkinChange(GameData::GetData().chessSkin);
    if (chessImg) chessImg->sortingOrder = SORTING_ORDER_AT_REST;
}

void Chess::OnChessSkinChange(int skinId) {
    if (Shadow) Shadow->SetActive(skinId == 0);
    if (!chessImg) chessImg = GetComponent<platform::SpriteRenderer>();
    if (chessImg && skinId >= 0 && skinId < static_cast<int>(chessSprite.size()) && chessSprite[skinId])
        chessImg->sprite = chessSprite[skinId];
}
