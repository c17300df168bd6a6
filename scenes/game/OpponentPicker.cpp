// The opponent picker: six opponents of rising strength, two columns of three cards; on a
// wide screen (landscape phones) three columns of two, so the cards stay large.
#include <algorithm>

#include "data/LanguageManager.h"
#include "data/Localization.h"
#include "platform/scene/GameObject.h"
#include "scenes/game/GameSceneParts.h"
#include "scenes/ui/Widgets.h"

using platform::RectTransform;
using platform::Vector2;

namespace game_scene {

namespace {
constexpr float LABEL_WIDTH = 268;  // of a 300-unit card: clear of its rounded corners
constexpr Vector2 TALL = {690, 960}, WIDE = {1010, 684};
constexpr float WIDE_ASPECT = 1.5f;  // canvas width over height from which the cards go in threes
constexpr float MARGIN = 40;         // as the dialog frame keeps around its card

bool Wide() {
    const Vector2 canvas = platform::Canvas::ScreenCanvasSize();
    return canvas.y > 0 && canvas.x / canvas.y >= WIDE_ASPECT;
}
}  // namespace

SelectOpponentDialog* BuildOpponentPicker(platform::Transform* canvas) {
    ui::DialogFrame dialog =
        ui::MakeDialogFrame(canvas, "SelectOpponent", ui::TextKey("choose_opponent"), TALL);
    auto* picker = dialog.root->AddComponent<SelectOpponentDialog>();
    static const char* NAME_KEYS[SelectOpponentDialog::OPPONENT_COUNT] = {
        ui::TextKey("opponent_0"), ui::TextKey("opponent_1"), ui::TextKey("opponent_2"),
        ui::TextKey("opponent_3"), ui::TextKey("opponent_4"), ui::TextKey("opponent_5")};
    static const char* LEVEL_KEYS[SelectOpponentDialog::OPPONENT_COUNT] = {
        ui::TextKey("level_easy"),      ui::TextKey("level_normal"),    ui::TextKey("level_hard"),
        ui::TextKey("level_very_hard"), ui::TextKey("level_nightmare"), ui::TextKey("level_legendary")};
    using Handler = void (SelectOpponentDialog::*)();
    static const Handler HANDLERS[SelectOpponentDialog::OPPONENT_COUNT] = {
        &SelectOpponentDialog::OnEasy,      &SelectOpponentDialog::OnNormal,
        &SelectOpponentDialog::OnHard,      &SelectOpponentDialog::OnVeryHard,
        &SelectOpponentDialog::OnNightMare, &SelectOpponentDialog::OnLegendary};

    for (int slot = 0; slot < SelectOpponentDialog::OPPONENT_COUNT; ++slot) {
        platform::Button* card =
            ui::MakeButton(dialog.frame->GetTransform(), "Opponent" + std::to_string(slot), "", "",
                           ui::ButtonStyle::Secondary);
        platform::Transform* t = card->GetTransform();

        RectTransform* portrait = ui::MakeRect(t, "Avatar");
        portrait->Place({0.5f, 1}, {0.5f, 1}, {150, 150}, {0, -14});
        auto* avatar = portrait->AddComponent<platform::RawImage>();
        avatar->texture = platform::Texture2D::Load("art/opponent_" + std::to_string(slot) + ".png");
        avatar->raycastTarget = false;
        picker->avatar[slot] = avatar;

        picker->name[slot] = ui::MakeLocalizedLabel(t, "Name", NAME_KEYS[slot], 32, ui::colors::CREAM);
        picker->name[slot]->bold = true;
        // Read when a saved match is restored, before the dialog has ever been shown.
        picker->name[slot]->SetText(LanguageManager::instance()->GetStringByKey(NAME_KEYS[slot]));
        // Names and levels keep clear of the card's edges and stay on one line each: a long
        // translation ("Нефритовый дракон") shrinks rather than wrap over the level.
        picker->name[slot]->bestFit = true;
        picker->name[slot]->GetComponent<RectTransform>()->Place({0.5f, 0}, {0.5f, 0}, {LABEL_WIDTH, 44},
                                                                 {0, 44});
        platform::Text* level = ui::MakeLocalizedLabel(t, "Level", LEVEL_KEYS[slot], 24, ui::colors::AMBER);
        level->bestFit = true;
        level->GetComponent<RectTransform>()->Place({0.5f, 0}, {0.5f, 0}, {LABEL_WIDTH, 34}, {0, 12});

        Handler handler = HANDLERS[slot];
        ui::OnClick(card, [picker, handler] { (picker->*handler)(); });
    }
    // After the frame's own fit: the card's shape and the grid follow the screen.
    platform::RectTransform* frame = dialog.frame;
    platform::Text* title = dialog.title;
    ui::FollowScreenAndBanner(dialog.root, [frame, title] {
        const bool wide = Wide();
        const Vector2 size = wide ? WIDE : TALL;
        frame->sizeDelta = size;
        const float fit = ui::FitScale(size.y + MARGIN, ui::BannerReserve());
        const float widthFit = (platform::Canvas::REFERENCE_WIDTH - 20) / size.x;
        const float scale = wide ? std::min(fit, widthFit) : fit;
        frame->GetTransform()->localScale = {scale, scale, 1};
        title->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {size.x - 80, 64}, {0, -36});
        const int columns = wide ? 3 : 2;
        for (int slot = 0; slot < SelectOpponentDialog::OPPONENT_COUNT; ++slot) {
            const int column = slot % columns, row = slot / columns;
            const float x = (column - (columns - 1) / 2.0f) * 316;
            frame->GetTransform()
                ->Find("Opponent" + std::to_string(slot))
                ->GetGameObject()
                ->GetComponent<RectTransform>()
                ->Place({0.5f, 1}, {0.5f, 1}, {300, 262}, {x, -110.0f - row * 278.0f});
        }
    });
    dialog.root->SetActive(false);
    return picker;
}

}  // namespace game_scene
