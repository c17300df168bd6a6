// The opponent picker: six opponents of rising strength, two columns of three cards.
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
}  // namespace

SelectOpponentDialog* BuildOpponentPicker(platform::Transform* canvas) {
    ui::DialogFrame dialog =
        ui::MakeDialogFrame(canvas, "SelectOpponent", ui::TextKey("choose_opponent"), {690, 960});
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
        int column = slot % 2, row = slot / 2;
        card->GetComponent<RectTransform>()->Place({0.5f, 1}, {0.5f, 1}, {300, 262},
                                                   {column == 0 ? -158.0f : 158.0f, -110.0f - row * 278.0f});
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
    dialog.root->SetActive(false);
    return picker;
}

}  // namespace game_scene
