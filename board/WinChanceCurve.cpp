#include "board/WinChanceCurve.h"

#include <algorithm>
#include <cmath>

#include "board/MoveMarkStyle.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"

namespace {

using platform::Color;

constexpr Color AHEAD_FILL = Color::FromBytes(253, 246, 227, 150);  // the player's side
constexpr Color BEHIND_FILL = Color::FromBytes(8, 24, 28, 150);
constexpr Color BACKGROUND = Color::FromBytes(30, 70, 78, 255);
constexpr Color MIDLINE = Color::FromBytes(253, 246, 227, 90);
constexpr Color LINE = Color::FromBytes(240, 170, 60);
constexpr Color RULE = Color::FromBytes(253, 246, 227, 230);

struct Canvas {
    int width, height;
    std::vector<std::uint8_t>& rgba;
    // Blends `c` over the pixel (x, y from the top).
    void Blend(int x, int y, Color c, float coverage = 1) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
        std::uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        const float source[3] = {c.r * 255, c.g * 255, c.b * 255};
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<std::uint8_t>(std::lround(p[i] + (source[i] - p[i]) * a));
        p[3] = static_cast<std::uint8_t>(std::lround(p[3] + (255 - p[3]) * a));
    }
    void Disc(float cx, float cy, float radius, Color c) {
        for (int y = static_cast<int>(cy - radius - 1); y <= cy + radius + 1; ++y)
            for (int x = static_cast<int>(cx - radius - 1); x <= cx + radius + 1; ++x) {
                float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                Blend(x, y, c, std::clamp(radius + 0.5f - d, 0.0f, 1.0f));
            }
    }
};

}  // namespace

int WinChanceCurve::MovesAt(float fraction, int moves) {
    if (moves <= 0) return 0;
    return std::clamp(static_cast<int>(std::lround(fraction * moves)), 0, moves);
}

namespace {

// Where the curve's points lie in a picture of width × height.
struct Geometry {
    int moves, width, height;
    float top, bottom;
    Geometry(const WinChanceCurve::Points& points, int w, int h)
        : moves(static_cast<int>(points.playerChance.size())), width(w), height(h) {
        float margin = std::max(3.0f, h * 0.08f);
        top = margin;
        bottom = h - 1 - margin;
    }
    float YOf(float chance) const { return bottom - std::clamp(chance, 0.0f, 1.0f) * (bottom - top); }
    float XOf(int count) const { return moves == 0 ? 0.0f : count * (width - 1.0f) / moves; }
    float DotRadius() const { return std::max(3.0f, height / 22.0f); }
};

}  // namespace

std::vector<std::uint8_t> WinChanceCurve::RenderBase(const Points& points, int width, int height) {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * 4, 0);
    if (width < 2 || height < 2) return rgba;
    const std::uint8_t background[4] = {static_cast<std::uint8_t>(BACKGROUND.r * 255),
                                        static_cast<std::uint8_t>(BACKGROUND.g * 255),
                                        static_cast<std::uint8_t>(BACKGROUND.b * 255), 255};
    for (size_t i = 0; i < rgba.size(); i += 4) std::copy(background, background + 4, &rgba[i]);
    Canvas canvas{width, height, rgba};
    const Geometry g(points, width, height);
    // The curve at x: the empty board stands at even chances, then one point per move.
    auto chanceAt = [&](float x) {
        if (g.moves == 0) return 0.5f;
        float at = x / (width - 1.0f) * g.moves;
        int left = std::clamp(static_cast<int>(std::floor(at)), 0, g.moves - 1);
        float t = at - left;
        float from = left == 0 ? 0.5f : points.playerChance[left - 1];
        float to = points.playerChance[left];
        return from + (to - from) * t;
    };

    const float mid = g.YOf(0.5f);
    for (int x = 0; x < width; ++x) {
        float y = g.YOf(chanceAt(x + 0.5f));
        int from = static_cast<int>(std::min(y, mid)), to = static_cast<int>(std::max(y, mid));
        for (int py = from; py <= to; ++py) canvas.Blend(x, py, y < mid ? AHEAD_FILL : BEHIND_FILL);
        if ((x / 6) % 2 == 0) canvas.Blend(x, static_cast<int>(mid), MIDLINE);
    }
    // The line itself, a few pixels thick, joining each column to the next.
    const float thickness = std::max(2.0f, height / 40.0f);
    for (int x = 0; x + 1 < width; ++x) {
        float a = g.YOf(chanceAt(x + 0.5f)), b = g.YOf(chanceAt(x + 1.5f));
        float from = std::min(a, b) - thickness / 2, to = std::max(a, b) + thickness / 2;
        for (int py = static_cast<int>(std::floor(from)); py <= static_cast<int>(std::ceil(to)); ++py) {
            float cover = std::min(py + 1.0f, to) - std::max(static_cast<float>(py), from);
            canvas.Blend(x, py, LINE, std::clamp(cover, 0.0f, 1.0f));
        }
    }
    for (int i = 0; i < g.moves && i < static_cast<int>(points.marks.size()); ++i) {
        records::MoveMark mark = points.marks[i];
        if (mark != records::MoveMark::Mistake && mark != records::MoveMark::Blunder) continue;
        float cx = g.XOf(i + 1), cy = g.YOf(points.playerChance[i]);
        canvas.Disc(cx, cy, g.DotRadius() + 1.5f, BACKGROUND);
        canvas.Disc(cx, cy, g.DotRadius(), move_mark_style::Colour(mark));
    }
    return rgba;
}

void WinChanceCurve::AddRule(const Points& points, int shown, int width, int height,
                             std::vector<std::uint8_t>& rgba) {
    const Geometry g(points, width, height);
    if (width < 2 || height < 2 || g.moves == 0 || shown < 0 || shown > g.moves) return;
    Canvas canvas{width, height, rgba};
    int rx = static_cast<int>(std::lround(g.XOf(shown)));
    for (int py = 0; py < height; ++py)
        for (int dx = -1; dx <= 0; ++dx) canvas.Blend(rx + dx, py, RULE);
    if (shown == 0) return;
    float cy = g.YOf(points.playerChance[shown - 1]);
    canvas.Disc(g.XOf(shown), cy, g.DotRadius() + 1.5f, BACKGROUND);
    canvas.Disc(g.XOf(shown), cy, g.DotRadius(), RULE);
}

std::vector<std::uint8_t> WinChanceCurve::Render(const Points& points, int shown, int width, int height) {
    std::vector<std::uint8_t> rgba = RenderBase(points, width, height);
    AddRule(points, shown, width, height, rgba);
    return rgba;
}

void WinChanceCurve::SetPoints(Points value) {
    points = std::move(value);
    base.clear();  // the curve itself changed
    dirty = true;
}

void WinChanceCurve::SetShownMoves(int count) {
    if (count == shown) return;
    shown = count;
    dirty = true;
}

void WinChanceCurve::OnPointerClick() {
    if (!image) return;
    platform::Vector2 at = platform::Input::MousePosition();
    for (const platform::Touch& touch : platform::Input::Touches())
        if (touch.phase == platform::TouchPhase::Ended) at = touch.position;
    PickAt(at);
}

void WinChanceCurve::PickAt(platform::Vector2 screen) {
    if (!image) return;
    platform::Rect rect = image->GetRect()->ScreenRect();
    if (rect.width <= 0) return;
    onPick.Invoke(MovesAt((screen.x - rect.x) / rect.width, Moves()));
}

void WinChanceCurve::LateUpdate() {
    if (!image) return;
    platform::Rect rect = image->GetRect()->ScreenRect();
    int w = std::max(2, static_cast<int>(std::lround(rect.width)));
    int h = std::max(2, static_cast<int>(std::lround(rect.height)));
    if (w != pixelWidth || h != pixelHeight) {
        base.clear();
        dirty = true;
    }
    if (dirty) {
        pixelWidth = w;
        pixelHeight = h;
        Redraw();
    }
}

void WinChanceCurve::Redraw() {
    dirty = false;
    // A step only moves the rule: the curve under it is drawn once per analysis and size.
    if (base.empty()) base = RenderBase(points, pixelWidth, pixelHeight);
    std::vector<std::uint8_t> rgba = base;
    AddRule(points, shown, pixelWidth, pixelHeight, rgba);
    if (!image->texture || image->texture->Width() != pixelWidth || image->texture->Height() != pixelHeight)
        image->texture = std::make_shared<platform::Texture2D>(pixelWidth, pixelHeight, std::move(rgba));
    else
        image->texture->SetPixels(std::move(rgba));
}
