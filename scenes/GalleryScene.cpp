// The gallery: every control, every picture of the art kit and a sentence in each of the
// seven languages, on one scrollable page for visual review (`gomoku --gallery`).
// Paths for scripts: Gallery/Scroll/Content/<Section>/<Item>, e.g.
// Gallery/Scroll/Content/Controls/PrimaryButton (its clicks count in Controls/ClickCount),
// Gallery/Scroll/Content/Languages/vi/Sentence, Gallery/Scroll/Content/Art/logo.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/image/ImageCodec.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scenes/ui/Widgets.h"

namespace {

using namespace platform;

constexpr float PAGE_WIDTH = 750;
constexpr float MARGIN = 30;
constexpr float CELL = 165;  // art thumbnails, four to a row

struct Sentence {
    const char* language;
    const char* label;
    const char* text;
};

// One sentence per language, each drawn with the face its language picks.
const Sentence SENTENCES[] = {
    {"en", "English", "Five stones in a row win the game."},
    {"vi", "Tiếng Việt", "Năm quân liên tiếp sẽ thắng ván cờ."},
    {"cn", "简体中文", "五子连珠即获胜，黑白双方轮流落子。"},
    {"tw", "繁體中文", "五子連珠即獲勝，黑白雙方輪流落子。"},
    {"jp", "日本語", "石を五つ一列に並べると勝ちです。"},
    {"kr", "한국어", "돌 다섯 개를 한 줄로 놓으면 승리합니다."},
    {"ru", "Русский", "Пять камней в ряд — это победа."},
};

RectTransform* Place(GameObject* go, Vector2 anchor, Vector2 pivot, Vector2 size, Vector2 position) {
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt) rt = go->AddComponent<RectTransform>();
    rt->Place(anchor, pivot, size, position);
    return rt;
}

// A top-anchored child of the page at the running cursor.
GameObject* Row(Transform* parent, const std::string& name, float& cursor, float height) {
    GameObject* go = GameObject::Create(name, parent);
    Place(go, {0.5f, 1}, {0.5f, 1}, {PAGE_WIDTH - 2 * MARGIN, height}, {0, -cursor});
    cursor += height;
    return go;
}

Text* Label(Transform* parent, const std::string& name, const std::string& text, int size, Color color,
            TextAnchor alignment = TextAnchor::MiddleLeft) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>()->Stretch();
    auto* label = go->AddComponent<Text>();
    label->SetText(text);
    label->fontSize = size;
    label->color = color;
    label->alignment = alignment;
    return label;
}

Image* Picture(Transform* parent, const std::string& name, const std::string& art, Vector2 anchor,
               Vector2 size, Vector2 position) {
    GameObject* go = GameObject::Create(name, parent);
    Place(go, anchor, {0.5f, 0.5f}, size, position);
    auto* image = go->AddComponent<Image>();
    image->sprite = ui::LoadArt(art);
    image->type = Image::Type::Sliced;
    image->preserveAspect = true;
    return image;
}

Button* MakeGalleryButton(Transform* parent, const std::string& name, const std::string& art,
                          const std::string& text, Vector2 position, Vector2 size) {
    Image* image = Picture(parent, name, art, {0, 0.5f}, size, position);
    image->preserveAspect = false;
    auto* button = image->GetGameObject()->AddComponent<Button>();
    button->targetGraphic = image;
    if (!text.empty())
        Label(image->GetTransform(), "Label", text, 30, ui::colors::CREAM, TextAnchor::MiddleCenter);
    return button;
}

Toggle* MakeSwitch(Transform* parent, const std::string& name, const std::string& offArt,
                   const std::string& onArt, Vector2 position, Vector2 size, ToggleGroup* group = nullptr) {
    Image* back = Picture(parent, name, offArt, {0, 0.5f}, size, position);
    back->preserveAspect = false;
    auto* toggle = back->GetGameObject()->AddComponent<Toggle>();
    toggle->targetGraphic = back;
    GameObject* on = GameObject::Create("On", back->GetTransform());
    on->AddComponent<RectTransform>()->Stretch();
    auto* onImage = on->AddComponent<Image>();
    onImage->sprite = ui::LoadArt(onArt);
    onImage->type = Image::Type::Sliced;
    onImage->raycastTarget = false;
    toggle->graphic = onImage;
    if (group) toggle->SetGroup(group);
    return toggle;
}

float Header(Transform* content, const std::string& name, const std::string& title, float& cursor) {
    cursor += 12;
    GameObject* row = Row(content, name + "Title", cursor, 52);
    Label(row->GetTransform(), "Text", title, 36, ui::colors::AMBER)->bold = true;
    return cursor;
}

void BuildControls(Transform* content, float& cursor) {
    Header(content, "Controls", "Controls", cursor);
    GameObject* section = Row(content, "Controls", cursor, 520);
    Transform* s = section->GetTransform();
    auto* panel = section->AddComponent<Image>();
    panel->sprite = ui::LoadArt("panel");
    panel->type = Image::Type::Sliced;
    panel->raycastTarget = false;

    auto* count = GameObject::Create("ClickCount", s);
    Place(count, {0, 1}, {0, 1}, {640, 50}, {30, -14});
    auto* countText = count->AddComponent<Text>();
    countText->fontSize = 30;
    countText->color = ui::colors::INK;
    countText->alignment = TextAnchor::MiddleLeft;
    countText->SetText("Clicks: 0");

    // A raw image showing a picture that went through JPEG encoding and decoding.
    if (SpritePtr avatar = ui::LoadArt("avatar_friend"); avatar && avatar->texture) {
        GameObject* raw = GameObject::Create("RawImage", s);
        Place(raw, {1, 1}, {1, 1}, {56, 56}, {-30, -10});
        raw->AddComponent<RawImage>()->texture =
            ImageCodec::Decode(ImageCodec::EncodeToJPG(*avatar->texture, 60));
        auto* note = GameObject::Create("RawImageLabel", s);
        Place(note, {1, 1}, {1, 1}, {300, 56}, {-96, -10});
        auto* noteText = note->AddComponent<Text>();
        noteText->SetText("raw image, JPEG");
        noteText->fontSize = 22;
        noteText->color = ui::colors::GREY;
        noteText->alignment = TextAnchor::MiddleRight;
    }

    Button* primary = MakeGalleryButton(s, "PrimaryButton", "button_primary", "Play", {130, 140}, {200, 90});
    // Events call a copy of each listener, so the count lives outside the lambda.
    auto clicks = std::make_shared<int>(0);
    primary->onClick.AddListener([countText, clicks] {
        countText->SetText("Clicks: " + std::to_string(++*clicks));
        Debug::Log("gallery: primary button clicked " + std::to_string(*clicks) + " times");
    });
    MakeGalleryButton(s, "SecondaryButton", "button_secondary", "Cancel", {350, 140}, {200, 90});
    Button* disabled =
        MakeGalleryButton(s, "DisabledButton", "button_primary", "Disabled", {570, 140}, {200, 90});
    disabled->SetInteractable(false);

    Button* round = MakeGalleryButton(s, "RoundButton", "button_round", "", {75, 40}, {90, 90});
    Picture(round->GetTransform(), "Icon", "icon_settings", {0.5f, 0.5f}, {52, 52}, {0, 0})->raycastTarget =
        false;
    MakeSwitch(s, "Switch", "toggle_off", "toggle_on", {200, 40}, {110, 58})->SetIsOn(true);
    MakeSwitch(s, "Checkbox", "checkbox_off", "checkbox_on", {300, 40}, {56, 56});
    auto* group = section->AddComponent<ToggleGroup>();
    const char* tabs[] = {"7 days", "30 days", "365 days"};
    for (int i = 0; i < 3; ++i) {
        Toggle* tab = MakeSwitch(s, "Tab" + std::to_string(i), "tab_off", "tab_on", {410.0f + i * 100, 40},
                                 {96, 52}, group);
        Label(tab->GetTransform(), "Label", tabs[i], 20, ui::colors::INK, TextAnchor::MiddleCenter)
            ->raycastTarget = false;
        if (i == 0) tab->SetIsOn(true);
    }

    // Input field: a sliced well, the text and a placeholder.
    Image* well = Picture(s, "InputField", "input_field", {0, 0.5f}, {640, 76}, {0, 0});
    well->preserveAspect = false;
    well->GetComponent<RectTransform>()->Place({0, 0.5f}, {0, 0.5f}, {640, 76}, {25, -62});
    auto* field = well->GetGameObject()->AddComponent<InputField>();
    field->targetGraphic = well;
    field->characterLimit = 100;
    Text* typed = Label(well->GetTransform(), "Text", "", 30, ui::colors::INK);
    typed->GetComponent<RectTransform>()->Stretch(24, 0, 24, 0);
    Text* hint = Label(well->GetTransform(), "Placeholder", "Type here — 中文, tiếng Việt, emoji…", 30,
                       ui::colors::GREY);
    hint->GetComponent<RectTransform>()->Stretch(24, 0, 24, 0);
    field->textComponent = typed;
    field->placeholder = hint;

    // Rich text as the chat writes it, with emoji pictures and colour emoji from the font.
    auto* chat = GameObject::Create("RichText", s);
    Place(chat, {0, 0}, {0, 0}, {640, 140}, {30, 16});
    auto* rich = chat->AddComponent<Text>();
    rich->fontSize = 28;
    rich->color = ui::colors::INK;
    rich->alignment = TextAnchor::LowerLeft;
    for (int i = 0; i < 20; ++i) rich->spriteAsset.push_back(ui::LoadArt("emoji_" + std::to_string(i)));
    rich->SetText(
        "<color=\"orange\">[<b>Guest42</b>] good game!</color>\n"
        "<color=#2E8B57FF>[<b>Mai</b>] chơi lại nhé</color> <sprite=0><sprite=10><sprite=13>\n"
        "Colour emoji: 😀 🎉 👍  <b>bold</b> and <color=red>red</color>");
}

void BuildLanguages(Transform* content, float& cursor) {
    Header(content, "Languages", "Seven languages", cursor);
    GameObject* section = Row(content, "Languages", cursor, 7 * 64 + 16);
    auto* panel = section->AddComponent<Image>();
    panel->sprite = ui::LoadArt("panel_dark");
    panel->type = Image::Type::Sliced;
    panel->raycastTarget = false;
    float rowCursor = 8;
    for (const Sentence& s : SENTENCES) {
        GameObject* row = GameObject::Create(s.language, section->GetTransform());
        Place(row, {0.5f, 1}, {0.5f, 1}, {PAGE_WIDTH - 2 * MARGIN - 40, 64}, {0, -rowCursor});
        rowCursor += 64;
        Text* name = Label(row->GetTransform(), "Name", s.label, 24, ui::colors::AMBER);
        name->GetComponent<RectTransform>()->Place({0, 0.5f}, {0, 0.5f}, {150, 60}, {0, 0});
        name->language = s.language;
        Text* text = Label(row->GetTransform(), "Sentence", s.text, 28, ui::colors::CREAM);
        text->GetComponent<RectTransform>()->Stretch(150, 0, 0, 0);
        text->language = s.language;
    }
}

// A scroll view inside the page: its rows are clipped to the view, and a drag or the wheel
// over it scrolls it rather than the page.
void BuildScrollView(Transform* content, float& cursor) {
    // Turned and scaled pieces: the whole subtree turns about its pivot.
    GameObject* turned = Row(content, "Turned", cursor, 80);
    GameObject* flipped = GameObject::Create("UpsideDown", turned->GetTransform());
    Place(flipped, {0, 0.5f}, {0.5f, 0.5f}, {300, 60}, {150, 0});
    flipped->GetTransform()->localEulerAngles = {0, 0, 180};
    auto* flippedBack = flipped->AddComponent<Image>();
    flippedBack->sprite = ui::LoadArt("toast_bg");
    flippedBack->type = Image::Type::Sliced;
    Label(flipped->GetTransform(), "Label", "Upside down 180°", 26, ui::colors::CREAM,
          TextAnchor::MiddleCenter);
    Image* tilted = Picture(turned->GetTransform(), "Tilted", "icon_star", {0, 0.5f}, {64, 64}, {380, 0});
    tilted->GetTransform()->localEulerAngles = {0, 0, 30};
    tilted->color = ui::colors::AMBER;
    Image* grown = Picture(turned->GetTransform(), "Scaled", "medal_1", {0, 0.5f}, {48, 48}, {480, 0});
    grown->GetTransform()->localScale = {1.4f, 1.4f, 1};

    Header(content, "ScrollViewSection", "Scroll view", cursor);
    GameObject* view = Row(content, "ScrollView", cursor, 260);
    auto* back = view->AddComponent<Image>();
    back->sprite = ui::LoadArt("scroll_bg");
    back->type = Image::Type::Sliced;
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* list = GameObject::Create("List", view->GetTransform());
    const int rows = 20;
    Place(list, {0, 1}, {0, 1}, {PAGE_WIDTH - 2 * MARGIN, rows * 56.0f + 16}, {0, 0});
    scroll->content = list->GetComponent<RectTransform>();
    for (int i = 0; i < rows; ++i) {
        GameObject* row = GameObject::Create("Row" + std::to_string(i), list->GetTransform());
        Place(row, {0, 1}, {0, 1}, {PAGE_WIDTH - 2 * MARGIN - 40, 48}, {20, -8.0f - i * 56});
        auto* stripe = row->AddComponent<Image>();
        stripe->color = i % 2 ? Color::FromBytes(255, 255, 255, 90) : Color::FromBytes(120, 90, 50, 40);
        stripe->raycastTarget = false;
        Text* label =
            Label(row->GetTransform(), "Label",
                  "Row " + std::to_string(i + 1) + " of " + std::to_string(rows), 26, ui::colors::INK);
        label->GetComponent<RectTransform>()->Stretch(16, 0, 16, 0);
    }
}

void BuildArt(Transform* content, float& cursor) {
    Header(content, "Art", "Art kit", cursor);
    std::vector<std::string> names;
    std::error_code ec;
    std::string folder = Resources::AssetPath("art");
    if (!folder.empty())
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.path().extension() == ".png") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    const int perRow = 4;
    int rows = (static_cast<int>(names.size()) + perRow - 1) / perRow;
    GameObject* grid = Row(content, "Art", cursor, rows * (CELL + 40));
    for (size_t i = 0; i < names.size(); ++i) {
        int col = static_cast<int>(i % perRow), row = static_cast<int>(i / perRow);
        GameObject* cell = GameObject::Create(names[i], grid->GetTransform());
        Place(cell, {0, 1}, {0, 1}, {CELL, CELL + 36}, {col * (CELL + 7.0f), -row * (CELL + 40.0f)});
        auto* back = cell->AddComponent<Image>();
        back->color = Color::FromBytes(10, 30, 34, 110);
        back->raycastTarget = false;
        Image* picture = Picture(cell->GetTransform(), "Picture", names[i], {0.5f, 1}, {CELL - 16, CELL - 16},
                                 {0, -CELL / 2});
        picture->raycastTarget = false;
        picture->type = Image::Type::Simple;
        Text* caption =
            Label(cell->GetTransform(), "Name", names[i], 18, ui::colors::CREAM, TextAnchor::LowerCenter);
        caption->wrap = false;
    }
    if (names.empty()) {
        GameObject* row = Row(content, "NoArt", cursor, 60);
        Label(row->GetTransform(), "Text", "No pictures in assets/art (build the gomoku_assets target).", 26,
              ui::colors::CREAM);
    }
}

void Build(LoadedScene&) {
    auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
    camera->backgroundColor = Color::FromBytes(24, 58, 64);

    GameObject* root = GameObject::Create("Gallery");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    auto* backdrop = root->AddComponent<Image>();
    backdrop->sprite = ui::LoadArt("menu_bg");
    backdrop->raycastTarget = false;

    GameObject* scroll = GameObject::Create("Scroll", root->GetTransform());
    scroll->AddComponent<RectTransform>()->Stretch();
    scroll->AddComponent<Image>()->color = Color::Clear();  // catches drags between items
    auto* scrollRect = scroll->AddComponent<ScrollRect>();
    GameObject* content = GameObject::Create("Content", scroll->GetTransform());
    auto* contentRect = content->AddComponent<RectTransform>();
    scrollRect->content = contentRect;

    float cursor = 16;
    GameObject* title = Row(content->GetTransform(), "Logo", cursor, 110);
    Picture(title->GetTransform(), "Picture", "logo", {0.5f, 0.5f}, {220, 110}, {0, 0})->raycastTarget =
        false;
    BuildControls(content->GetTransform(), cursor);
    BuildLanguages(content->GetTransform(), cursor);
    BuildScrollView(content->GetTransform(), cursor);
    BuildArt(content->GetTransform(), cursor);
    contentRect->Place({0.5f, 1}, {0.5f, 1}, {PAGE_WIDTH, cursor + 40}, {0, 0});
}

[[maybe_unused]] const bool registered = (SceneManager::Register("gallery", Build), true);

}  // namespace
