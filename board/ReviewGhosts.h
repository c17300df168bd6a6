#pragma once
// Ghost stones of the review and the hint: the stone picture at partial opacity on free
// crossings, never entered in the board's matrix or move list. A line of several ghosts is
// numbered in the order it would be played; the numbers are labels on the HUD canvas that
// follow the board camera every frame.
#include <string>
#include <vector>

#include "board/BoardManager.h"
#include "platform/ui/Text.h"

class ReviewGhosts : public platform::Component {
public:
    static constexpr float GHOST_ALPHA = 0.7f;
    static constexpr int LAYER_GHOST = 9;  // under the moving stone and the last-move mark

    struct Ghost {
        int x = 0, y = 0;
        ChessGroup colour = ChessGroup::Red;
        int number = 0;  // 0: no number
    };

    BoardManager* board = nullptr;
    platform::Transform* labelLayer = nullptr;  // stretched over the HUD canvas

    void Show(const std::vector<Ghost>& ghosts);
    void Hide() { Show({}); }
    const std::vector<Ghost>& Shown() const { return shown; }

protected:
    void LateUpdate() override;
    void OnDestroy() override;

private:
    platform::GameObject* StoneObject(size_t index, ChessGroup colour);
    platform::Text* Label(size_t index);
    std::vector<Ghost> shown;
    std::vector<platform::GameObject*> stones;
    std::vector<ChessGroup> stoneColours;
    std::vector<platform::Text*> labels;
};
