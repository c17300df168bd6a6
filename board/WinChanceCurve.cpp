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

std::vector<std::uint8_t> WinChanceCurve::Render(const Points& points, int shown, int width, int height) {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * 4, 0);
    if (width < 2 || height < 2) return rgba;
    Canvas canvas{width, height, rgba};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) canvas.Blend(x, y, BACKGROUND);

    const int moves = static_cast<int>(points.playerChance.size());
    const float margin = std::max(3.0f, height * 0.08f);
    const float top = margin, bottom = height - 1 - margin;
    auto yOf = [&](float chance) { return bottom - std::clamp(chance, 0.0f, 1.0f) * (bottom - top); };
    auto xOf = [&](int count) { return moves == 0 ? 0.0f : count * (width - 1.0f) / moves; };
    // The curve at x: the empty board stands at even chances, then one point per move.
    auto chanceAt = [&](float x) {
        if (moves == 0) return 0.5f;
        float at = x / (width - 1.0f) * moves;
        int left = std::clamp(static_cast<int>(std::floor(at)), 0, moves - 1);
        float t = at - left;
        float from = left == 0 ? 0.5f : points.playerChance[left - 1];
        float to = points.playerChance[left];
        return from + (to - from) * t;
    };

    const float mid = yOf(0.5f);
    for (int x = 0; x < width; ++x) {
        float y = yOf(chanceAt(x + 0.5f));
        int from = static_cast<int>(std::min(y, mid)), to = static_cast<int>(std::max(y, mid));
        for (int py = from; py <= to; ++py) canvas.Blend(x, py, y < mid ? AHEAD_FILL : BEHIND_FILL);
        if ((x / 6) % 2 == 0) canvas.Blend(x, static_cast<int>(mid), MIDLINE);
    }
    // The line itself, two pixels thick, joining each column to the next.
    const float thickness = std::max(2.0f, height / 40.0f);
    for (int x = 0; x + 1 < width; ++x) {
        float a = yOf(chanceAt(x + 0.5f)), b = yOf(chanceAt(x + 1.5f));
        float from = std::min(a, b) - thickness / 2, to = std::max(a, b) + thickness / 2;
        for (int py = static_cast<int>(std::floor(from)); py <= static_cast<int>(std::ceil(to)); ++py) {
            float cover = std::min(py + 1.0f, to) - std::max(static_cast<float>(py), from);
            canvas.Blend(x, py, LINE, std::clamp(cover, 0.0f, 1.0f));
        }
    }
    if (shown >= 0 && shown <= moves && moves > 0) {
        int rx = static_cast<int>(std::lround(xOf(shown)));
        for (int py = 0; py < height; ++py)
            for (int dx = -1; dx <= 0; ++dx) canvas.Blend(rx + dx, py, RULE);
    }
    const float dot = std::max(3.0f, height / 22.0f);
    for (int i = 0; i < moves && i < static_cast<int>(points.marks.size()); ++i) {
        records::MoveMark mark = points.marks[i];
        if (mark != records::MoveMark::Mistake && mark != records::MoveMark::Blunder && i + 1 != shown)
            continue;
        float cx = xOf(i + 1), cy = yOf(points.playerChance[i]);
        canvas.Disc(cx, cy, dot + 1.5f, BACKGROUND);
        canvas.Disc(cx, cy, dot, i + 1 == shown ? RULE : move_mark_style::Colour(mark));
    }
    return rgba;
}

void WinChanceCurve::SetPoints(Points value) {
    points = std::move(value);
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
    if (w != pixelWidth || h != pixelHeight) dirty = true;
    if (dirty) {
        pixelWidth = w;
        pixelHeight = h;
        Redraw();
    }
}

void WinChanceCurve::Redraw() {
    dirty = false;
    std::vector<std::uint8_t> rgba = Render(points, shown, pixelWidth, pixelHeight);
    if (!image->texture || image->texture->Width() != pixelWidth || image->texture->Height() != pixelHeight)
        image->texture = std::make_shared<platform::Texture2D>(pixelWidth, pixelHeight, std::move(rgba));
    else
        image->texture->SetPixels(std::move(rgba));
}
