// The HUD of the game scene: the background, both player panels, the bottom bar, the result
// labels and the review bar. Portrait puts the panels above and below the board; landscape
// stacks them in the column left of the board (the board camera sits right of centre there).
#include <algorithm>
#include <array>
#include <memory>

#include "board/BoardManager.h"
#include "data/Localization.h"
#include "match/AvatarFlash.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Application.h"
#include "platform/ui/LayoutRule.h"
#include "scenes/game/GameSceneParts.h"
#include "scenes/game/ResultCard.h"
#include "scenes/ui/Widgets.h"
#include "services/AdmobAffectedObject.h"
#include "shell/AudioClient.h"
#include "shell/AudioManager.h"

using platform::Button;
using platform::RectTransform;
using platform::Text;
using platform::TextAnchor;
using platform::Transform;
using platform::Vector2;

namespace game_scene {
namespace {

constexpr float SIDE_COLUMN_WIDTH = 222;  // landscape: canvas units left of the board
constexpr float LAND_BAR_ROW = 72;
constexpr float ONLINE_BUTTON_SPACING = 92;  // portrait: eight buttons across the 750-wide bar
constexpr float PANEL_GAP = 6;
constexpr float BOARD_HALF_WORLD = 4;        // the board picture spans 8 world units
constexpr float FIRST_ROW_EDGE = 3.75f / 4;  // the first row's cells end 3.75 of the board's 4 half-units
constexpr float MAX_BANNER_SHIFT = 190;      // canvas units the board may rise for a banner
constexpr platform::Color REVIEW_BACKDROP = platform::Color::FromBytes(20, 48, 54);
// Result labels are read over the light wood: deep tones, not the HUD's light ones.
constexpr platform::Color WIN_COLOUR = platform::Color::FromBytes(16, 92, 100);
constexpr platform::Color LOSS_COLOUR = platform::Color::FromBytes(128, 38, 28);

void Place(RectTransform* rt, Vector2 anchor, Vector2 pivot, Vector2 size, Vector2 position) {
    rt->Place(anchor, pivot, size, position);
}
RectTransform* RectOf(platform::Component* c) {
    return c->GetComponent<RectTransform>();
}

// A panel's geometry and type sizes for the layout: run when built and after every resize.
void PlacePanel(const OpponentView& view, bool upper, const Layout& layout) {
    RectTransform* rt =
        RectOf(view.name)->GetTransform()->GetParent()->GetGameObject()->GetComponent<RectTransform>();
    const bool land = layout.landscape;
    const float height = land ? layout.landPanelHeight : layout.panelHeight;
    // Landscape stacks the column from the bottom: bar, player, opponent.
    const float landY = upper ? layout.landPlayerY + height + PANEL_GAP : layout.landPlayerY;
    if (land)
        Place(rt, {0, 0}, {0, 0}, {SIDE_COLUMN_WIDTH - 2 * PANEL_GAP, height}, {PANEL_GAP, landY});
    else if (upper)
        Place(rt, {0.5f, 1}, {0.5f, 1}, {714, 124}, {0, -36});
    else
        Place(rt, {0.5f, 0}, {0.5f, 0}, {714, height}, {0, layout.barHeight + PANEL_GAP});

    const float avatarSize = land ? layout.landAvatarSize : upper ? 104 : layout.avatarSize;
    Place(RectOf(view.avatar), {0, land ? 1.0f : 0.5f}, {0, land ? 1.0f : 0.5f}, {avatarSize, avatarSize},
          {12, land ? -12.0f : 0.0f});
    const float textLeft = 12 + avatarSize + 14;
    RectTransform* stone = rt->GetTransform()->Find("Stone")->GetGameObject()->GetComponent<RectTransform>();
    view.name->fontSize = land ? 20 : 32;
    view.time->fontSize = land ? 26 : 30;
    view.score->fontSize = land ? 44 : 60;
    if (land) {
        // Narrow column: clock and counter beside the picture, the name on a row beneath.
        Place(RectOf(view.time), {0, 1}, {0, 0.5f}, {90, 40}, {textLeft, -34});
        Place(RectOf(view.score), {1, 1}, {1, 0.5f}, {60, 56}, {-12, -34});
        Place(stone, {0, 0}, {0, 0.5f}, {26, 26}, {14, 32});
        Place(RectOf(view.name), {0, 0}, {0, 0.5f}, {156, 40}, {46, 32});
    } else {
        Place(stone, {0, 0.5f}, {0, 0.5f}, {30, 30}, {textLeft, 26});
        Place(RectOf(view.name), {0, 0.5f}, {0, 0.5f}, {380, 40}, {textLeft + 38, 26});
        Place(RectOf(view.time), {0, 0.5f}, {0, 0.5f}, {140, 40}, {textLeft, -24});
        Place(RectOf(view.score), {1, 0.5f}, {1, 0.5f}, {140, 90}, {-24, 0});
    }
    Place(RectOf(view.gold)->GetTransform()->GetParent()->GetGameObject()->GetComponent<RectTransform>(),
          {1, land ? 1.0f : 0.0f}, {1, land ? 1.0f : 0.0f}, {160, 40},
          {land ? -8.0f : -180.0f, land ? -60.0f : 8.0f});
}

// One player panel. `upper` is the opponent's (black stone), the other the local player's.
// PlacePanel lays it out.
OpponentView BuildPanel(Transform* parent, const std::string& name, bool upper) {
    OpponentView view;
    platform::Image* card = ui::MakePanel(parent, name, "panel_dark");
    Transform* t = card->GetTransform();

    RectTransform* avatarRect = ui::MakeRect(t, "Avatar");
    view.avatar = avatarRect->AddComponent<platform::RawImage>();
    view.avatar->texture =
        platform::Texture2D::Load(upper ? "art/avatar_friend.png" : "art/avatar_default.png");

    // The turn flash: an amber ring at the avatar's corner that pulses while this side moves.
    platform::Image* flash = ui::MakeImage(avatarRect->GetTransform(), "Flash", "last_move_mark");
    Place(RectOf(flash), {1, 1}, {0.5f, 0.5f}, {34, 34}, {-6, -6});
    flash->raycastTarget = false;
    view.flash = flash->AddComponent<AvatarFlash>();
    flash->GetGameObject()->SetActive(false);  // UpdateFlashAvatar shows the side to move

    platform::Image* stone = ui::MakeImage(t, "Stone", upper ? "hud_stone_black" : "hud_stone_white");
    stone->raycastTarget = false;
    view.name = ui::MakeLabel(t, "Name", "", 32, ui::colors::CREAM, TextAnchor::MiddleLeft);
    view.name->wrap = false;
    view.time = ui::MakeLabel(t, "Clock", "00:00", 30, ui::colors::AMBER, TextAnchor::MiddleLeft);
    view.score = ui::MakeLabel(t, "Score", "0", 60, ui::colors::CREAM, TextAnchor::MiddleRight);
    view.score->bold = true;
    if (!upper) {
        auto* you = view.name->AddComponent<Localization>();
        you->key = ui::TextKey("you");
    }

    RectTransform* goldRow = ui::MakeRect(t, "GoldRow");
    platform::Image* coin = ui::MakeImage(goldRow->GetTransform(), "Icon", "icon_star");
    Place(RectOf(coin), {0, 0.5f}, {0, 0.5f}, {32, 32}, {0, 0});
    view.gold =
        ui::MakeLabel(goldRow->GetTransform(), "Gold", "0", 26, ui::colors::AMBER, TextAnchor::MiddleLeft);
    Place(RectOf(view.gold), {0, 0.5f}, {0, 0.5f}, {120, 36}, {38, 0});
    view.goldRow = goldRow->GetGameObject();
    view.goldRow->SetActive(false);  // the online room shows it

    // The turn marks, over everything on the card; UpdateFlashAvatar shows one of the two.
    platform::Image* shade = ui::MakePanel(t, "WaitShade", "panel_dark");
    shade->raycastTarget = false;
    shade->color = platform::Color(0, 0, 0, 0.45f);
    RectOf(shade)->Stretch();
    view.waitShade = shade->GetGameObject();
    view.waitShade->SetActive(false);
    platform::Image* frame = ui::MakePanel(t, "TurnFrame", "turn_frame");
    frame->raycastTarget = false;
    RectOf(frame)->Stretch(-4, -4, -4, -4);
    view.turnFrame = frame->GetGameObject();
    view.turnFrame->SetActive(false);
    return view;
}

Button* BarButton(Transform* bar, const std::string& name, const std::string& icon, Vector2 anchor,
                  Vector2 position, float size) {
    Button* button = ui::MakeButton(bar, name, icon, "", ui::ButtonStyle::Round);
    Place(RectOf(button), anchor, {0.5f, 0.5f}, {size, size}, position);
    return button;
}

Text* ResultLabel(Transform* parent, const std::string& name, const char* key, platform::Color colour) {
    Text* label = ui::MakeLocalizedLabel(parent, name, key, 92, colour);
    label->bold = true;
    Place(RectOf(label), {0.5f, 0.5f}, {0.5f, 0.5f}, {680, 150}, {0, 0});
    label->GetGameObject()->SetActive(false);
    return label;
}

// The cloth behind the board. In portrait the board hides the middle of it whatever the
// banner does, so only the bands above and below are drawn (a software renderer pays for
// every covered pixel).
// Laid out again after a resize: the bands follow the board's height on the canvas.
void PlaceBackgroundBands(Transform* root, const Layout& layout) {
    platform::SpritePtr art = ui::LoadArt("game_bg");
    for (Transform* child : root->Children()) child->GetGameObject()->SetActive(false);
    auto band = [&](const std::string& name, float from, float to) {
        Transform* existing = root->Find(name);
        platform::Image* image = existing ? existing->GetGameObject()->GetComponent<platform::Image>()
                                          : ui::MakeImage(root, name, "game_bg");
        image->GetGameObject()->SetActive(true);
        image->raycastTarget = false;
        RectTransform* rt = RectOf(image);
        rt->anchorMin = {0, from / layout.canvasHeight};
        rt->anchorMax = {1, to / layout.canvasHeight};
        rt->sizeDelta = {0, 0};
        rt->SetAnchoredPosition({0, 0});
        if (art && art->texture) {
            auto part = std::make_shared<platform::Sprite>(*art);
            float rows = art->rect.height;
            part->rect.y = art->rect.y + rows * from / layout.canvasHeight;
            part->rect.height = rows * (to - from) / layout.canvasHeight;
            image->sprite = part;
        }
    };
    // The board covers the middle band only where it is as wide as the screen.
    const bool boardCoversWidth = 2 * layout.boardHalfHeight >= platform::Canvas::REFERENCE_WIDTH;
    if (layout.landscape || !boardCoversWidth) {
        band("Picture", 0, layout.canvasHeight);
        return;
    }
    const float centre = layout.canvasHeight / 2;
    const float hiddenFrom = centre - layout.boardHalfHeight + MAX_BANNER_SHIFT;
    const float hiddenTo = centre + layout.boardHalfHeight - 4;
    if (hiddenTo <= hiddenFrom) {
        band("Picture", 0, layout.canvasHeight);
        return;
    }
    band("Lower", 0, hiddenFrom);
    band("Upper", hiddenTo, layout.canvasHeight);
}

}  // namespace

Layout CurrentLayout() {
    Layout layout;
    int w = platform::Screen::Width(), h = platform::Screen::Height();
    layout.landscape = w > 0 && h < w;
    layout.online = BoardManager::chessMode == ChessMode::Online;
    layout.canvasHeight = w > 0 ? platform::Canvas::REFERENCE_WIDTH * h / w : 1334;
    layout.bannerReserve = ui::BannerReserve();
    if (w > 0 && !layout.landscape) {
        // The board camera's start size (CameraConfig) in canvas units per world unit.
        float aspect = static_cast<float>(h) / w;
        float size =
            CameraConfig::START_SIZE / CameraConfig::SCREEN_HEIGHT * CameraConfig::SCREEN_WIDTH / w * h;
        if (aspect < 1.5f) size += 1.3f;
        layout.boardHalfHeight = BOARD_HALF_WORLD * layout.canvasHeight / (2 * size);
        // Below the first row's cells there must be room for the bar and the player's panel.
        float firstRowEdge = layout.canvasHeight / 2 - layout.boardHalfHeight * FIRST_ROW_EDGE;
        if (firstRowEdge < layout.barHeight + PANEL_GAP + layout.panelHeight) {
            layout.barHeight = 100;
            layout.panelHeight = 96;
            layout.avatarSize = 80;
        }
    }
    if (layout.landscape) {
        layout.landBarHeight = layout.online ? 2 * LAND_BAR_ROW : LAND_BAR_ROW;
        // The review bar has a column of its own at the right edge: the panels sit on the bar.
        layout.landPlayerY = layout.landBarHeight + PANEL_GAP;
        // The column rises above the banner (its place is kept while it loads).
        const float available = layout.canvasHeight - layout.bannerReserve;
        float roomy = layout.landPlayerY + 2 * (layout.landPanelHeight + PANEL_GAP);
        if (available < roomy) {
            float fit = (available - layout.landBarHeight - 3 * PANEL_GAP) / 2;
            layout.landPanelHeight = std::min(layout.landPanelHeight, fit);
            layout.landAvatarSize = std::min(layout.landAvatarSize, layout.landPanelHeight - 64);
            layout.landPlayerY = layout.landBarHeight + PANEL_GAP;
        }
    }
    return layout;
}

Hud BuildHud(const Layout& layout, UIManager* controller, platform::Canvas* canvas) {
    Hud hud;
    platform::Canvas* background = ui::MakeCanvas("Background", -1);
    Transform* backgroundRoot = background->GetTransform();
    platform::LayoutRule::Add(background->GetGameObject(),
                              [backgroundRoot] { PlaceBackgroundBands(backgroundRoot, CurrentLayout()); });

    Transform* root = canvas->GetTransform();
    // Everything along the bottom edge moves up together when the ad banner shows.
    RectTransform* bottomGroup = ui::MakeRect(root, "Bottom");
    bottomGroup->anchorMin = {0, 0};
    bottomGroup->anchorMax = {1, 1};
    bottomGroup->pivot = {0.5f, 0.5f};
    bottomGroup->sizeDelta = {0, 0};
    bottomGroup->SetAnchoredPosition({0, 0});
    auto* bannerAware = bottomGroup->AddComponent<AdmobAffectedObject>();
    bannerAware->borderPadding = 0;  // the bar's own margin is enough
    Transform* bottom = bottomGroup->GetTransform();
    hud.opponent = BuildPanel(root, "TopPanel", true);
    {
        // Landscape has room only when the whole column rises with the banner.
        auto* rises = hud.opponent.name->GetTransform()
                          ->GetParent()
                          ->GetGameObject()
                          ->AddComponent<AdmobAffectedObject>();
        rises->borderPadding = 0;
        rises->onlyLandscape = true;
    }
    hud.me = BuildPanel(bottom, "BottomPanel", false);

    // Bottom bar: settings, undo, back, restart; the online room's extra buttons sit in a
    // second row and are hidden offline by UIGameBar.
    platform::Image* barImage = ui::MakePanel(bottom, "BottomBar", "bar_bottom");
    RectTransform* bar = RectOf(barImage);
    Transform* b = bar->GetTransform();
    Button* settings = BarButton(b, "SettingsButton", "icon_settings", {0.5f, 0.5f}, {0, 0}, 50);
    Button* undo = BarButton(b, "UndoButton", "icon_undo", {0.5f, 0.5f}, {0, 0}, 50);
    Button* back = BarButton(b, "BackButton", "icon_back", {0.5f, 0.5f}, {0, 0}, 50);
    Button* restart = BarButton(b, "RestartButton", "icon_restart", {0.5f, 0.5f}, {0, 0}, 50);
    Button* hint = nullptr;
    if (BoardManager::chessMode == ChessMode::SinglePlayer) {
        // A fifth button, the hint, beside undo: the row spreads to make room.
        hint = BarButton(b, "HintButton", "icon_hint", {0.5f, 0.5f}, {0, 0}, 50);
        RectTransform* hintLayer = ui::MakeRect(root, "Hint");
        hintLayer->Stretch();
        hud.hint = hintLayer->AddComponent<HintAdvisor>();
        hud.hint->ghosts = hintLayer->AddComponent<ReviewGhosts>();
        hud.hint->button = hint;
        ui::OnClick(hint, [advisor = hud.hint] { advisor->OnHint(); });
    }
    ui::OnClick(settings, [controller] { controller->OnSettingButton(); });
    ui::OnClick(undo, [controller] { controller->OnUndoButton(); });
    ui::OnClick(back, [controller] { controller->OnBackButton(); });
    ui::OnClick(restart, [controller] { controller->OnRestartButton(); });
    hud.bottomButton = {settings, undo, back, restart};

    hud.gameBar = bar->AddComponent<UIGameBar>();
    hud.gameBar->undoButton = undo;
    hud.gameBar->restartButton = restart;
    const char* onlineIcons[] = {"icon_search", "icon_draw", "icon_resign", "icon_chat", "icon_emoji"};
    const char* onlineNames[] = {"SearchButton", "DrawButton", "ResignButton", "ChatButton", "EmojiButton"};
    std::array<Button*, 5> online{};
    for (int i = 0; i < 5; ++i)
        online[i] = BarButton(b, onlineNames[i], onlineIcons[i], {0.5f, 1}, {(i - 2) * 120.0f, 60}, 80);
    hud.gameBar->searchOpponentButton = online[0];
    hud.gameBar->requestDrawButton = online[1];
    hud.gameBar->requestLoseButton = online[2];
    hud.gameBar->chatButton = online[3];
    hud.gameBar->emojiButton = online[4];

    // Result labels over the board's centre.
    RectTransform* results = ui::MakeRect(root, "Results");
    hud.resultObject = results->GetGameObject();
    Transform* r = results->GetTransform();
    hud.winText = ResultLabel(r, "WinText", ui::TextKey("you_win"), WIN_COLOUR);
    hud.lostText = ResultLabel(r, "LostText", ui::TextKey("you_lose"), LOSS_COLOUR);
    hud.drawText = ResultLabel(r, "DrawText", ui::TextKey("we_are_draw"), ui::colors::INK);
    // The result is shown on a card over the board; the labels above keep its state and timing.
    auto panelOf = [](const OpponentView& view) {
        return view.name->GetTransform()->GetParent()->GetGameObject()->GetComponent<RectTransform>();
    };
    hud.resultCard = ResultCard::Build(root, {hud.winText,
                                              hud.lostText,
                                              hud.drawText,
                                              hud.me,
                                              hud.opponent,
                                              {panelOf(hud.opponent), panelOf(hud.me), bar}});

    // Review bar, hidden until a result has been shown.
    RectTransform* reviewRect = ui::MakeRect(bottom, "ReviewBar");
    const bool land = layout.landscape;
    Transform* rv = reviewRect->GetTransform();
    // The bar rests over the board's edge: an opaque backdrop under its translucent art.
    RectTransform* backdropRect = ui::MakeRect(rv, "Backdrop");
    backdropRect->Stretch();
    backdropRect->AddComponent<platform::Image>()->color = REVIEW_BACKDROP;  // no picture: a plain panel
    RectOf(ui::MakePanel(rv, "Art", "review_bar"))->Stretch();
    UIMatchReviewBar* reviewBar = reviewRect->AddComponent<UIMatchReviewBar>();
    reviewBar->rect = reviewRect;
    // The bar rests SHOWN_OFFSET above this rectangle, clear of the player panels.
    RectTransform* rest = ui::MakeRect(bottom, "ReviewRest");
    reviewBar->bottomBar = rest;

    // Everything above that depends on the screen's shape, again after every resize.
    const OpponentView me = hud.me, opponent = hud.opponent;
    auto place = [=] {
        const Layout now = CurrentLayout();
        const bool landscape = now.landscape;
        PlacePanel(opponent, true, now);
        PlacePanel(me, false, now);
        if (landscape)
            Place(bar, {0, 0}, {0, 0}, {SIDE_COLUMN_WIDTH, now.landBarHeight}, {0, 0});
        else
            Place(bar, {0.5f, 0}, {0.5f, 0}, {750, now.barHeight}, {0, 0});
        const float round = now.barHeight - 32;
        if (now.online) {
            // The room hides restart: settings, undo, back and the five room buttons share the
            // bar, in one row in portrait and in two rows of four in the landscape column.
            Button* row[] = {settings, undo, back, online[0], online[1], online[2], online[3], online[4]};
            for (int i = 0; i < 8; ++i) {
                if (landscape)
                    Place(RectOf(row[i]), {0.125f + 0.25f * (i % 4), i < 4 ? 0.75f : 0.25f}, {0.5f, 0.5f},
                          {50, 50}, {0, 0});
                else
                    Place(RectOf(row[i]), {0.5f, 0.5f}, {0.5f, 0.5f}, {76, 76},
                          {(i - 3.5f) * ONLINE_BUTTON_SPACING, 0});
            }
        } else if (hint) {
            Button* row[] = {settings, undo, hint, back, restart};
            for (int i = 0; i < 5; ++i) {
                if (landscape)
                    Place(RectOf(row[i]), {0.1f + 0.2f * i, 0.5f}, {0.5f, 0.5f}, {42, 42}, {0, 0});
                else
                    Place(RectOf(row[i]), {0.5f, 0.5f}, {0.5f, 0.5f}, {round, round}, {(i - 2) * 150.0f, 0});
            }
        } else {
            Button* row[] = {settings, undo, back, restart};
            for (int i = 0; i < 4; ++i) {
                if (landscape)
                    Place(RectOf(row[i]), {0.125f + 0.25f * i, 0.5f}, {0.5f, 0.5f}, {50, 50}, {0, 0});
                else
                    Place(RectOf(row[i]), {0.5f, 0.5f}, {0.5f, 0.5f}, {round, round},
                          {(i - 1.5f) * 180.0f, 0});
            }
        }
        const float boardCentreX = landscape ? (SIDE_COLUMN_WIDTH + 750) / 2 - 375 : 0;
        Place(results, {0.5f, 0.5f}, {0.5f, 0.5f}, {700, 500}, {boardCentreX, 0});

        PlaceReviewBar(now, reviewRect, rest, reviewBar);
    };
    reviewRect->SetAnchoredPosition({0, -45});
    platform::LayoutRule::Add(root->GetGameObject(), place);
    // The review's logic and the ghost stones' numbers live on a layer over the whole HUD.
    RectTransform* reviewLayer = ui::MakeRect(root, "Review");
    reviewLayer->Stretch();
    hud.review = reviewLayer->AddComponent<ReviewController>();
    hud.review->ghosts = reviewLayer->AddComponent<ReviewGhosts>();
    hud.review->ghosts->labelLayer = reviewLayer->GetTransform();
    ReviewController* review = hud.review;
    platform::LayoutRule::Add(reviewLayer->GetGameObject(), [review] {
        review->stonesBand = ReviewBoardPlace(CurrentLayout()).stones;
        review->Refit();
    });
    BuildReviewPanel(layout, reviewRect, reviewBar, hud.review);
    // The shape the bar's contents were last placed for (BuildReviewPanel: the first one).
    auto placedLandscape = std::make_shared<bool>(land);
    platform::LayoutRule::Add(reviewRect->GetGameObject(), [=] {
        const Layout now = CurrentLayout();
        if (now.landscape != *placedLandscape) PlaceReviewPanel(now, reviewRect);
        *placedLandscape = now.landscape;
    });
    auto* appear = reviewRect->AddComponent<platform::AudioSource>();
    appear->clip = platform::AudioClip::Load(AudioManager::ClipPath(AudioListing::Select));
    reviewBar->dialogAppear = appear;
    reviewRect->AddComponent<AudioClient>()->audio = appear;
    reviewRect->GetGameObject()->SetActive(false);
    hud.reviewBar = reviewBar;
    return hud;
}

}  // namespace game_scene
