// The online room's own controls over the HUD: the ready panel with the rule toggle and the
// switch button, the "looking for an opponent" card, the ready marks and flags on the player
// panels, the blocked-rule badge, both speech balloons, the chat panel (transcript and input)
// and the emoji board. Offline scenes get the same objects; GameScreen hides them there.
#include <algorithm>
#include <functional>
#include <string>

#include "data/Localization.h"
#include "online/BalloonMessage.h"
#include "online/ChatMessageArea.h"
#include "online/EmojiButton.h"
#include "online/GameReceiver.h"
#include "online/GameScreen.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutRule.h"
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
constexpr float READY_WIDTH = 600, READY_HEIGHT = 292;
constexpr float LAND_CHAT_WIDTH = 220;   // landscape: the chat column at the screen's right edge
constexpr float TRANSCRIPT_FLOOR = 160;  // a few lines of the transcript on any screen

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

// A country flag on a player panel; PlaceFlag puts it beside the clock.
platform::RawImage* Flag(Transform* panel) {
    RectTransform* rect = ui::MakeRect(panel, "Flag");
    auto* flag = rect->AddComponent<platform::RawImage>();
    flag->raycastTarget = false;
    rect->GetGameObject()->SetActive(false);
    return flag;
}

// Beside the clock in portrait, under it in landscape.
void PlaceFlag(platform::RawImage* flag, const Layout& layout, float textLeft) {
    RectTransform* rect = RectOf(flag);
    if (layout.landscape)
        rect->Place({0, 1}, {0, 0.5f}, {36, 27}, {textLeft, -72});
    else
        rect->Place({0, 0.5f}, {0, 0.5f}, {48, 36}, {textLeft + 112, -24});
}

// A speech balloon's parts; PlaceBalloon sizes them for the screen's shape.
struct BalloonParts {
    RectTransform* holder = nullptr;
    BalloonMessage* message = nullptr;
    // Between the holder and the balloon: the layout folds the balloon away here while the
    // balloon itself keeps showing and hiding its lines.
    platform::GameObject* fold = nullptr;
};

// Runs the room's layout again when the chat opens or closes or the rule badge comes and
// goes: on short screens the open chat takes the balloons' room.
class RoomLayoutWatch : public platform::Component {
public:
    std::function<bool()> chatOpen;
    std::function<bool()> badgeShown;
    std::function<void()> place;

    void LateUpdate() override {
        const int now = (chatOpen() ? 1 : 0) | (badgeShown() ? 2 : 0);
        if (now == laidOutFor) return;
        laidOutFor = now;
        place();
    }

private:
    int laidOutFor = -1;
};

BalloonParts Balloon(Transform* parent, const std::string& name, bool mine,
                     const std::vector<platform::SpritePtr>& emoji) {
    // The component sits on a holder that stays active: its tasks run while the balloon
    // itself is hidden and shown.
    RectTransform* holder = ui::MakeRect(parent, name);
    auto* balloon = holder->AddComponent<BalloonMessage>();
    RectTransform* fold = ui::MakeRect(holder->GetTransform(), "Fold");
    fold->Stretch();
    platform::Image* frame =
        ui::MakePanel(fold->GetTransform(), "Balloon", mine ? "balloon_left" : "balloon_right");
    frame->raycastTarget = false;
    RectOf(frame)->Stretch();
    balloon->balloon = RectOf(frame);
    balloon->balloonImage = frame;
    balloon->text =
        ui::MakeLabel(frame->GetTransform(), "Text", "", 24, ui::colors::INK, TextAnchor::MiddleCenter);
    balloon->text->richText = false;  // what a player typed shows as typed
    balloon->emojiText =
        ui::MakeLabel(frame->GetTransform(), "Emoji", "", 64, Color::White(), TextAnchor::MiddleCenter);
    balloon->emojiText->spriteAsset = emoji;
    balloon->emojiText->GetGameObject()->SetActive(false);
    frame->GetGameObject()->SetActive(false);
    return {holder, balloon, fold->GetGameObject()};
}

// k scales the text and its margins (landscape canvases show a canvas unit larger).
void PlaceBalloon(const BalloonParts& b, Vector2 anchor, Vector2 pivot, Vector2 size, Vector2 position,
                  float k) {
    b.holder->Place(anchor, pivot, size, position);
    BalloonMessage* m = b.message;
    m->text->fontSize = static_cast<int>(24 * k);
    RectOf(m->text)->Stretch(22 * k, 26 * k, 22 * k, 12 * k);
    m->textPadding = 38 * k;
    m->emojiText->fontSize = static_cast<int>(64 * k);
    RectOf(m->emojiText)->Stretch(0, 20 * k, 0, 4 * k);
    m->LaidOut();
}

}  // namespace

GameScreen* BuildOnlineRoom(const Layout& layout, const Hud& hud, platform::Canvas* hudCanvas,
                            platform::Transform* dialogs) {
    (void)layout;  // the room follows the screen: its rule reads the layout of the moment
    Transform* root = hudCanvas->GetTransform();
    auto* screen = root->GetGameObject()->AddComponent<GameScreen>();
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
    screen->meCountry = Flag(mePanel);
    screen->oppCountry = Flag(oppPanel);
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

    // "Looking for an opponent…" card in the board's middle.
    platform::Image* finding = ui::MakePanel(r, "FindingOpponent", "panel_dark");
    finding->raycastTarget = false;
    Text* findingText = ui::MakeLocalizedLabel(finding->GetTransform(), "Label",
                                               ui::TextKey("finding_opponent"), 32, ui::colors::CREAM);
    RectOf(findingText)->Stretch(24, 8, 24, 8);
    screen->findingOpponent = finding->GetGameObject();
    screen->statusText = findingText;
    finding->GetGameObject()->SetActive(false);

    // Ready panel: a hint, the rule toggle and two buttons.
    platform::Image* ready = ui::MakePanel(r, "ReadyField", "panel_dark");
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
    platform::Image* book = ui::MakeImage(badge->GetTransform(), "Icon", "icon_rule");
    Text* badgeText =
        ui::MakeLocalizedLabel(badge->GetTransform(), "Label", ui::TextKey("blocked_rule_badge"), 22,
                               ui::colors::CREAM, TextAnchor::MiddleLeft);
    badgeText->wrap = false;
    screen->blockedRuleObject = badge->GetGameObject();
    badge->GetGameObject()->SetActive(false);

    // Speech balloons: the local one rises from the local panel, the opponent's hangs under
    // (portrait) or beside (landscape) the opponent's panel.
    const BalloonParts meBalloon = Balloon(r, "MeBalloon", true, emoji);
    const BalloonParts oppBalloon = Balloon(r, "OppBalloon", false, emoji);
    screen->meBalloon = meBalloon.message;
    screen->oppBalloon = oppBalloon.message;

    // Chat panel: the input row and the transcript in a scroll view.
    platform::Image* fieldWell = ui::MakePanel(r, "ChatField", "input_field");
    auto* field = fieldWell->AddComponent<platform::InputField>();
    field->targetGraphic = fieldWell;
    field->characterLimit = static_cast<int>(GameScreen::CHAT_MAX_UNITS);
    Text* typed =
        ui::MakeLabel(fieldWell->GetTransform(), "Text", "", 28, ui::colors::INK, TextAnchor::MiddleLeft);
    typed->richText = false;
    typed->wrap = false;
    Text* placeholder =
        ui::MakeLocalizedLabel(fieldWell->GetTransform(), "Placeholder", ui::TextKey("chat_placeholder"), 28,
                               ui::colors::GREY, TextAnchor::MiddleLeft);
    placeholder->wrap = false;
    field->textComponent = typed;
    field->placeholder = placeholder;
    field->onSubmit.AddListener([screen](const std::string& text) { screen->OnChatSend(text); });
    // Landscape has room for the arrow only, portrait spells it out: the button has both and
    // the layout shows one.
    Button* send = ui::MakeButton(fieldWell->GetTransform(), "SendButton", "icon_next",
                                  ui::TextKey("chat_send"), ui::ButtonStyle::Primary, 24);
    RectTransform* sendIcon =
        RectOf(send)->GetTransform()->Find("Icon")->GetGameObject()->GetComponent<RectTransform>();
    RectTransform* sendLabel =
        RectOf(send)->GetTransform()->Find("Label")->GetGameObject()->GetComponent<RectTransform>();
    sendIcon->Stretch(8, 6, 8, 6);
    sendLabel->Stretch(24, 8, 24, 8);
    ui::OnClick(send, [screen, field] { screen->OnChatSend(field->GetText()); });
    screen->chatField = field;
    screen->chatSendButton = send;
    fieldWell->GetGameObject()->SetActive(false);

    // A plain opaque fill: a tinted picture this large costs a software renderer milliseconds
    // a frame, a fill a fraction of that.
    RectTransform* wellRect = ui::MakeRect(r, "ChatScrollView");
    auto* well = wellRect->AddComponent<platform::Image>();
    well->color = TRANSCRIPT_BACK;
    auto* scroll = well->AddComponent<platform::ScrollRect>();
    RectTransform* content = ui::MakeRect(well->GetTransform(), "Content");
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->sizeDelta = {-32, 160};
    content->SetAnchoredPosition({0, -12});
    scroll->content = content;
    Text* transcript = content->AddComponent<Text>();
    transcript->fontSize = 26;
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

    // Emoji board.
    platform::Image* board = ui::MakePanel(r, "EmojiBoard", "panel_dark");
    std::vector<Text*> emojiLabels;
    for (int i = 0; i < EMOJI_COUNT; ++i) {
        Text* label = ui::MakeLabel(board->GetTransform(), "Emoji" + std::to_string(i), EmojiTag(i), 60,
                                    Color::White());
        label->spriteAsset = emoji;
        label->raycastTarget = true;
        auto* button = label->AddComponent<Button>();
        button->targetGraphic = label;
        auto* e = label->AddComponent<EmojiButton>();
        e->emojiIndex = i;
        e->text = label;
        e->gameScreen = screen;
        ui::OnClick(button, [e] { e->OnEmojiButtonClick(); });
        screen->emojiButtons.push_back(button);
        emojiLabels.push_back(label);
    }
    screen->emojiContainer = board->GetGameObject();
    board->GetGameObject()->SetActive(false);

    // Everything above that depends on the screen's shape, again after every resize (after
    // the HUD's rule, which sizes the panels' avatars the flags sit beside).
    const OpponentView me = hud.me, opponent = hud.opponent;
    auto place = [=] {
        const Layout now = CurrentLayout();
        const bool land = now.landscape;
        const float boardX = BoardCentreX(now);
        // Portrait: between the opponent's panel (top 36 + 124) and the local panel over the bar.
        const float lowerEdge = land ? 8 : now.barHeight + 6 + now.panelHeight + 8;
        const float upperEdge = land ? 8 : 36 + 124 + 8;
        const float fit = ui::FitScale(760);
        // Landscape shows a canvas unit 1.8 times larger: its texts and pieces are scaled down.
        const float k = land ? 0.56f : 1.0f;
        const Vector2 balloonSize = land ? Vector2{220, 64} : Vector2{440, 124};
        const float fieldHeight = 72 * k;
        const float balloonReach = balloonSize.y * BalloonMessage::MAX_GROWTH + 4;
        // Portrait, top down: the opponent's balloon, the chat field, the transcript; bottom up:
        // my balloon at its tallest, the ready panel. Where that does not fit (4:3), the open
        // chat folds both balloons away and takes their room: the transcript shows their lines,
        // and the ready panel stays on the screen, uncovered, to be pressed while chatting.
        const bool shortScreen = !land && upperEdge + balloonSize.y + 8 + fieldHeight + 8 + TRANSCRIPT_FLOOR +
                                                  8 + READY_HEIGHT + balloonReach + lowerEdge >
                                              now.canvasHeight;
        const bool folded = shortScreen && well->GetGameObject()->ActiveSelf();
        meBalloon.fold->SetActive(!folded);
        oppBalloon.fold->SetActive(!folded);
        const float readyBottom = lowerEdge + (folded ? 0 : balloonReach);

        PlaceFlag(screen->meCountry, now, 12 + RectOf(me.avatar)->sizeDelta.x + 14);
        PlaceFlag(screen->oppCountry, now, 12 + RectOf(opponent.avatar)->sizeDelta.x + 14);

        // Below the board's middle, where the result labels are (a departure may show a win).
        if (land)
            RectOf(finding)->Place({0.5f, 0}, {0.5f, 0}, {560, 120}, {boardX, 8});
        else
            RectOf(finding)->Place({0.5f, 0}, {0.5f, 0}, {560, 120}, {0, lowerEdge + 124 + 40});
        finding->GetTransform()->localScale = {fit, fit, 1};

        // Chat panel, clear of both balloons: under the opponent's balloon in portrait, a
        // column at the right edge in landscape.
        const float chatWidth = land ? LAND_CHAT_WIDTH : 714;
        const float chatLeft = land ? 750 - 8 - chatWidth : 18;

        // Ready panel, where neither the chat panel nor a balloon at its tallest covers it.
        // Portrait: over the board's lower half, between the chat panel's place and the local
        // balloon. Landscape: between the balloons, left of the chat column.
        if (land) {
            const float left = SIDE_COLUMN_WIDTH + 4, right = chatLeft - 8;
            const float height = now.canvasHeight - 2 * (8 + balloonReach);
            const float s = std::min({fit, (right - left) / READY_WIDTH, height / READY_HEIGHT});
            RectOf(ready)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {READY_WIDTH, READY_HEIGHT},
                                 {(left + right) / 2 - 375, 0});
            ready->GetTransform()->localScale = {s, s, 1};
        } else {
            RectOf(ready)->Place({0.5f, 0}, {0.5f, 0}, {READY_WIDTH, READY_HEIGHT}, {0, readyBottom});
            ready->GetTransform()->localScale = {1, 1, 1};
        }

        // Badge. Portrait: under the opponent's panel, left of the opponent's balloon.
        // Landscape: the screen's top right corner, right of the board's balloons.
        if (land)
            RectOf(badge)->Place({1, 1}, {1, 1}, {240 * k, 52 * k}, {-8, -8});
        else
            RectOf(badge)->Place({0, 1}, {0, 1}, {240, 52}, {18, -upperEdge});
        RectOf(book)->Place({0, 0.5f}, {0, 0.5f}, {36 * k, 36 * k}, {10 * k, 0});
        badgeText->fontSize = static_cast<int>(22 * k);
        RectOf(badgeText)->Stretch(54 * k, 0, 8 * k, 0);

        if (land) {
            // The board's left corners: the balloons take no touches, so the crossings under
            // them stay playable while a line shows.
            PlaceBalloon(meBalloon, {0, 0}, {0, 0}, balloonSize, {SIDE_COLUMN_WIDTH + 4, 8}, k);
            PlaceBalloon(oppBalloon, {0, 1}, {0, 1}, balloonSize, {SIDE_COLUMN_WIDTH + 4, -8}, k);
        } else {
            PlaceBalloon(meBalloon, {0, 0}, {0, 0}, balloonSize, {24, lowerEdge}, k);
            PlaceBalloon(oppBalloon, {1, 1}, {1, 1}, balloonSize, {-24, -upperEdge}, k);
        }

        // From the canvas top: under the badge in landscape; folded, in the opponent's balloon's
        // place, under the badge while a game shows it (the ready panel is hidden then).
        const float badgeRoom = badge->GetGameObject()->ActiveSelf() ? 52 + 8 : 0;
        const float chatTop = land     ? 8 + 52 * k + 8
                              : folded ? upperEdge + badgeRoom
                                       : upperEdge + balloonSize.y + 8;
        // Portrait: down to the ready panel's top (at least a few lines).
        const float readyTop = readyBottom + READY_HEIGHT;
        const float transcriptHeight =
            land ? now.canvasHeight - 8 - fieldHeight - 8 - chatTop
                 : std::max(TRANSCRIPT_FLOOR, now.canvasHeight - readyTop - 8 - (chatTop + fieldHeight + 8));
        const float sendWidth = land ? 48 : 180;
        RectOf(fieldWell)->Place({0, land ? 0.0f : 1.0f}, {0, land ? 0.0f : 1.0f},
                                 {chatWidth - sendWidth - 8, fieldHeight}, {chatLeft, land ? 8 : -chatTop});
        typed->fontSize = static_cast<int>(28 * k);
        RectOf(typed)->Stretch(20 * k, 0, 20 * k, 0);
        placeholder->fontSize = static_cast<int>(28 * k);
        RectOf(placeholder)->Stretch(20 * k, 0, 20 * k, 0);
        RectOf(send)->Place({1, 0.5f}, {0, 0.5f}, {sendWidth, fieldHeight}, {8, 0});
        sendIcon->GetGameObject()->SetActive(land);
        sendLabel->GetGameObject()->SetActive(!land);

        if (land)
            RectOf(well)->Place({0, 0}, {0, 0}, {chatWidth, transcriptHeight},
                                {chatLeft, 8 + fieldHeight + 8});
        else
            RectOf(well)->Place({0, 1}, {0, 1}, {chatWidth, transcriptHeight},
                                {chatLeft, -(chatTop + fieldHeight + 8)});
        transcript->fontSize = static_cast<int>(26 * k);
        // The transcript's height follows its text (ChatMessageArea); a shown one refits.
        if (well->GetGameObject()->ActiveInHierarchy()) area->Refresh();

        // Emoji board: five columns of four rows (ten of two in landscape).
        const int columns = land ? 10 : 5;
        const int rows = EMOJI_COUNT / columns;
        const float cell = land ? 40 : 96;
        const Vector2 boardSize{columns * cell + 24, rows * cell + 24};
        RectOf(board)->Place({1, 0}, {1, 0}, boardSize, {land ? -8.0f : -18.0f, lowerEdge});
        for (int i = 0; i < EMOJI_COUNT; ++i) {
            emojiLabels[i]->fontSize = static_cast<int>(cell * 0.62f);
            RectOf(emojiLabels[i])
                ->Place({0, 1}, {0, 1}, {cell, cell},
                        {12 + (i % columns) * cell, -12 - (i / columns) * cell});
        }
    };
    platform::LayoutRule::Add(room->GetGameObject(), place);
    auto* watch = room->AddComponent<RoomLayoutWatch>();
    watch->chatOpen = [well] { return well->GetGameObject()->ActiveSelf(); };
    watch->badgeShown = [badge] { return badge->GetGameObject()->ActiveSelf(); };
    watch->place = place;

    (void)dialogs;
    return screen;
}

}  // namespace game_scene
