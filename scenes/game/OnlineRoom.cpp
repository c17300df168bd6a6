// The online room's own controls over the HUD: the ready panel with the rule toggle and the
// switch button, the "looking for an opponent" card, the ready marks and flags on the player
// panels, the blocked-rule badge, both speech balloons, the chat panel (transcript and input)
// and the emoji board. Offline scenes get the same objects; GameScreen hides them there.
#include <algorithm>
#include <string>

#include "data/Localization.h"
#include "online/BalloonMessage.h"
#include "online/ChatMessageArea.h"
#include "online/EmojiButton.h"
#include "online/GameReceiver.h"
#include "online/GameScreen.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "scenes/game/GameSceneParts.h"
#include "scenes/ui/Widgets.h"

using platform::Button;
using platform::Color;
using platform::RectTransform;
using platform::Text;
using platform::TextAnchor;
using platform::Transform;
using platform::Vector2;

namespace game_scene {
namespace {

constexpr float SIDE_COLUMN_WIDTH = 222;  // as in Hud.cpp: landscape column left of the board
constexpr int EMOJI_COUNT = 20;
constexpr Color GREEN_MARK = Color::FromBytes(90, 190, 110);
constexpr Color TRANSCRIPT_BACK = Color::FromBytes(20, 48, 54);

RectTransform* RectOf(platform::Component* c) {
    return c->GetComponent<RectTransform>();
}

std::vector<platform::SpritePtr> EmojiSprites() {
    std::vector<platform::SpritePtr> sprites;
    for (int i = 0; i < EMOJI_COUNT; ++i) sprites.push_back(ui::LoadArt("emoji_" + std::to_string(i)));
    return sprites;
}

// Where the board is on the canvas: its horizontal centre relative to the canvas centre.
float BoardCentreX(const Layout& layout) {
    return layout.landscape ? (SIDE_COLUMN_WIDTH + 750) / 2 - 375 : 0;
}

// The ready mark at a panel avatar's lower right corner.
platform::GameObject* ReadyMark(RectTransform* avatar) {
    platform::Image* disc = ui::MakeImage(avatar->GetTransform(), "ReadyMark", "icon_ready");
    RectOf(disc)->Place({1, 0}, {0.5f, 0.5f}, {40, 40}, {-4, 4});
    disc->GetGameObject()->SetActive(false);
    return disc->GetGameObject();
}

// A country flag on a player panel: beside the clock in portrait, under it in landscape.
platform::RawImage* Flag(Transform* panel, const Layout& layout, float textLeft) {
    RectTransform* rect = ui::MakeRect(panel, "Flag");
    if (layout.landscape)
        rect->Place({0, 1}, {0, 0.5f}, {36, 27}, {textLeft, -72});
    else
        rect->Place({0, 0.5f}, {0, 0.5f}, {48, 36}, {textLeft + 112, -24});
    auto* flag = rect->AddComponent<platform::RawImage>();
    flag->raycastTarget = false;
    rect->GetGameObject()->SetActive(false);
    return flag;
}

// k scales the text and its margins (landscape canvases show a canvas unit larger).
BalloonMessage* Balloon(Transform* parent, const std::string& name, bool mine, Vector2 anchor, Vector2 pivot,
                        Vector2 size, Vector2 position, const std::vector<platform::SpritePtr>& emoji,
                        float k) {
    // The component sits on a holder that stays active: its tasks run while the balloon
    // itself is hidden and shown.
    RectTransform* holder = ui::MakeRect(parent, name);
    holder->Place(anchor, pivot, size, position);
    auto* balloon = holder->AddComponent<BalloonMessage>();
    platform::Image* frame =
        ui::MakePanel(holder->GetTransform(), "Balloon", mine ? "balloon_left" : "balloon_right");
    frame->raycastTarget = false;
    RectOf(frame)->Stretch();
    balloon->balloon = RectOf(frame);
    balloon->balloonImage = frame;
    balloon->text = ui::MakeLabel(frame->GetTransform(), "Text", "", static_cast<int>(24 * k),
                                  ui::colors::INK, TextAnchor::MiddleCenter);
    balloon->text->richText = false;  // what a player typed shows as typed
    RectOf(balloon->text)->Stretch(22 * k, 26 * k, 22 * k, 12 * k);
    balloon->textPadding = 38 * k;
    balloon->emojiText = ui::MakeLabel(frame->GetTransform(), "Emoji", "", static_cast<int>(64 * k),
                                       Color::White(), TextAnchor::MiddleCenter);
    balloon->emojiText->spriteAsset = emoji;
    RectOf(balloon->emojiText)->Stretch(0, 20 * k, 0, 4 * k);
    balloon->emojiText->GetGameObject()->SetActive(false);
    frame->GetGameObject()->SetActive(false);
    return balloon;
}

}  // namespace

GameScreen* BuildOnlineRoom(const Layout& layout, const Hud& hud, platform::Canvas* hudCanvas,
                            platform::Transform* dialogs) {
    const bool land = layout.landscape;
    Transform* root = hudCanvas->GetTransform();
    auto* screen = root->GetGameObject()->AddComponent<GameScreen>();
    const float boardX = BoardCentreX(layout);
    const std::vector<platform::SpritePtr> emoji = EmojiSprites();

    // Player panels: the HUD's stone pictures, the opponent's name and avatar, marks and flags.
    Transform* oppPanel = hud.opponent.name->GetTransform()->GetParent();
    Transform* mePanel = hud.me.name->GetTransform()->GetParent();
    auto stoneOf = [](Transform* panel) -> platform::Image* {
        Transform* stone = panel->Find("Stone");
        return stone ? stone->GetGameObject()->GetComponent<platform::Image>() : nullptr;
    };
    screen->meChess = stoneOf(mePanel);
    screen->opponentChess = stoneOf(oppPanel);
    screen->whiteChessSprite = ui::LoadArt("hud_stone_white");
    screen->blackChessSprite = ui::LoadArt("hud_stone_black");
    screen->defaultAvatar = platform::Texture2D::Load("art/avatar_default.png");
    screen->opponentName = hud.opponent.name;
    screen->opponentAvatar = hud.opponent.avatar;
    const float avatarMe = RectOf(hud.me.avatar)->sizeDelta.x;
    const float avatarOpp = RectOf(hud.opponent.avatar)->sizeDelta.x;
    screen->meCountry = Flag(mePanel, layout, 12 + avatarMe + 14);
    screen->oppCountry = Flag(oppPanel, layout, 12 + avatarOpp + 14);
    screen->userOK = ReadyMark(RectOf(hud.me.avatar));
    screen->opponentOK = ReadyMark(RectOf(hud.opponent.avatar));

    // Game buttons of the bar (the undo button asks the opponent online).
    UIGameBar* bar = hud.gameBar;
    screen->undoButton = bar->undoButton;
    screen->findButton = bar->searchOpponentButton;
    screen->drawButton = bar->requestDrawButton;
    screen->loseButton = bar->requestLoseButton;
    screen->chatButton = bar->chatButton;
    screen->emojiButton = bar->emojiButton;
    ui::OnClick(bar->undoButton, [screen] { screen->OnRequestUndoButton(); });
    ui::OnClick(bar->searchOpponentButton, [screen] { screen->OnFindOpponentButton(); });
    ui::OnClick(bar->requestDrawButton, [screen] { screen->OnRequestDrawButton(); });
    ui::OnClick(bar->requestLoseButton, [screen] { screen->OnRequestLoseButton(); });
    ui::OnClick(bar->chatButton, [screen] { screen->OnChatButton(); });
    ui::OnClick(bar->emojiButton, [screen] { screen->OnEmojiButton(); });

    // Room layer over the board, under the dialogs.
    RectTransform* room = ui::MakeRect(root, "Room");
    room->Stretch();
    Transform* r = room->GetTransform();
    // Portrait: between the opponent's panel (top 36 + 124) and the local panel over the bar.
    const float lowerEdge = land ? 8 : layout.barHeight + 6 + layout.panelHeight + 8;
    const float upperEdge = land ? 8 : 36 + 124 + 8;
    const float fit = ui::FitScale(760);

    // "Looking for an opponent…" card in the board's middle.
    platform::Image* finding = ui::MakePanel(r, "FindingOpponent", "panel_dark");
    finding->raycastTarget = false;
    // Below the board's middle, where the result labels are (a departure may show a win).
    if (land)
        RectOf(finding)->Place({0.5f, 0}, {0.5f, 0}, {560, 120}, {boardX, 8});
    else
        RectOf(finding)->Place({0.5f, 0}, {0.5f, 0}, {560, 120}, {0, lowerEdge + 124 + 40});
    finding->GetTransform()->localScale = {fit, fit, 1};
    Text* findingText = ui::MakeLocalizedLabel(finding->GetTransform(), "Label",
                                               ui::TextKey("finding_opponent"), 32, ui::colors::CREAM);
    RectOf(findingText)->Stretch(24, 8, 24, 8);
    screen->findingOpponent = finding->GetGameObject();
    screen->statusText = findingText;
    finding->GetGameObject()->SetActive(false);

    // Ready panel. Portrait: over the board's lower half, between the chat panel's place and
    // the local balloon, so that neither covers it. Landscape: over the board's middle.
    // Landscape shows a canvas unit 1.8 times larger: its texts and pieces are scaled down.
    const float k = land ? 0.56f : 1.0f;
    const Vector2 balloonSize = land ? Vector2{220, 64} : Vector2{440, 124};
    constexpr float READY_HEIGHT = 292;
    platform::Image* ready = ui::MakePanel(r, "ReadyField", "panel_dark");
    if (land) {
        RectOf(ready)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {600, READY_HEIGHT}, {boardX, 0});
        ready->GetTransform()->localScale = {fit, fit, 1};
    } else {
        // Above the local balloon at its tallest, so that a long line never hides the buttons.
        RectOf(ready)->Place({0.5f, 0}, {0.5f, 0}, {600, READY_HEIGHT},
                             {0, lowerEdge + balloonSize.y * BalloonMessage::MAX_GROWTH + 4});
    }
    Transform* rf = ready->GetTransform();
    Text* hint = ui::MakeLocalizedLabel(rf, "Hint", ui::TextKey("ready_hint"), 26, ui::colors::CREAM);
    RectOf(hint)->Place({0.5f, 1}, {0.5f, 1}, {552, 64}, {0, -14});
    // The rule toggle: a checkbox and its label, one touch target.
    platform::Image* ruleRow = ui::MakeImage(rf, "BlockedRule", "checkbox_off");
    ruleRow->sprite = nullptr;
    ruleRow->color = Color::Clear();
    ruleRow->raycastTarget = true;
    RectOf(ruleRow)->Place({0.5f, 1}, {0.5f, 1}, {552, 72}, {0, -80});
    platform::Image* box = ui::MakeImage(ruleRow->GetTransform(), "Box", "checkbox_off");
    RectOf(box)->Place({0, 0.5f}, {0, 0.5f}, {52, 52}, {8, 0});
    platform::Image* tick = ui::MakeImage(box->GetTransform(), "Check", "checkbox_on");
    RectOf(tick)->Stretch();
    Text* ruleLabel = ui::MakeLocalizedLabel(ruleRow->GetTransform(), "Label", ui::TextKey("blocked_rule"),
                                             28, ui::colors::CREAM, TextAnchor::MiddleLeft);
    RectOf(ruleLabel)->Stretch(76, 0, 0, 0);
    auto* ruleToggle = ruleRow->AddComponent<platform::Toggle>();
    ruleToggle->targetGraphic = box;
    ruleToggle->graphic = tick;
    ruleToggle->onValueChanged.AddListener([screen](bool on) { screen->OnBlockedRule(on); });
    screen->blockedRule = ruleToggle;
    // Text-only buttons: the labels get the whole width in every language.
    Button* readyButton =
        ui::MakeButton(rf, "ReadyButton", "", ui::TextKey("ready"), ui::ButtonStyle::Primary, 30);
    RectOf(readyButton)->Place({0.5f, 0}, {0.5f, 0}, {264, 96}, {-141, 24});
    Button* switchButton = ui::MakeButton(rf, "SwitchButton", "", ui::TextKey("switch_opponent"),
                                          ui::ButtonStyle::Secondary, 26);
    RectOf(switchButton)->Place({0.5f, 0}, {0.5f, 0}, {264, 96}, {141, 24});
    ui::OnClick(readyButton, [screen] { screen->OnUserReadyButton(); });
    ui::OnClick(switchButton, [screen] { screen->OnChangeOpponentButton(); });
    screen->readyField = ready->GetGameObject();
    screen->userReadyButton = readyButton;
    screen->switchButton = switchButton;
    ready->GetGameObject()->SetActive(false);

    // The blocked-rule badge while a game runs under the rule.
    platform::Image* badge = ui::MakePanel(r, "BlockedRuleBadge", "panel_dark");
    badge->raycastTarget = false;
    // Portrait: under the opponent's panel, left of the opponent's balloon. Landscape: the
    // screen's top right corner, right of the board's balloons.
    if (land)
        RectOf(badge)->Place({1, 1}, {1, 1}, {240 * k, 52 * k}, {-8, -8});
    else
        RectOf(badge)->Place({0, 1}, {0, 1}, {240, 52}, {18, -upperEdge});
    platform::Image* book = ui::MakeImage(badge->GetTransform(), "Icon", "icon_rule");
    RectOf(book)->Place({0, 0.5f}, {0, 0.5f}, {36 * k, 36 * k}, {10 * k, 0});
    Text* badgeText =
        ui::MakeLocalizedLabel(badge->GetTransform(), "Label", ui::TextKey("blocked_rule_badge"),
                               static_cast<int>(22 * k), ui::colors::CREAM, TextAnchor::MiddleLeft);
    badgeText->wrap = false;
    RectOf(badgeText)->Stretch(54 * k, 0, 8 * k, 0);
    screen->blockedRuleObject = badge->GetGameObject();
    badge->GetGameObject()->SetActive(false);

    // Speech balloons: the local one rises from the local panel, the opponent's hangs under
    // (portrait) or beside (landscape) the opponent's panel.
    if (land) {
        // The board's left corners: the balloons take no touches, so the crossings under
        // them stay playable while a line shows.
        screen->meBalloon =
            Balloon(r, "MeBalloon", true, {0, 0}, {0, 0}, balloonSize, {SIDE_COLUMN_WIDTH + 4, 8}, emoji, k);
        screen->oppBalloon = Balloon(r, "OppBalloon", false, {0, 1}, {0, 1}, balloonSize,
                                     {SIDE_COLUMN_WIDTH + 4, -8}, emoji, k);
    } else {
        screen->meBalloon =
            Balloon(r, "MeBalloon", true, {0, 0}, {0, 0}, balloonSize, {24, lowerEdge}, emoji, k);
        screen->oppBalloon =
            Balloon(r, "OppBalloon", false, {1, 1}, {1, 1}, balloonSize, {-24, -upperEdge}, emoji, k);
    }

    // Chat panel: the input row and the transcript in a scroll view, clear of both balloons:
    // under the opponent's balloon in portrait, right of the balloons in landscape.
    const float chatLeft = land ? SIDE_COLUMN_WIDTH + 4 + balloonSize.x + 8 : 18;
    const float chatWidth = land ? 750 - 8 - chatLeft : 714;
    const float fieldHeight = 72 * k;
    const float chatTop = land ? 8 : upperEdge + balloonSize.y + 8;  // from the canvas top
    // Portrait: down to the ready panel's top (at least a few lines on short screens).
    const float readyTop = lowerEdge + balloonSize.y * BalloonMessage::MAX_GROWTH + 4 + READY_HEIGHT;
    const float transcriptHeight =
        land ? layout.canvasHeight - 8 - fieldHeight - 8 - chatTop
             : std::max(160.0f, layout.canvasHeight - readyTop - 8 - (chatTop + fieldHeight + 8));
    platform::Image* fieldWell = ui::MakePanel(r, "ChatField", "input_field");
    const float sendWidth = land ? 48 : 180;
    RectOf(fieldWell)->Place({0, land ? 0.0f : 1.0f}, {0, land ? 0.0f : 1.0f},
                             {chatWidth - sendWidth - 8, fieldHeight}, {chatLeft, land ? 8 : -chatTop});
    auto* field = fieldWell->AddComponent<platform::InputField>();
    field->targetGraphic = fieldWell;
    field->characterLimit = static_cast<int>(GameScreen::CHAT_MAX_UNITS);
    Text* typed = ui::MakeLabel(fieldWell->GetTransform(), "Text", "", static_cast<int>(28 * k),
                                ui::colors::INK, TextAnchor::MiddleLeft);
    typed->richText = false;
    typed->wrap = false;
    RectOf(typed)->Stretch(20 * k, 0, 20 * k, 0);
    Text* placeholder =
        ui::MakeLocalizedLabel(fieldWell->GetTransform(), "Placeholder", ui::TextKey("chat_placeholder"),
                               static_cast<int>(28 * k), ui::colors::GREY, TextAnchor::MiddleLeft);
    placeholder->wrap = false;
    RectOf(placeholder)->Stretch(20 * k, 0, 20 * k, 0);
    field->textComponent = typed;
    field->placeholder = placeholder;
    field->onSubmit.AddListener([screen](const std::string& text) { screen->OnChatSend(text); });
    // Landscape has room for the arrow only; portrait spells it out.
    Button* send = land ? ui::MakeButton(fieldWell->GetTransform(), "SendButton", "icon_next", "",
                                         ui::ButtonStyle::Primary)
                        : ui::MakeButton(fieldWell->GetTransform(), "SendButton", "",
                                         ui::TextKey("chat_send"), ui::ButtonStyle::Primary, 24);
    RectOf(send)->Place({1, 0.5f}, {0, 0.5f}, {sendWidth, fieldHeight}, {8, 0});
    if (land)
        if (Transform* icon = send->GetTransform()->Find("Icon"))
            icon->GetGameObject()->GetComponent<RectTransform>()->Stretch(8, 6, 8, 6);
    ui::OnClick(send, [screen, field] { screen->OnChatSend(field->GetText()); });
    screen->chatField = field;
    screen->chatSendButton = send;
    fieldWell->GetGameObject()->SetActive(false);

    // A plain opaque fill: a tinted picture this large costs a software renderer milliseconds
    // a frame, a fill a fraction of that.
    RectTransform* wellRect = ui::MakeRect(r, "ChatScrollView");
    auto* well = wellRect->AddComponent<platform::Image>();
    well->color = TRANSCRIPT_BACK;
    if (land)
        RectOf(well)->Place({0, 0}, {0, 0}, {chatWidth, transcriptHeight}, {chatLeft, 8 + fieldHeight + 8});
    else
        RectOf(well)->Place({0, 1}, {0, 1}, {chatWidth, transcriptHeight},
                            {chatLeft, -(chatTop + fieldHeight + 8)});
    auto* scroll = well->AddComponent<platform::ScrollRect>();
    RectTransform* content = ui::MakeRect(well->GetTransform(), "Content");
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->sizeDelta = {-32, transcriptHeight};
    content->SetAnchoredPosition({0, -12});
    scroll->content = content;
    Text* transcript = content->AddComponent<Text>();
    transcript->fontSize = static_cast<int>(26 * k);
    transcript->color = ui::colors::CREAM;
    transcript->alignment = TextAnchor::UpperLeft;
    transcript->spriteAsset = emoji;
    auto* area = content->AddComponent<ChatMessageArea>();
    area->text = transcript;
    area->rect = content;
    area->scroll = scroll;
    screen->chatArea = area;
    screen->chatScrollview = well->GetGameObject();
    well->GetGameObject()->SetActive(false);

    // Emoji board: five columns of four rows (ten of two in landscape).
    const int columns = land ? 10 : 5;
    const int rows = EMOJI_COUNT / columns;
    const float cell = land ? 40 : 96;
    platform::Image* board = ui::MakePanel(r, "EmojiBoard", "panel_dark");
    const Vector2 boardSize{columns * cell + 24, rows * cell + 24};
    if (land)
        RectOf(board)->Place({1, 0}, {1, 0}, boardSize, {-8, lowerEdge});
    else
        RectOf(board)->Place({1, 0}, {1, 0}, boardSize, {-18, lowerEdge});
    for (int i = 0; i < EMOJI_COUNT; ++i) {
        Text* label = ui::MakeLabel(board->GetTransform(), "Emoji" + std::to_string(i), EmojiTag(i),
                                    static_cast<int>(cell * 0.62f), Color::White());
        label->spriteAsset = emoji;
        label->raycastTarget = true;
        RectOf(label)->Place({0, 1}, {0, 1}, {cell, cell},
                             {12 + (i % columns) * cell, -12 - (i / columns) * cell});
        auto* button = label->AddComponent<Button>();
        button->targetGraphic = label;
        auto* e = label->AddComponent<EmojiButton>();
        e->emojiIndex = i;
        e->text = label;
        e->gameScreen = screen;
        ui::OnClick(button, [e] { e->OnEmojiButtonClick(); });
        screen->emojiButtons.push_back(button);
    }
    screen->emojiContainer = board->GetGameObject();
    board->GetGameObject()->SetActive(false);

    (void)dialogs;
    return screen;
}

}  // namespace game_scene
