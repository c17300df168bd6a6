#include "platform/ui/internal/UiDraw.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextRuns.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace platform {

namespace {

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Rect ToPixels(Rect canvasRect, float scale) {
    return {canvasRect.x * scale, canvasRect.y * scale, canvasRect.width * scale, canvasRect.height * scale};
}

// Sprite rect (lower-left origin in the texture) as texture pixels with row 0 at the top.
PixelRect SourceOf(const Sprite& s, float x, float y, float w, float h) {
    int texH = s.texture->Height();
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(texH - (y + h))),
            static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
}

// Where an element is drawn: pieces are laid out unrotated, then turned with the element
// about its centre (a label turned upside down for the player across the table).
struct Placement {
    const DrawTarget& target;
    Vector2 centre;  // pixels
    float degrees = 0;
};

void Put(const Placement& at, Texture2D& texture, PixelRect src, Rect dst, Color tint) {
    if (at.degrees == 0) {
        DrawTexture(at.target, texture, src, dst, tint);
        return;
    }
    Vector2 d = dst.Center() - at.centre;
    if (std::fabs(std::fabs(at.degrees) - 180) < 0.01f) {
        // A half turn mirrors both axes: a flipped copy, as cheap as an upright one (a turned
        // blit samples every pixel).
        DrawTexture(
            at.target, texture, src,
            {at.centre.x - d.x - dst.width / 2, at.centre.y - d.y - dst.height / 2, dst.width, dst.height},
            tint, 0, {0.5f, 0.5f}, true, true);
        return;
    }
    float rad = at.degrees * 0.0174532925f, c = std::cos(rad), s = std::sin(rad);
    Vector2 turned{at.centre.x + d.x * c - d.y * s, at.centre.y + d.x * s + d.y * c};
    DrawTexture(at.target, texture, src,
                {turned.x - dst.width / 2, turned.y - dst.height / 2, dst.width, dst.height}, tint,
                at.degrees);
}

void DrawSliced(const Placement& at, const Sprite& s, Rect dst, float scale, Color tint) {
    // Borders are sprite pixels; at 100 pixels per unit one pixel is one canvas unit.
    float unit = 100.0f / (s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 100.0f) * scale;
    float l = s.borderLeft * unit, r = s.borderRight * unit, b = s.borderBottom * unit,
          t = s.borderTop * unit;
    // Corners shrink together when the rectangle is smaller than they are.
    float fx = l + r > dst.width && l + r > 0 ? dst.width / (l + r) : 1;
    float fy = b + t > dst.height && b + t > 0 ? dst.height / (b + t) : 1;
    l *= fx, r *= fx, b *= fy, t *= fy;
    l = std::round(l), r = std::round(r), b = std::round(b), t = std::round(t);
    float sxs[4] = {s.rect.x, s.rect.x + s.borderLeft, s.rect.x + s.rect.width - s.borderRight,
                    s.rect.x + s.rect.width};
    float sys[4] = {s.rect.y, s.rect.y + s.borderBottom, s.rect.y + s.rect.height - s.borderTop,
                    s.rect.y + s.rect.height};
    // Whole-pixel piece edges: neighbouring pieces meet exactly, with no gap at any scale.
    float dxs[4] = {std::round(dst.x), std::round(dst.x + l), std::round(dst.x + dst.width - r),
                    std::round(dst.x + dst.width)};
    float dys[4] = {std::round(dst.y), std::round(dst.y + b), std::round(dst.y + dst.height - t),
                    std::round(dst.y + dst.height)};
    for (int iy = 0; iy < 3; ++iy)
        for (int ix = 0; ix < 3; ++ix) {
            float sw = sxs[ix + 1] - sxs[ix], sh = sys[iy + 1] - sys[iy];
            float dw = dxs[ix + 1] - dxs[ix], dh = dys[iy + 1] - dys[iy];
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
            Put(at, *s.texture, SourceOf(s, sxs[ix], sys[iy], sw, sh), {dxs[ix], dys[iy], dw, dh}, tint);
        }
}

void DrawImage(const Placement& at, const Image& image, Rect dst, float scale, Color tint) {
    if (!image.sprite || !image.sprite->texture) {
        if (!image.sprite) FillRect(at.target, dst, tint);  // an image without a picture is a plain panel
        return;
    }
    const Sprite& s = *image.sprite;
    bool hasBorders = s.borderLeft + s.borderRight + s.borderTop + s.borderBottom > 0;
    if (image.type == Image::Type::Sliced && hasBorders) {
        DrawSliced(at, s, dst, scale, tint);
        return;
    }
    if (image.preserveAspect && s.rect.width > 0 && s.rect.height > 0) {
        float aspect = s.rect.width / s.rect.height;
        float w = dst.width, h = dst.width / aspect;
        if (h > dst.height) h = dst.height, w = dst.height * aspect;
        dst = {dst.x + (dst.width - w) / 2, dst.y + (dst.height - h) / 2, w, h};
    }
    Put(at, *s.texture, SourceOf(s, s.rect.x, s.rect.y, s.rect.width, s.rect.height), dst, tint);
}

// Top-left corner of the text block inside its rectangle, by alignment.
float BlockTop(TextAnchor a, Rect dst, float height) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::UpperCenter:
        case TextAnchor::UpperRight:
            return dst.y + dst.height;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight:
            return dst.y + height;
        default:
            return dst.y + (dst.height + height) / 2;
    }
}

float LineLeft(TextAnchor a, Rect dst, float lineWidth) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::MiddleLeft:
        case TextAnchor::LowerLeft:
            return dst.x;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            return dst.x + dst.width - lineWidth;
        default:
            return dst.x + (dst.width - lineWidth) / 2;
    }
}

// `clip` (pixels) is where drawing shows: lines wholly outside it are not rasterised, which
// matters for a long transcript inside a scroll view (only a screenful is ever seen).
void DrawText(const Placement& at, const Text& text, Rect dst, float scale, Color tint,
              std::optional<Rect> clip) {
    const TextLayout& layout = text.Layout(scale);
    int pixelSize = layout.pixelSize;  // smaller than the label's own when it shrinks to fit
    float top = std::round(BlockTop(text.alignment, dst, layout.height));
    bool cull = clip && at.degrees == 0;  // a turned label is drawn whole
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const TextLine& line = layout.lines[i];
        float lineTop = top - i * layout.lineHeight;
        // A line's glyphs may reach a little past its box (tall emoji): one line of margin.
        if (cull && (lineTop - 2 * layout.lineHeight > clip->y + clip->height ||
                     lineTop + layout.lineHeight < clip->y))
            continue;
        float left = std::round(LineLeft(text.alignment, dst, line.width));
        for (const TextPiece& p : line.pieces) {
            Color c = p.color ? Color{p.color->r, p.color->g, p.color->b, p.color->a * tint.a} : tint;
            float y =
                std::round(lineTop - (layout.firstLineHeight + p.height) / 2);  // centred in the line box
            if (p.sprite >= 0) {
                if (p.sprite < static_cast<int>(text.spriteAsset.size()) && text.spriteAsset[p.sprite]) {
                    const Sprite& s = *text.spriteAsset[p.sprite];
                    if (s.texture)
                        Put(at, *s.texture, SourceOf(s, s.rect.x, s.rect.y, s.rect.width, s.rect.height),
                            {left + p.x, y, p.width, p.height}, Color::White().WithAlpha(tint.a));
                }
                continue;
            }
            TexturePtr run = TextRuns::Get(p.face, p.bold, pixelSize, p.text, static_cast<int>(p.height));
            if (!run) continue;
            if (p.face == FontFace::Emoji)
                c = Color::White().WithAlpha(tint.a);  // colour glyphs keep their colours
            float h = static_cast<float>(run->Height());
            float runY = p.face == FontFace::Emoji ? y : std::round(lineTop - h);
            Put(at, *run, {0, 0, run->Width(), run->Height()},
                {left + p.x, runY, static_cast<float>(run->Width()), h}, c);
        }
    }
}

// Where a field's text goes: a single line that scrolls sideways to keep the caret in the
// field once the text is longer than the field is wide.
struct FieldView {
    Rect textRect;     // the rectangle the text is drawn in (wider than the field when long)
    float caretX = 0;  // pixels
};

FieldView ViewOf(const InputField& field, const Text& text, Rect dst, float scale) {
    const TextLayout& layout = text.Layout(scale);
    float lineWidth = layout.lines.empty() ? 0 : layout.lines[0].width;
    // Measured as the label lays it out (emoji come from their own font); a closing "x"
    // keeps trailing spaces, which a line's width leaves out.
    TextLayoutRequest request;
    request.text = field.GetText().substr(0, field.Caret()) + field.Composition() + "x";
    request.richText = false;
    request.bold = text.bold;
    request.pixelSize = layout.pixelSize;
    request.face = FaceForLanguage(text.language.empty() ? Text::DefaultLanguage() : text.language);
    TextLayoutRequest mark = request;
    mark.text = "x";
    float caret = LayoutText(request).width - LayoutText(mark).width;
    FieldView view{dst, 0};
    if (lineWidth > dst.width) {
        float margin = 2 * scale;
        float shift = field.IsFocused()
                          ? std::clamp(dst.width - caret - margin, dst.width - lineWidth - margin, 0.0f)
                          : 0;
        view.textRect = {dst.x + std::round(shift), dst.y, lineWidth, dst.height};
    }
    view.caretX = LineLeft(text.alignment, view.textRect, lineWidth) + caret;
    return view;
}

void DrawCaret(const DrawTarget& target, const Text& text, const FieldView& view, float scale) {
    if (std::fmod(Time::unscaledTime, 1.0) >= 0.5) return;  // blinks twice a second
    const TextLayout& layout = text.Layout(scale);
    float top = BlockTop(text.alignment, view.textRect, std::max(layout.height, layout.firstLineHeight));
    FillRect(target,
             {std::round(view.caretX), std::round(top - layout.firstLineHeight * 0.9f),
              std::max(2.0f, scale * 2), layout.firstLineHeight * 0.8f},
             text.color);
}

const InputField* FieldShowing(const Text& text, const UiCanvas& canvas) {
    for (Selectable* s : canvas.controls)
        if (auto* f = dynamic_cast<const InputField*>(s); f && f->textComponent == &text) return f;
    return nullptr;
}

std::optional<Rect> Intersect(std::optional<Rect> clip, Rect r) {
    if (!clip) return r;
    float x0 = std::max(clip->x, r.x), y0 = std::max(clip->y, r.y);
    float x1 = std::min(clip->x + clip->width, r.x + r.width),
          y1 = std::min(clip->y + clip->height, r.y + r.height);
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

void ApplyControlStates(const std::vector<UiCanvas>& ui) {
    for (const UiCanvas& c : ui) {
        for (const UiElement& e : c.elements) e.graphic->stateTint = Color::White();
        for (Selectable* s : c.controls) {
            if (s->targetGraphic) s->targetGraphic->stateTint = s->StateColor();
            if (auto* toggle = dynamic_cast<Toggle*>(s); toggle && toggle->graphic && !toggle->IsOn())
                toggle->graphic->stateTint.a = 0;
        }
    }
}

void DrawUiCanvas(const DrawTarget& target, const UiCanvas& canvas) {
    std::optional<Rect> currentClip;
    for (const UiElement& e : canvas.elements) {
        const Graphic& g = *e.graphic;
        if (!g.visible) continue;
        Color tint = Multiply(g.color, g.stateTint);
        if (tint.a <= 0.001f) continue;
        if (e.clip != currentClip) {
            currentClip = e.clip;
            SetClip(target, currentClip ? std::optional(ToPixels(*currentClip, canvas.scale)) : std::nullopt);
        }
        Rect dst = ToPixels(e.frame.UnrotatedCanvasRect(), canvas.scale);
        float degrees = e.frame.RotationDegrees();
        Placement at{target, dst.Center(), std::fabs(degrees) < 0.01f ? 0.0f : degrees};
        if (auto* image = dynamic_cast<const Image*>(&g)) {
            DrawImage(at, *image, dst, canvas.scale * e.frame.ScaleX(), tint);
        } else if (auto* raw = dynamic_cast<const RawImage*>(&g)) {
            if (raw->texture)
                Put(at, *raw->texture, {0, 0, raw->texture->Width(), raw->texture->Height()}, dst, tint);
        } else if (auto* text = dynamic_cast<const Text*>(&g)) {
            if (const InputField* field = FieldShowing(*text, canvas)) {
                FieldView view = ViewOf(*field, *text, dst, canvas.scale);
                std::optional<Rect> outer =
                    e.clip ? std::optional(ToPixels(*e.clip, canvas.scale)) : std::nullopt;
                std::optional<Rect> inside = Intersect(outer, dst);
                SetClip(target, inside);  // the field's text stays inside the field
                DrawText(at, *text, view.textRect, canvas.scale, tint, inside);
                if (field->IsFocused() && field == InputField::Focused())
                    DrawCaret(target, *text, view, canvas.scale);
                SetClip(target, outer);
                continue;
            }
            // A scaled label (a popping button) is laid out at its drawn size, so it stays sharp.
            float scale = canvas.scale * e.frame.ScaleY();
            if (std::fabs(scale - canvas.scale) < 1e-3f) scale = canvas.scale;
            DrawText(at, *text, dst, scale, tint,
                     e.clip ? std::optional(ToPixels(*e.clip, canvas.scale)) : std::nullopt);
        }
    }
    if (currentClip) SetClip(target, std::nullopt);
}

}  // namespace platform
