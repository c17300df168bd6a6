#include "scenes/ui/Widgets.h"

#include <map>

#include "data/AppConfig.h"
#include "data/Localization.h"
#include "platform/ui/LayoutRule.h"
#include "services/AdManager.h"
#include "services/BannerDimmer.h"
#include "services/BannerListener.h"

namespace ui {

namespace {

// Pieces are drawn at twice the size they show at on the 750-unit canvas.
constexpr float UI_PIXELS_PER_UNIT = 200;

struct Insets {
    float left, top, right, bottom;
};

const std::map<std::string, Insets>& SliceTable() {
    // One art name a line (clang-format would pack the table into columns).
    // clang-format off
    static const std::map<std::string, Insets> table = {
        {"panel", {32, 32, 32, 32}},
        {"panel_dark", {32, 32, 32, 32}},
        {"turn_frame", {32, 32, 32, 32}},
        {"dialog_frame", {64, 64, 64, 64}},
        {"button_primary", {48, 40, 48, 40}},
        {"button_secondary", {48, 40, 48, 40}},
        {"tab_on", {32, 32, 32, 32}},
        {"tab_off", {32, 32, 32, 32}},
        {"chip_on", {32, 32, 32, 32}},
        {"chip_off", {32, 32, 32, 32}},
        {"input_field", {32, 32, 32, 32}},
        {"toast_bg", {40, 32, 40, 32}},
        {"scroll_bg", {32, 32, 32, 32}},
        {"bar_bottom", {32, 32, 32, 32}},
        {"review_bar", {32, 32, 32, 32}},
        {"balloon_left", {48, 40, 48, 56}},
        {"balloon_right", {48, 40, 48, 56}},
    };
    // clang-format on
    return table;
}

// A chip's label is light on the filled (chosen) chip and dark on the plain ones. Read
// every frame: a group or a silent SetIsOnWithoutNotify changes a chip without an event.
class ChipLabelTint : public platform::Component {
public:
    platform::Toggle* toggle = nullptr;
    platform::Text* label = nullptr;
    void LateUpdate() override {
        if (toggle && label) label->color = toggle->IsOn() ? colors::CREAM : colors::INK;
    }
};

}  // namespace

float BannerReserve() {
    if (!AppConfig::Get().adsEnabled) return 0;
    Pexa::AdManager* ads = Pexa::AdManager::instance();
    return ads->BannerSpaceTaken() ? ads->CalculateBannerHeight() : 0;
}

void FollowScreenAndBanner(platform::GameObject* owner, std::function<void()> apply) {
    platform::LayoutRule::Add(owner, apply);
    owner->AddComponent<BannerListener>()->onChange = std::move(apply);
}

float FitScale(float designHeight, float reserved) {
    float height = platform::Canvas::ScreenCanvasSize().y - reserved;
    return height >= designHeight || designHeight <= 0 ? 1.0f : height / designHeight;
}

platform::SpritePtr LoadArt(const std::string& name) {
    static std::map<std::string, platform::SpritePtr> cache;
    if (auto it = cache.find(name); it != cache.end() && it->second) return it->second;
    platform::SpritePtr sprite = platform::Sprite::Load("art/" + name + ".png", UI_PIXELS_PER_UNIT);
    if (sprite) {
        if (auto it = SliceTable().find(name); it != SliceTable().end()) {
            sprite->borderLeft = it->second.left;
            sprite->borderTop = it->second.top;
            sprite->borderRight = it->second.right;
            sprite->borderBottom = it->second.bottom;
        }
        cache[name] = sprite;
    }
    return sprite;
}

platform::Canvas* MakeCanvas(const std::string& name, int sortingOrder) {
    auto* go = platform::GameObject::Create(name);
    go->AddComponent<platform::RectTransform>();
    auto* canvas = go->AddComponent<platform::Canvas>();
    canvas->sortingOrder = sortingOrder;
    return canvas;
}

platform::RectTransform* MakeRect(platform::Transform* parent, const std::string& name) {
    auto* go = platform::GameObject::Create(name, parent);
    return go->AddComponent<platform::RectTransform>();
}

platform::RectTransform* MakeLayer(platform::Transform* parent, const std::string& name, bool dim) {
    platform::RectTransform* rect = MakeRect(parent, name);
    rect->Stretch();
    if (dim) {
        // A dim layer also catches touches, so the screen beneath is modal.
        auto* shade = rect->GetGameObject()->AddComponent<platform::Image>();
        shade->color = colors::DIM;
    }
    return rect;
}

platform::Image* MakeImage(platform::Transform* parent, const std::string& name, const std::string& art) {
    platform::RectTransform* rect = MakeRect(parent, name);
    auto* image = rect->GetGameObject()->AddComponent<platform::Image>();
    image->sprite = LoadArt(art);
    image->raycastTarget = false;
    if (image->sprite) rect->sizeDelta = {image->sprite->rect.width / 2, image->sprite->rect.height / 2};
    return image;
}

platform::Image* MakePanel(platform::Transform* parent, const std::string& name, const std::string& art) {
    platform::Image* image = MakeImage(parent, name, art);
    image->type = platform::Image::Type::Sliced;
    image->raycastTarget = true;
    return image;
}

platform::Text* MakeLabel(platform::Transform* parent, const std::string& name, const std::string& text,
                          int fontSize, platform::Color color, platform::TextAnchor alignment) {
    platform::RectTransform* rect = MakeRect(parent, name);
    auto* label = rect->GetGameObject()->AddComponent<platform::Text>();
    label->SetText(text);
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = alignment;
    return label;
}

platform::Text* MakeLocalizedLabel(platform::Transform* parent, const std::string& name,
                                   const std::string& key, int fontSize, platform::Color color,
                                   platform::TextAnchor alignment) {
    platform::Text* label = MakeLabel(parent, name, "", fontSize, color, alignment);
    label->GetGameObject()->AddComponent<Localization>()->key = key;
    return label;
}

platform::Button* MakeButton(platform::Transform* parent, const std::string& name, const std::string& icon,
                             const std::string& labelKey, ButtonStyle style, int fontSize) {
    const char* art = style == ButtonStyle::Primary     ? "button_primary"
                      : style == ButtonStyle::Secondary ? "button_secondary"
                                                        : "button_round";
    platform::Image* background = MakeImage(parent, name, art);
    if (style != ButtonStyle::Round) background->type = platform::Image::Type::Sliced;
    background->raycastTarget = true;
    platform::Transform* t = background->GetTransform();
    auto* button = background->GetGameObject()->AddComponent<platform::Button>();
    button->targetGraphic = background;

    bool hasLabel = !labelKey.empty();
    if (!icon.empty()) {
        platform::Image* glyph = MakeImage(t, "Icon", icon);
        glyph->preserveAspect = true;
        auto* r = glyph->GetRect();
        if (hasLabel)
            r->Place({0, 0.5f}, {0, 0.5f}, {56, 56}, {28, 0});
        else
            r->Stretch(14, 14, 14, 14);
    }
    if (hasLabel) {
        platform::Color ink = style == ButtonStyle::Primary ? colors::INK : colors::CREAM;
        platform::Text* label = MakeLocalizedLabel(t, "Label", labelKey, fontSize, ink);
        label->bold = true;
        label->wrap = false;
        label->bestFit = true;  // a long translation shrinks (to a floor) rather than run out
        label->GetRect()->Stretch(icon.empty() ? 24 : 96, 8, 24, 8);
    }
    return button;
}

platform::Toggle* MakeToggleRow(platform::Transform* parent, const std::string& name, const std::string& icon,
                                const std::string& labelKey) {
    platform::RectTransform* row = MakeRect(parent, name);
    row->sizeDelta = {620, 76};
    platform::Transform* t = row->GetTransform();
    if (!icon.empty()) {
        platform::Image* glyph = MakeImage(t, "Icon", icon);
        glyph->color = colors::TEAL;
        glyph->GetRect()->Place({0, 0.5f}, {0, 0.5f}, {52, 52}, {0, 0});
    }
    platform::Text* label =
        MakeLocalizedLabel(t, "Label", labelKey, 30, colors::INK, platform::TextAnchor::MiddleLeft);
    label->GetRect()->Stretch(icon.empty() ? 0 : 70, 0, 130, 0);

    platform::Image* off = MakeImage(t, "Switch", "toggle_off");
    off->raycastTarget = true;
    off->GetRect()->Place({1, 0.5f}, {1, 0.5f}, {120, 64}, {0, 0});
    platform::Image* on = MakeImage(off->GetTransform(), "Check", "toggle_on");
    on->GetRect()->Stretch();
    auto* toggle = off->GetGameObject()->AddComponent<platform::Toggle>();
    toggle->targetGraphic = off;
    toggle->graphic = on;
    return toggle;
}

platform::Toggle* MakeChip(platform::Transform* parent, const std::string& name, const std::string& text,
                           bool localized, platform::ToggleGroup* group, int fontSize) {
    platform::Image* off = MakePanel(parent, name, "chip_off");
    platform::Image* on = MakePanel(off->GetTransform(), "Check", "chip_on");
    on->raycastTarget = false;
    on->GetRect()->Stretch();
    platform::Text* label = localized ? MakeLocalizedLabel(off->GetTransform(), "Label", text, fontSize)
                                      : MakeLabel(off->GetTransform(), "Label", text, fontSize);
    label->wrap = false;
    label->GetRect()->Stretch(8, 4, 8, 4);
    auto* toggle = off->GetGameObject()->AddComponent<platform::Toggle>();
    toggle->targetGraphic = off;
    toggle->graphic = on;
    if (group) toggle->SetGroup(group);
    auto* tint = off->GetGameObject()->AddComponent<ChipLabelTint>();
    tint->toggle = toggle;
    tint->label = label;
    tint->LateUpdate();
    return toggle;
}

DialogFrame MakeDialogFrame(platform::Transform* parent, const std::string& name, const std::string& titleKey,
                            platform::Vector2 size) {
    DialogFrame d;
    platform::RectTransform* layer = MakeLayer(parent, name, true);
    d.root = layer->GetGameObject();
    d.root->AddComponent<BannerDimmer>();
    platform::Image* frame = MakePanel(d.root->GetTransform(), "Frame", "dialog_frame");
    d.frame = frame->GetRect();
    d.frame->Place({0.5f, 0.5f}, {0.5f, 0.5f}, size, {0, 0});
    // The layer's bottom edge sits on the advert banner (its place is kept while it loads), so
    // the card is centred in what the banner leaves free, in every scene; on a short canvas
    // the card shrinks to fit there with a margin.
    platform::RectTransform* card = d.frame;
    FollowScreenAndBanner(d.root, [layer, card, size] {
        constexpr float MARGIN = 40;
        const float banner = BannerReserve();
        layer->Stretch(0, banner, 0, 0);
        const float fit = FitScale(size.y + MARGIN, banner);
        card->GetTransform()->localScale = {fit, fit, 1};
    });
    d.title = titleKey.empty() ? MakeLabel(frame->GetTransform(), "Title", "", 40)
                               : MakeLocalizedLabel(frame->GetTransform(), "Title", titleKey, 40);
    d.title->bold = true;
    d.title->color = colors::TEAL;
    d.title->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {size.x - 80, 64}, {0, -36});
    return d;
}

void OnClick(platform::Button* button, std::function<void()> action) {
    button->onClick.AddListener(std::move(action));
}

}  // namespace ui
