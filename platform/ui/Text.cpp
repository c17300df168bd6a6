#include "platform/ui/Text.h"

#include <cmath>

#include "platform/text/RichText.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Canvas.h"

namespace platform {

void RegisterUiScriptProperties();

namespace {
// Registered from here because every program that shows UI links this file.
const bool uiPropertiesRegistered = (RegisterUiScriptProperties(), true);

constexpr float BEST_FIT_FLOOR = 0.7f;  // smaller than this reads as a different kind of text

std::string& DefaultLanguageCode() {
    static std::string code = "en";
    return code;
}
}  // namespace

void Text::SetText(std::string value) {
    text = std::move(value);
}

void Text::SetDefaultLanguage(const std::string& code) {
    DefaultLanguageCode() = code;
}
const std::string& Text::DefaultLanguage() {
    return DefaultLanguageCode();
}

const TextLayout& Text::Layout(float pixelsPerUnit) const {
    TextLayoutRequest request;
    request.text = text;
    request.richText = richText;
    request.bold = bold;
    request.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * pixelsPerUnit)));
    request.face = FaceForLanguage(language.empty() ? DefaultLanguageCode() : language);
    const RectTransform* rt = GetRect();
    if (rt && wrap) request.maxWidth = rt->GetSize().x * pixelsPerUnit;
    request.lineSpacing = lineSpacing;
    if (bestFit && rt) {
        float floor = minFontSize > 0 ? static_cast<float>(minFontSize) : fontSize * BEST_FIT_FLOOR;
        request.minPixelSize = std::max(1, static_cast<int>(std::lround(floor * pixelsPerUnit)));
        request.boxWidth = rt->GetSize().x * pixelsPerUnit;
        request.boxHeight = rt->GetSize().y * pixelsPerUnit;
    }
    for (const SpritePtr& s : spriteAsset)
        request.spriteAspects.push_back(s && s->rect.height > 0 ? s->rect.width / s->rect.height : 1.0f);
    if (!layoutCache || !(layoutCache->request == request)) {
        auto entry = std::make_shared<TextLayoutCacheEntry>();
        entry->layout = LayoutText(request);
        entry->request = std::move(request);
        layoutCache = std::move(entry);
    }
    return layoutCache->layout;
}

float Text::PreferredHeight() const {
    const Canvas* canvas = Canvas::Of(this);
    float scale = canvas ? canvas->ScaleFactor() : Canvas::ScreenScaleFactor();
    return Layout(scale).height / scale;
}

float Text::PreferredWidth() const {
    const Canvas* canvas = Canvas::Of(this);
    float scale = canvas ? canvas->ScaleFactor() : Canvas::ScreenScaleFactor();
    TextLayoutRequest request;
    request.text = text;
    request.richText = richText;
    request.bold = bold;
    request.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    request.face = FaceForLanguage(language.empty() ? DefaultLanguageCode() : language);
    request.lineSpacing = lineSpacing;
    return LayoutText(request).width / scale;
}

std::string Text::PlainText() const {
    if (!richText) return text;
    std::string out;
    for (const TextSpan& span : ParseRichText(text)) out += span.text;
    return out;
}

}  // namespace platform
