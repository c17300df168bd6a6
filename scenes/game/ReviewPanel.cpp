// The review bar's contents. Portrait: the win-chance curve (or the Analyse control, or the
// progress bar with Stop) along the top, the current move's mark and the line toggle under
// it, then the detail line with the caption, and a row of step, replay and next buttons.
// Landscape: the same pieces stacked in a column of its own at the right edge, the board
// between the two columns.
// The bar rests clear of the player panels (above the player's in portrait), so the names,
// clocks and scores stay in view; it slides out from behind its resting edge.
#include <algorithm>

#include "board/HintAdvisor.h"
#include "board/ReviewController.h"
#include "board/WinChanceCurve.h"
#include "platform/ui/RectMask.h"
#include "scenes/game/GameSceneParts.h"
#include "scenes/ui/Widgets.h"

using platform::Button;
using platform::RectTransform;
using platform::Text;
using platform::TextAnchor;
using platform::Transform;
using platform::Vector2;

namespace game_scene {
namespace {

constexpr float PORTRAIT_HEIGHT = 262;
constexpr float LANDSCAPE_HEIGHT = 336;   // the column's pieces need it all; a lower screen scales it
constexpr float SIDE_COLUMN_WIDTH = 222;  // as the HUD's landscape column
constexpr float PANEL_GAP = 6;            // as the HUD's
constexpr float TOP_PANEL_EDGE = 160;     // the opponent's panel reaches this far down from the top
constexpr float STONE_CLEARANCE = 4;
constexpr float HIDDEN_BELOW = 45;        // portrait: how far the hidden bar's art reaches under the bar
constexpr float SLIDE_FROM_HEIGHT = 112;  // portrait: the hidden bar's top sits this high
constexpr platform::Color TRACK = platform::Color::FromBytes(8, 24, 28, 200);

RectTransform* RectOf(platform::Component* c) {
    return c->GetComponent<RectTransform>();
}

Button* RoundButton(Transform* parent, const std::string& name, const std::string& icon, Vector2 anchor,
                    Vector2 position, float size) {
    Button* button = ui::MakeButton(parent, name, icon, "", ui::ButtonStyle::Round);
    RectOf(button)->Place(anchor, {0.5f, 0.5f}, {size, size}, position);
    return button;
}

// A text button whose label the controller writes (not localized by key).
Button* TextButton(Transform* parent, const std::string& name, ui::ButtonStyle style, int fontSize,
                   Text** label) {
    Button* button = ui::MakeButton(parent, name, "", "", style);
    platform::Color ink = style == ui::ButtonStyle::Primary ? ui::colors::INK : ui::colors::CREAM;
    *label = ui::MakeLabel(button->GetTransform(), "Label", "", fontSize, ink);
    (*label)->bold = true;
    (*label)->wrap = false;
    RectOf(*label)->Stretch(12, 4, 12, 4);
    return button;
}

struct Slots {
    // Each piece's anchor, pivot, size and position inside the bar.
    struct Slot {
        Vector2 anchor, pivot, size, position;
    };
    Slot curve, analyse, progress, moveText, line, detail, caption;
    Slot steps[4], replay, next;
    int moveFont, detailFont, captionFont, buttonFont;
    float stopSize;
    bool wrapMove;  // the mark may go on a second line (the narrow column)
};

Slots PortraitSlots() {
    Slots s;
    const float curveTop = -10, curveHeight = 92;
    s.curve = {{0.5f, 1}, {0.5f, 1}, {702, curveHeight}, {0, curveTop}};
    s.analyse = {{0.5f, 1}, {0.5f, 0.5f}, {320, 76}, {0, curveTop - curveHeight / 2}};
    s.progress = {{0.5f, 1}, {0.5f, 0.5f}, {560, 72}, {0, curveTop - curveHeight / 2}};
    s.moveText = {{0, 1}, {0, 0.5f}, {440, 44}, {26, -128}};
    s.line = {{1, 1}, {1, 0.5f}, {252, 50}, {-24, -128}};
    s.detail = {{0, 1}, {0, 0.5f}, {430, 34}, {26, -166}};
    s.caption = {{1, 1}, {1, 0.5f}, {262, 34}, {-26, -166}};
    const float row = 44, size = 70;
    for (int i = 0; i < 4; ++i) s.steps[i] = {{0.5f, 0}, {0.5f, 0.5f}, {size, size}, {-300.0f + i * 92, row}};
    s.replay = {{0.5f, 0}, {0.5f, 0.5f}, {size, size}, {186, row}};
    s.next = {{0.5f, 0}, {0.5f, 0.5f}, {size, size}, {294, row}};
    s.moveFont = 28;
    s.detailFont = 21;
    s.captionFont = 21;
    s.buttonFont = 24;
    s.stopSize = 62;
    s.wrapMove = false;
    return s;
}

Slots LandscapeSlots(float height) {
    Slots s;
    const float w = SIDE_COLUMN_WIDTH - 16;
    // From the top: caption, curve, mark (two lines at most), detail (two lines at most), line
    // toggle; from the bottom: the step row, then replay and next. The curve takes what is left.
    s.caption = {{0.5f, 1}, {0.5f, 1}, {w, 26}, {0, -6}};
    const float curveTop = -34, curveHeight = std::clamp(height - 286, 48.0f, 84.0f);
    s.curve = {{0.5f, 1}, {0.5f, 1}, {w, curveHeight}, {0, curveTop}};
    s.analyse = {{0.5f, 1}, {0.5f, 0.5f}, {180, 50}, {0, curveTop - curveHeight / 2}};
    s.progress = {{0.5f, 1}, {0.5f, 0.5f}, {w, 50}, {0, curveTop - curveHeight / 2}};
    const float below = curveTop - curveHeight;
    s.moveText = {{0.5f, 1}, {0.5f, 1}, {w, 54}, {0, below - 4}};
    s.detail = {{0.5f, 1}, {0.5f, 1}, {w, 48}, {0, below - 60}};
    s.line = {{0.5f, 1}, {0.5f, 1}, {180, 34}, {0, below - 110}};
    for (int i = 0; i < 4; ++i) s.steps[i] = {{0.125f + 0.25f * i, 0}, {0.5f, 0.5f}, {44, 44}, {0, 80}};
    s.replay = {{0.5f, 0}, {0.5f, 0.5f}, {46, 46}, {-36, 30}};
    s.next = {{0.5f, 0}, {0.5f, 0.5f}, {46, 46}, {36, 30}};
    s.moveFont = 18;
    s.detailFont = 15;
    s.captionFont = 17;
    s.buttonFont = 16;
    s.stopSize = 50;
    s.wrapMove = true;
    return s;
}

// A plain coloured rectangle (no picture).
platform::Image* PlainImage(Transform* parent, const std::string& name, platform::Color colour) {
    platform::Image* image = ui::MakeRect(parent, name)->AddComponent<platform::Image>();
    image->color = colour;
    image->raycastTarget = false;
    return image;
}

}  // namespace

float ReviewBarHeight(const Layout& layout) {
    return layout.landscape ? LANDSCAPE_HEIGHT : PORTRAIT_HEIGHT;
}

// Landscape: the column scaled down, about its lower right corner, to the height above the
// banner (very wide screens, a tall banner); portrait: 1.
static float BarScale(const Layout& layout) {
    if (!layout.landscape) return 1;
    return std::clamp((layout.canvasHeight - layout.bannerReserve) / LANDSCAPE_HEIGHT, 0.1f, 1.0f);
}

// Canvas height of the bar's lower edge at rest: above the player's panel in portrait, the
// screen's lower edge in the right-hand column of landscape.
static float RestBottom(const Layout& layout) {
    if (layout.landscape) return 0;
    return layout.barHeight + PANEL_GAP + layout.panelHeight + PANEL_GAP;
}

void PlaceReviewBar(const Layout& layout, RectTransform* barRect, RectTransform* rest,
                    UIMatchReviewBar* bar) {
    const float height = ReviewBarHeight(layout);
    const float y = barRect->GetAnchoredPosition().y;  // the bar may be showing
    if (layout.landscape) {
        // Flush with the right edge (the slide keeps x at 0), hidden below the screen.
        const float scale = BarScale(layout);
        barRect->Place({1, 0}, {1, 0}, {SIDE_COLUMN_WIDTH, height}, {0, y});
        barRect->GetTransform()->localScale = {scale, scale, 1};
        rest->Place({1, 0}, {1, 0}, {SIDE_COLUMN_WIDTH, 0},
                    {0, RestBottom(layout) - UIMatchReviewBar::SHOWN_OFFSET});
        bar->bottom = -height * scale - STONE_CLEARANCE;
    } else {
        barRect->Place({0.5f, 0}, {0.5f, 0}, {750, height}, {0, y});
        barRect->GetTransform()->localScale = {1, 1, 1};
        rest->Place({0.5f, 0}, {0.5f, 0}, {750, 0}, {0, RestBottom(layout) - UIMatchReviewBar::SHOWN_OFFSET});
        bar->bottom = -height + SLIDE_FROM_HEIGHT - HIDDEN_BELOW;  // its top hidden behind the bottom bar
    }
    // Drawn only above its resting edge: it slides out from behind that edge, never over the
    // player's panel or the bottom bar (the landscape column slides in from the screen's edge).
    Transform* group = barRect->GetTransform()->GetParent();
    Transform* found = group ? group->Find("ReviewReveal") : nullptr;
    RectTransform* reveal = found ? found->GetGameObject()->GetComponent<RectTransform>()
                                  : ui::MakeRect(group ? group : barRect->GetTransform(), "ReviewReveal");
    reveal->Stretch(0, RestBottom(layout), 0, 0);
    platform::RectMask* mask = barRect->GetComponent<platform::RectMask>();
    if (!mask) mask = barRect->AddComponent<platform::RectMask>();
    mask->area = reveal;
}

ReviewBoardFit ReviewBoardPlace(const Layout& layout) {
    ReviewBoardFit fit;
    if (layout.landscape) {
        // Between the panels' column on the left and the bar's on the right.
        const float left = SIDE_COLUMN_WIDTH + STONE_CLEARANCE;
        fit.stones = {
            left, STONE_CLEARANCE,
            platform::Canvas::REFERENCE_WIDTH - SIDE_COLUMN_WIDTH * BarScale(layout) - STONE_CLEARANCE - left,
            layout.canvasHeight - 2 * STONE_CLEARANCE};
        return fit;
    }
    // Above the bar, below the opponent's panel.
    const float low = RestBottom(layout) + PORTRAIT_HEIGHT + STONE_CLEARANCE;
    const float high = layout.canvasHeight - TOP_PANEL_EDGE - STONE_CLEARANCE;
    fit.stones = {0, low, platform::Canvas::REFERENCE_WIDTH, std::max(high - low, 1.0f)};
    return fit;
}

void BuildReviewPanel(const Layout& layout, RectTransform* barRect, UIMatchReviewBar* bar,
                      ReviewController* review) {
    Transform* rv = barRect->GetTransform();
    const bool land = layout.landscape;
    const Slots s = land ? LandscapeSlots(ReviewBarHeight(layout)) : PortraitSlots();

    bar->reviewText =
        ui::MakeLocalizedLabel(rv, "Caption", ui::TextKey("match_review"), s.captionFont, ui::colors::CREAM,
                               land ? TextAnchor::MiddleCenter : TextAnchor::MiddleRight);
    bar->reviewText->wrap = false;
    review->caption = bar->reviewText;

    // The curve, drawn once analysed; the Analyse control and the progress take its place before.
    platform::RectTransform* curveRect = ui::MakeRect(rv, "Curve");
    auto* curveImage = curveRect->AddComponent<platform::RawImage>();
    review->curve = curveRect->AddComponent<WinChanceCurve>();
    review->curve->image = curveImage;
    review->curve->targetGraphic = curveImage;
    review->curve->colors.pressedColor = platform::Color::White();  // the rule shows the tap
    review->curve->colors.highlightedColor = platform::Color::White();
    review->curve->onPick.AddListener([review](int count) { review->JumpTo(count); });
    curveRect->GetGameObject()->SetActive(false);

    review->analyseButton = ui::MakeButton(rv, "AnalyseButton", "", ui::TextKey("analysis_analyse"),
                                           ui::ButtonStyle::Primary, s.buttonFont + 6);
    ui::OnClick(review->analyseButton, [review] { review->OnAnalyse(); });

    RectTransform* progress = ui::MakeRect(rv, "Progress");
    Transform* p = progress->GetTransform();
    platform::Image* track = PlainImage(p, "Track", TRACK);
    platform::Image* fill = PlainImage(track->GetTransform(), "Fill", ui::colors::AMBER);
    RectTransform* fillRect = fill->GetRect();
    fillRect->anchorMin = {0, 0};
    fillRect->anchorMax = {0, 1};
    fillRect->pivot = {0, 0.5f};
    fillRect->sizeDelta = {0, 0};
    fillRect->SetAnchoredPosition({0, 0});
    review->progressFill = fillRect;
    Button* stop = RoundButton(p, "StopButton", "icon_stop", {1, 0.5f}, {-s.stopSize / 2, 0}, s.stopSize);
    ui::OnClick(stop, [review] { review->OnStop(); });
    review->progress = progress->GetGameObject();
    review->progress->SetActive(false);

    review->moveText = ui::MakeLabel(rv, "MoveText", "", s.moveFont, ui::colors::CREAM,
                                     land ? TextAnchor::MiddleCenter : TextAnchor::MiddleLeft);
    review->moveText->bold = true;
    review->moveText->wrap = s.wrapMove;
    review->detailText = ui::MakeLabel(rv, "DetailText", "", s.detailFont, ui::colors::AMBER,
                                       land ? TextAnchor::MiddleCenter : TextAnchor::MiddleLeft);

    review->lineButton =
        TextButton(rv, "LineButton", ui::ButtonStyle::Secondary, s.buttonFont, &review->lineLabel);
    ui::OnClick(review->lineButton, [review] { review->OnToggleLine(); });
    review->lineButton->GetGameObject()->SetActive(false);

    const char* stepNames[] = {"FirstButton", "BackButton", "ForwardButton", "LastButton"};
    const char* stepIcons[] = {"icon_step_first", "icon_step_back", "icon_step_forward", "icon_step_last"};
    Button* steps[4];
    for (int i = 0; i < 4; ++i) {
        steps[i] = RoundButton(rv, stepNames[i], stepIcons[i], s.steps[i].anchor, s.steps[i].position,
                               s.steps[i].size.x);
    }
    ui::OnClick(steps[0], [review] { review->OnFirst(); });
    ui::OnClick(steps[1], [review] { review->OnBack(); });
    ui::OnClick(steps[2], [review] { review->OnForward(); });
    ui::OnClick(steps[3], [review] { review->OnLast(); });

    Button* replay =
        RoundButton(rv, "ReplayButton", "icon_replay", s.replay.anchor, s.replay.position, s.replay.size.x);
    Button* next = RoundButton(rv, "NextButton", "icon_next", s.next.anchor, s.next.position, s.next.size.x);
    ui::OnClick(replay, [bar] { bar->OnPreviewMatch(); });
    ui::OnClick(next, [bar] { bar->OnNextMatch(); });
    bar->review = review;
    review->bar = bar;
    PlaceReviewPanel(layout, barRect);  // every piece into its slot, as after a resize
}

// After a resize: the same pieces, found by name, put in the slots of the new shape.
void PlaceReviewPanel(const Layout& layout, RectTransform* barRect) {
    Transform* rv = barRect->GetTransform();
    const bool land = layout.landscape;
    const Slots s = land ? LandscapeSlots(ReviewBarHeight(layout)) : PortraitSlots();
    auto piece = [rv](const char* name) -> RectTransform* {
        Transform* t = rv->Find(name);
        return t ? t->GetGameObject()->GetComponent<RectTransform>() : nullptr;
    };
    auto put = [&](const char* name, const Slots::Slot& slot) {
        if (RectTransform* r = piece(name)) r->Place(slot.anchor, slot.pivot, slot.size, slot.position);
    };
    auto text = [&](const char* name, int font, TextAnchor portrait) {
        RectTransform* r = piece(name);
        Text* label = r ? r->GetComponent<Text>() : nullptr;
        if (!label) return;
        label->fontSize = font;
        label->alignment = land ? TextAnchor::MiddleCenter : portrait;
    };
    put("Caption", s.caption);
    text("Caption", s.captionFont, TextAnchor::MiddleRight);
    put("Curve", s.curve);
    put("AnalyseButton", s.analyse);
    put("Progress", s.progress);
    put("MoveText", s.moveText);
    text("MoveText", s.moveFont, TextAnchor::MiddleLeft);
    if (RectTransform* r = piece("MoveText")) r->GetComponent<Text>()->wrap = s.wrapMove;
    put("DetailText", s.detail);
    text("DetailText", s.detailFont, TextAnchor::MiddleLeft);
    put("LineButton", s.line);
    const char* stepNames[] = {"FirstButton", "BackButton", "ForwardButton", "LastButton"};
    for (int i = 0; i < 4; ++i) put(stepNames[i], s.steps[i]);
    put("ReplayButton", s.replay);
    put("NextButton", s.next);
    if (RectTransform* progress = piece("Progress")) {
        Transform* p = progress->GetTransform();
        if (Transform* track = p->Find("Track"))
            track->GetGameObject()->GetComponent<RectTransform>()->Place(
                {0, 0.5f}, {0, 0.5f}, {s.progress.size.x - s.stopSize - 16, land ? 14.0f : 22.0f}, {0, 0});
        if (Transform* stop = p->Find("StopButton"))
            stop->GetGameObject()->GetComponent<RectTransform>()->Place(
                {1, 0.5f}, {0.5f, 0.5f}, {s.stopSize, s.stopSize}, {-s.stopSize / 2, 0});
    }
}

}  // namespace game_scene
