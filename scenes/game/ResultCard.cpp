#include "scenes/game/ResultCard.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "board/BoardManager.h"
#include "data/GameData.h"
#include "platform/app/ScriptDriver.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Application.h"
#include "platform/ui/Canvas.h"
#include "scenes/game/Celebration.h"
#include "scenes/game/GameSceneParts.h"
#include "scenes/game/ScriptWords.h"
#include "scenes/game/WinLineMarks.h"
#include "scenes/ui/Widgets.h"

using platform::Color;
using platform::Image;
using platform::Rect;
using platform::RectTransform;
using platform::Text;
using platform::TextAnchor;
using platform::Vector2;

namespace game_scene {
namespace {

constexpr float PANEL_WIDTH = 560;
constexpr float PANEL_HEIGHT = 204;
constexpr float RIBBON_HEIGHT = 112;
constexpr float RIBBON_Y = 42;
constexpr float TALLY_Y = -52;
constexpr float SLIDE = 56;  // canvas units the card rises while it comes in
constexpr float AREA_SHARE = 0.92f;
constexpr float TWO_FACES_SCALE = 0.86f;
// The ribbon's 9-slice insets (sprite pixels): its folded ends stay whole.
constexpr float RIBBON_ENDS = 120, RIBBON_RIMS = 40;

constexpr Color WOOD_INK = Color::FromBytes(90, 50, 22);
constexpr Color SHADOW = Color(0, 0, 0, 0.3f);
constexpr float SHADOW_BAND = 64;  // canvas units of the shadow's height

float EaseOut(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float u = 1 - t;
    return 1 - u * u * u;
}

Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
float Area(Rect r) {
    return r.width * r.height;
}
Rect Inset(Rect r, float by) {
    return {r.x + by, r.y + by, std::max(0.0f, r.width - 2 * by), std::max(0.0f, r.height - 2 * by)};
}
Rect Around(Vector2 centre, Vector2 size) {
    return {centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y};
}

// What is left of `area` beside `obstacle`: the largest of the four parts round it.
Rect Beside(Rect area, Rect obstacle) {
    if (Area(Intersect(area, obstacle)) <= 0) return area;
    float right = area.x + area.width, top = area.y + area.height;
    Rect parts[] = {{area.x, area.y, obstacle.x - area.x, area.height},
                    {obstacle.x + obstacle.width, area.y, right - obstacle.x - obstacle.width, area.height},
                    {area.x, area.y, area.width, obstacle.y - area.y},
                    {area.x, obstacle.y + obstacle.height, area.width, top - obstacle.y - obstacle.height}};
    Rect best{area.x, area.y, 0, 0};
    for (Rect p : parts)
        if (p.width > 0 && p.height > 0 && Area(p) > Area(best)) best = p;
    return best;
}

// Where a card of `size` rests in `region`: in its middle unless that covers `avoid` (the
// winning line); else just above or below it, the one nearer the middle; else wherever it
// covers least.
Vector2 PlaceIn(Rect region, Vector2 size, std::optional<Rect> avoid) {
    Vector2 middle = region.Center();
    if (!avoid) return middle;
    const float low = region.y + size.y / 2, high = region.y + region.height - size.y / 2;
    auto clampY = [&](float y) { return low > high ? middle.y : std::clamp(y, low, high); };
    const float candidates[] = {middle.y, clampY(avoid->y + avoid->height + size.y / 2),
                                clampY(avoid->y - size.y / 2)};
    Vector2 best = middle;
    float bestCover = 1e30f, bestDistance = 1e30f;
    for (float y : candidates) {
        float cover = Area(Intersect(Around({middle.x, y}, size), *avoid));
        float distance = std::fabs(y - middle.y);
        if (cover < bestCover - 1 || (cover <= bestCover + 1 && distance < bestDistance)) {
            best = {middle.x, y};
            bestCover = cover;
            bestDistance = distance;
        }
    }
    return best;
}

// The amber ribbon of a win, or its quiet slate twin for a loss or a draw, sliced so that
// its folded ends stay whole however wide it is.
platform::SpritePtr RibbonArt(bool festive) {
    static platform::SpritePtr cache[2];
    platform::SpritePtr& sprite = cache[festive ? 1 : 0];
    if (!sprite) {
        platform::SpritePtr art = ui::LoadArt(festive ? "ribbon" : "ribbon_muted");
        if (!art) return nullptr;
        sprite = std::make_shared<platform::Sprite>(*art);
        sprite->borderLeft = sprite->borderRight = RIBBON_ENDS;
        sprite->borderTop = sprite->borderBottom = RIBBON_RIMS;
    }
    return sprite;
}

platform::RectTransform* RectOf(platform::Component* c) {
    return c->GetComponent<RectTransform>();
}

void RegisterProperties() {
    static bool done = false;
    if (done) return;
    done = true;
    using platform::ScriptDriver;
    auto cardProperty = [](auto read) {
        return [read](platform::GameObject& o) -> std::optional<std::string> {
            if (auto* card = o.GetComponent<ResultCard>()) return read(*card);
            return std::nullopt;
        };
    };
    ScriptDriver::RegisterProperty("cardShowing",
                                   cardProperty([](ResultCard& c) { return Bool(c.IsShowing()); }));
    ScriptDriver::RegisterProperty("acrossTurned",
                                   cardProperty([](ResultCard& c) { return Bool(c.AcrossTurned()); }));
    ScriptDriver::RegisterProperty("winLine", cardProperty([](ResultCard& c) {
                                       std::string out;
                                       if (!c.Marks()) return out;
                                       for (const auto& [x, y] : c.Marks()->Crossings())
                                           out += (out.empty() ? "" : ",") + std::to_string(x) + " " +
                                                  std::to_string(y);
                                       return out;
                                   }));
}

}  // namespace

ResultCard::Face ResultCard::BuildFace(platform::Transform* parent, const std::string& name, bool turned) {
    Face face;
    face.turned = turned;
    face.root = ui::MakeRect(parent, name);
    face.root->anchorMin = face.root->anchorMax = {0, 0};
    face.root->sizeDelta = {DESIGN_WIDTH, FACE_HEIGHT};
    platform::Transform* t = face.root->GetTransform();
    if (turned) t->localEulerAngles = {0, 0, 180};
    auto keep = [&face](platform::Graphic* g) {
        g->raycastTarget = false;  // the board under the card stays free to pan and pinch
        face.graphics.push_back({g, g->color});
    };

    // The drop shadow: only its lower band, the part the card does not cover (a translucent
    // picture under the whole card would be blended pixel by pixel for nothing).
    Image* shadow = ui::MakePanel(t, "Shadow", "panel_dark");
    shadow->color = SHADOW;
    RectOf(shadow)->Place({0.5f, 0.5f}, {0.5f, 0}, {PANEL_WIDTH, SHADOW_BAND}, {0, -PANEL_HEIGHT / 2 - 10});
    keep(shadow);
    Image* panel = ui::MakePanel(t, "Panel", "panel");
    RectOf(panel)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {PANEL_WIDTH, PANEL_HEIGHT}, {0, 0});
    keep(panel);

    face.ribbon = ui::MakeImage(t, "Ribbon", "ribbon");
    face.ribbon->sprite = RibbonArt(true);
    face.ribbon->type = Image::Type::Sliced;
    RectOf(face.ribbon)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {DESIGN_WIDTH, RIBBON_HEIGHT}, {0, RIBBON_Y});
    keep(face.ribbon);
    // The band of the ribbon between its folded ends, a little above its middle.
    face.title = ui::MakeLabel(t, "Title", "", 58, WOOD_INK);
    face.title->bold = true;
    face.title->bestFit = true;
    face.title->wrap = false;
    face.title->minFontSize = 26;
    RectOf(face.title)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {420, 90}, {0, RIBBON_Y + 6});
    keep(face.title);

    face.tally = ui::MakeRect(t, "Tally");
    face.tally->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {300, 60}, {0, TALLY_Y});
    platform::Transform* row = face.tally->GetTransform();
    auto stone = [&](const std::string& n, float x) {
        Image* image = ui::MakeImage(row, n, "hud_stone_white");
        RectOf(image)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {44, 44}, {x, 0});
        keep(image);
        return image;
    };
    auto count = [&](const std::string& n, float x, TextAnchor anchor) {
        Text* label = ui::MakeLabel(row, n, "0", 48, ui::colors::INK, anchor);
        label->bold = true;
        label->bestFit = true;
        label->wrap = false;
        RectOf(label)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {88, 60}, {x, 0});
        keep(label);
        return label;
    };
    face.firstStone = stone("FirstStone", -124);
    face.firstCount = count("FirstCount", -56, TextAnchor::MiddleRight);
    face.dash = ui::MakeLabel(row, "Dash", ":", 44, ui::colors::INK);
    face.dash->bold = true;
    RectOf(face.dash)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {24, 60}, {0, 3});
    keep(face.dash);
    face.secondCount = count("SecondCount", 56, TextAnchor::MiddleLeft);
    face.secondStone = stone("SecondStone", 124);

    face.points = ui::MakeRect(t, "Points");
    face.points->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {150, 60}, {170, TALLY_Y});
    Image* star = ui::MakeImage(face.points->GetTransform(), "Star", "icon_star");
    RectOf(star)->Place({0, 0.5f}, {0, 0.5f}, {44, 44}, {0, 0});
    keep(star);
    face.pointsValue = ui::MakeLabel(face.points->GetTransform(), "Value", "", 40,
                                     Color::FromBytes(184, 100, 28), TextAnchor::MiddleLeft);
    face.pointsValue->bold = true;
    face.pointsValue->bestFit = true;
    face.pointsValue->wrap = false;
    RectOf(face.pointsValue)->Place({0, 0.5f}, {0, 0.5f}, {100, 56}, {50, 0});
    keep(face.pointsValue);

    face.root->GetGameObject()->SetActive(false);
    return face;
}

ResultCard* ResultCard::Build(platform::Transform* hud, const Sources& sources) {
    RegisterProperties();
    RectTransform* layer = ui::MakeRect(hud, "ResultCard");
    layer->Stretch();
    auto* card = layer->AddComponent<ResultCard>();
    card->sources = sources;
    // The labels keep timing the result; the card draws it.
    for (Text* label : {sources.winText, sources.lostText, sources.drawText})
        if (label) label->visible = false;
    card->celebration = Celebration::Build(layer->GetTransform());
    card->near = BuildFace(layer->GetTransform(), "Near", false);
    card->across = BuildFace(layer->GetTransform(), "Across", true);
    return card;
}

void ResultCard::AttachBoard(BoardManager* boardManager) {
    board = boardManager;
    if (board && !marks) marks = WinLineMarks::Build(board);
}

float ResultCard::PixelsPerUnit() const {
    const platform::Canvas* canvas = platform::Canvas::Of(this);
    return canvas ? canvas->ScaleFactor() : platform::Canvas::ScreenScaleFactor();
}

Rect ResultCard::FreeArea() const {
    const float ppu = PixelsPerUnit();
    Rect area{0, 0, platform::Screen::Width() / ppu, platform::Screen::Height() / ppu};
    if (board && board->gameCamera) {
        // The board picture reaches one cell past the outer crossings.
        Vector2 a = CrossingScreenPoint(*board, 0, 0), b = CrossingScreenPoint(*board, 14, 14);
        float cellX = std::fabs(b.x - a.x) / 14, cellY = std::fabs(b.y - a.y) / 14;
        Rect picture{(std::min(a.x, b.x) - cellX) / ppu, (std::min(a.y, b.y) - cellY) / ppu,
                     (std::fabs(b.x - a.x) + 2 * cellX) / ppu, (std::fabs(b.y - a.y) + 2 * cellY) / ppu};
        area = Intersect(area, picture);
    }
    for (RectTransform* part : sources.keepClear)
        if (part && part->GetGameObject()->ActiveInHierarchy()) area = Beside(area, part->CanvasRect());
    return Inset(area, MARGIN);
}

ResultCard::ViewKey ResultCard::CurrentView() const {
    if (!board || !board->gameCamera) return {};
    platform::Vector3 at = board->gameCamera->GetTransform()->GetPosition();
    return {at.x, at.y, board->gameCamera->orthographicSize};
}

void ResultCard::Layout(Vector2 screenSize) {
    laidOutFor = screenSize;
    laidOutView = CurrentView();
    if (showing) {
        Place();
        Pose();
    }
}

void ResultCard::Place() {
    const Rect area = FreeArea();
    const float stacked = twoFaces ? 2 * FACE_HEIGHT + FACE_GAP : FACE_HEIGHT;
    // A little of the board shows round the card: it lies on the board, it does not replace it.
    // Two faces are kept a little smaller: between them the board, and the line, stay in view.
    const float largest = twoFaces ? TWO_FACES_SCALE : 1.0f;
    scale = std::min({largest, AREA_SHARE * area.width / DESIGN_WIDTH, AREA_SHARE * area.height / stacked});
    scale = std::max(scale, MIN_SCALE);
    const Vector2 size{DESIGN_WIDTH * scale, FACE_HEIGHT * scale};

    // The winning line as it lies on screen, with room for its rings.
    std::optional<Rect> line;
    if (marks && marks->IsShown() && board && board->gameCamera) {
        const float ppu = PixelsPerUnit();
        Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (const auto& [x, y] : marks->Crossings()) {
            Vector2 p = CrossingScreenPoint(*board, x, y);
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        Vector2 a = CrossingScreenPoint(*board, 0, 0), b = CrossingScreenPoint(*board, 1, 1);
        float pad = std::fabs(b.y - a.y) * 0.75f;
        line = Rect{(lo.x - pad) / ppu, (lo.y - pad) / ppu, (hi.x - lo.x + 2 * pad) / ppu,
                    (hi.y - lo.y + 2 * pad) / ppu};
    }
    if (!twoFaces) {
        near.place = PlaceIn(area, size, line);
        return;
    }
    // Each player's face in the half of the board nearer to them.
    const float half = area.height / 2;
    Rect lower{area.x, area.y, area.width, half - FACE_GAP * scale / 2};
    Rect upper{area.x, area.y + half + FACE_GAP * scale / 2, area.width, half - FACE_GAP * scale / 2};
    near.place = PlaceIn(lower, size, line);
    across.place = PlaceIn(upper, size, line);
}

void ResultCard::SetAlpha(Face& face, float alpha) {
    for (auto& [graphic, colour] : face.graphics) graphic->color = colour.WithAlpha(colour.a * alpha);
}

void ResultCard::Fill(Face& face, const std::string& title, Kind faceKind, bool firstIsMe, int gained) {
    face.title->SetText(title);
    const bool won = faceKind == Kind::Won;
    face.ribbon->sprite = RibbonArt(won);
    const Color ink = won ? WOOD_INK : ui::colors::CREAM;
    const OpponentView& first = firstIsMe ? sources.me : sources.opponent;
    const OpponentView& second = firstIsMe ? sources.opponent : sources.me;
    // The side whose counter this result raised.
    const OpponentView* raised = kind == Kind::Won    ? &sources.me
                                 : kind == Kind::Lost ? &sources.opponent
                                                      : nullptr;
    auto stoneOf = [](const OpponentView& view) -> platform::SpritePtr {
        if (!view.name) return nullptr;
        platform::Transform* icon = view.name->GetTransform()->GetParent()->Find("Stone");
        Image* image = icon ? icon->GetGameObject()->GetComponent<Image>() : nullptr;
        return image ? image->sprite : nullptr;
    };
    auto countColour = [&](const OpponentView& view) {
        return &view == raised ? Color::FromBytes(214, 120, 30) : ui::colors::INK;
    };
    for (auto& [graphic, colour] : face.graphics) {
        if (graphic == face.title) colour = ink;
        if (graphic == face.firstCount) colour = countColour(first);
        if (graphic == face.secondCount) colour = countColour(second);
    }
    face.firstStone->sprite = stoneOf(first);
    face.secondStone->sprite = stoneOf(second);
    face.firstStone->visible = face.firstStone->sprite != nullptr;
    face.secondStone->visible = face.secondStone->sprite != nullptr;
    face.firstCount->SetText(first.score ? first.score->GetText() : "0");
    face.secondCount->SetText(second.score ? second.score->GetText() : "0");
    const bool scored = gained > 0;
    face.points->GetGameObject()->SetActive(scored);
    if (scored) face.pointsValue->SetText("+" + std::to_string(gained));
    // With points beside it the counters move left to share the row.
    face.tally->SetAnchoredPosition({scored ? -70.0f : 0.0f, TALLY_Y});
}

void ResultCard::Begin(Text* main, Text* other) {
    showing = true;
    leaving = false;
    elapsed = 0;
    peakAlpha = 0;
    mainLabel = main;
    shownKey = BoardKey();
    kind = main == sources.winText ? Kind::Won : main == sources.lostText ? Kind::Lost : Kind::Draw;
    twoFaces = BoardManager::chessMode == ChessMode::TwoPlayer;
    const int gained = kind == Kind::Won && !twoFaces ? GameData::GetData().totalScore - scoreBefore : 0;
    Fill(near, main->GetText(), kind, true, gained);
    near.root->GetGameObject()->SetActive(true);
    if (twoFaces) {
        // The player across sees the other side of the same result.
        Kind theirs = kind == Kind::Won ? Kind::Lost : kind == Kind::Lost ? Kind::Won : Kind::Draw;
        Fill(across, (other ? other : main)->GetText(), theirs, false, 0);
    }
    across.root->GetGameObject()->SetActive(twoFaces);
    if (marks) {
        if (kind == Kind::Draw)
            marks->Hide();
        else
            marks->ShowForNewestStone();
    }
    Place();
    laidOutView = CurrentView();
    // A won match is celebrated; two players always have a winner unless it is a draw.
    const bool celebrate = kind == Kind::Won || (twoFaces && kind == Kind::Lost);
    if (celebration) {
        if (celebrate) {
            const Face& winner = kind == Kind::Won ? near : across;
            Vector2 size{DESIGN_WIDTH * scale, FACE_HEIGHT * scale};
            // From the top of the winner's face, as its player sees it.
            Vector2 origin = winner.place + Vector2{0, (winner.turned ? -0.25f : 0.25f) * size.y};
            celebration->Play(origin, Around(winner.place, size), scale, winner.turned);
        } else {
            celebration->Stop();
        }
    }
    Pose();
    if (framesTask) StopCoroutine(framesTask);
    framesTask = StartCoroutine(_KeepFrames());
}

platform::Task ResultCard::_KeepFrames() {
    while (IsAnimating()) co_await platform::NextFrame{};
    framesTask = 0;
}

void ResultCard::End() {
    showing = false;
    mainLabel = nullptr;
    near.root->GetGameObject()->SetActive(false);
    across.root->GetGameObject()->SetActive(false);
    if (celebration) celebration->Stop();
}

void ResultCard::Pose() {
    const float entrance = EaseOut(elapsed / ENTRANCE_SECONDS);
    const float alpha = leaving && mainLabel ? std::clamp(mainLabel->color.a, 0.0f, 1.0f) : entrance;
    // The card keeps its size while it comes in: a changing size would lay out and draw
    // every label afresh each frame.
    const float s = scale;
    const float rise = (1 - entrance) * SLIDE * scale;
    for (Face* face : {&near, &across}) {
        if (!face->root->GetGameObject()->ActiveSelf()) continue;
        platform::Transform* t = face->root->GetTransform();
        // Each face rises towards its own player's top edge.
        face->root->SetAnchoredPosition(face->place + Vector2{0, face->turned ? rise : -rise});
        t->localScale = {s, s, 1};
        SetAlpha(*face, alpha);
    }
}

std::pair<size_t, const Chess*> ResultCard::BoardKey() const {
    if (!board) return {0, nullptr};
    return {board->State.size(), board->State.empty() ? nullptr : board->State.back()};
}

bool ResultCard::AcrossShown() const {
    return across.root && across.root->GetGameObject()->ActiveSelf();
}

bool ResultCard::AcrossTurned() const {
    return across.root && std::fabs(std::fabs(across.root->GetTransform()->localEulerAngles.z) - 180) < 0.01f;
}

bool ResultCard::IsAnimating() const {
    return (showing && (elapsed < ENTRANCE_SECONDS || leaving)) || (marks && marks->IsAnimating()) ||
           (celebration && celebration->IsPlaying());
}

void ResultCard::LateUpdate() {
    Vector2 screen{static_cast<float>(platform::Screen::Width()),
                   static_cast<float>(platform::Screen::Height())};
    // The screen or the view of the board changed (a resize, a relayout of the camera, a pan):
    // the card lies on the board as it now is.
    if (!(screen == laidOutFor) || (showing && !(CurrentView() == laidOutView))) Layout(screen);

    // A result starts when one of the controller's labels starts its fade (it shows, or drops
    // back to nothing); in two-player mode two start together, the upright one the bottom
    // player's. A label left up by a game that a restart cut short starts nothing.
    Text* labels[] = {sources.winText, sources.lostText, sources.drawText};
    auto active = [](const Text* label) { return label && label->GetGameObject()->ActiveSelf(); };
    auto upright = [](const Text* label) { return std::fabs(label->GetTransform()->localEulerAngles.z) < 1; };
    Text* started = nullptr;
    for (int i = 0; i < 3; ++i) {
        Text* label = labels[i];
        const bool on = active(label);
        const float a = on ? label->color.a : 0;
        const bool starts = on && a < 0.5f && (!wasActive[i] || a < lastAlpha[i] - 0.3f);
        if (starts && (!started || (upright(label) && !upright(started)))) started = label;
        wasActive[i] = on;
        lastAlpha[i] = a;
    }
    if (started) {
        Text* other = nullptr;
        for (Text* label : labels)
            if (label != started && active(label) && !upright(label)) other = label;
        Begin(started, other);
        return;
    }
    Text* main = showing && active(mainLabel) ? mainLabel : nullptr;
    Text* other = nullptr;
    for (Text* label : labels)
        if (label != main && active(label) && !upright(label)) other = label;
    const bool boardChanged = showing && BoardKey() != shownKey;
    if (showing && (!main || boardChanged)) End();
    if (!showing) {
        scoreBefore = GameData::GetData().totalScore;
        return;
    }
    // A label's text arrives with its localisation, which may come a frame after it shows,
    // and changes with the language.
    if (near.title->GetText() != main->GetText()) near.title->SetText(main->GetText());
    if (twoFaces) {
        const Text* theirs = other ? other : main;
        if (across.title->GetText() != theirs->GetText()) across.title->SetText(theirs->GetText());
    }
    mainLabel = main;
    const float a = mainLabel->color.a;
    if (!leaving && elapsed >= ENTRANCE_SECONDS && a < peakAlpha - 0.001f) leaving = true;
    peakAlpha = std::max(peakAlpha, a);
    if (elapsed >= ENTRANCE_SECONDS && !leaving) return;  // at rest: nothing changes
    elapsed += platform::Time::deltaTime;
    Pose();
}

}  // namespace game_scene
