#pragma once
// Scene-building helpers shared by the menu and the game scene: canvases, panels, labels,
// buttons with icon and label, toggle rows and dialog frames in the art kit's look
// (assets/README.md). Art names are given without folder and extension ("panel").
//
// Label keys are written as TextKey("single_player") at the call site: the test that checks every
// language file for every key used finds them by that name.
#include <functional>
#include <string>

#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace ui {

constexpr const char* TextKey(const char* key) {
    return key;
}

// The palette of the art kit.
namespace colors {
inline constexpr platform::Color INK = platform::Color::FromBytes(38, 50, 56);
inline constexpr platform::Color CREAM = platform::Color::FromBytes(253, 246, 227);
inline constexpr platform::Color AMBER = platform::Color::FromBytes(240, 170, 60);
inline constexpr platform::Color TEAL = platform::Color::FromBytes(30, 110, 120);
inline constexpr platform::Color GREY = platform::Color::FromBytes(150, 150, 150);
inline constexpr platform::Color DIM = platform::Color::FromBytes(0, 0, 0, 150);
}  // namespace colors

enum class ButtonStyle { Primary, Secondary, Round };

// Scale that fits a block designed `designHeight` units tall into the canvas height of this
// screen less `reserved` units (1 when it fits): short canvases are 4:3 tablets and
// landscape windows.
float FitScale(float designHeight, float reserved = 0);

// Canvas units at the bottom that the advert banner takes, or keeps for itself while it is
// on its way (0 without adverts, or once it failed).
float BannerReserve();
// A layout step that follows the screen and the banner: applied now, after every change of
// the screen's size (platform::LayoutRule) and when the banner shows or will not come.
void FollowScreenAndBanner(platform::GameObject* owner, std::function<void()> apply);

// The art picture "art/<name>.png" as a sprite, with the 9-slice insets of the manifest.
platform::SpritePtr LoadArt(const std::string& name);

// A root object with a full-screen Canvas.
platform::Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0);
// An empty UI object (a RectTransform) under parent.
platform::RectTransform* MakeRect(platform::Transform* parent, const std::string& name);
// A full-screen layer: stretched over the parent, optional dim colour behind its children.
platform::RectTransform* MakeLayer(platform::Transform* parent, const std::string& name, bool dim);
platform::Image* MakeImage(platform::Transform* parent, const std::string& name, const std::string& art);
// A sliced card ("panel", "panel_dark", "dialog_frame", ...).
platform::Image* MakePanel(platform::Transform* parent, const std::string& name,
                           const std::string& art = "panel");
platform::Text* MakeLabel(platform::Transform* parent, const std::string& name, const std::string& text,
                          int fontSize = 32, platform::Color color = colors::INK,
                          platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter);
// A label with a Localization component: its text follows the current language.
platform::Text* MakeLocalizedLabel(platform::Transform* parent, const std::string& name,
                                   const std::string& key, int fontSize = 32,
                                   platform::Color color = colors::INK,
                                   platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter);
// A button: children "Icon" (when icon is not empty) and "Label" (localized by labelKey,
// when not empty). Size is set by the caller through the returned button's rectangle.
platform::Button* MakeButton(platform::Transform* parent, const std::string& name, const std::string& icon,
                             const std::string& labelKey, ButtonStyle style = ButtonStyle::Primary,
                             int fontSize = 34);
// A settings row 620 × 76: children "Icon", "Label" (localized) and "Switch" (the toggle,
// drawn as toggle_off with toggle_on shown while on).
platform::Toggle* MakeToggleRow(platform::Transform* parent, const std::string& name, const std::string& icon,
                                const std::string& labelKey);
// A choice chip (tab_off, tab_on while on) with the label "Label"; text is localized when
// localized is true, else written as given (language names).
platform::Toggle* MakeChip(platform::Transform* parent, const std::string& name, const std::string& text,
                           bool localized, platform::ToggleGroup* group, int fontSize = 28);

struct DialogFrame {
    platform::GameObject* root = nullptr;      // the full-screen dim layer, named as asked
    platform::RectTransform* frame = nullptr;  // root/Frame, the dialog card
    platform::Text* title = nullptr;           // root/Frame/Title (localized by titleKey if given)
};
// A modal dialog: dim layer "name" over the parent (its bottom edge sits on the advert
// banner, which it dims too), card "Frame" of `size` in its centre (scaled down to fit a short
// canvas, again after every resize) and a title along the card's top.
DialogFrame MakeDialogFrame(platform::Transform* parent, const std::string& name, const std::string& titleKey,
                            platform::Vector2 size);

// Binds a button's click to a function.
void OnClick(platform::Button* button, std::function<void()> action);

}  // namespace ui
