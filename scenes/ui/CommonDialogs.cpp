#include "scenes/ui/CommonDialogs.h"

#include <iterator>

#include "data/LanguageType.h"
#include "platform/ui/LayoutRule.h"
#include "scenes/ui/Widgets.h"

namespace ui {

namespace {

using platform::Vector2;

// Places a child of the frame by its centre, measured from the frame's top edge.
void FromTop(platform::RectTransform* rect, Vector2 size, float x, float yFromTop) {
    rect->Place({0.5f, 1}, {0.5f, 0.5f}, size, {x, -yFromTop});
}

platform::Button* DialogButton(platform::Transform* frame, const std::string& name, const std::string& key,
                               ButtonStyle style, Vector2 size, Vector2 fromBottom, int fontSize = 32) {
    platform::Button* b = MakeButton(frame, name, "", key, style, fontSize);
    b->GetComponent<platform::RectTransform>()->Place({0.5f, 0}, {0.5f, 0.5f}, size, fromBottom);
    return b;
}

platform::Text* BodyText(platform::Transform* frame, const std::string& name, float left, float bottom,
                         float right, float top) {
    platform::Text* body = MakeLabel(frame, name, "", 32);
    body->GetRect()->Stretch(left, bottom, right, top);
    body->lineSpacing = 1.15f;
    return body;
}

// A label on the left of a row and a group of chips on its right.
platform::ToggleGroup* ChipRow(platform::Transform* frame, const std::string& name,
                               const std::string& labelKey, float yFromTop) {
    platform::RectTransform* row = MakeRect(frame, name);
    FromTop(row, {620, 72}, 0, yFromTop);
    platform::Text* label = MakeLocalizedLabel(row->GetTransform(), "Caption", labelKey, 30, colors::INK,
                                               platform::TextAnchor::MiddleLeft);
    label->GetRect()->Place({0, 0.5f}, {0, 0.5f}, {220, 72}, {0, 0});
    auto* group = row->GetGameObject()->AddComponent<platform::ToggleGroup>();
    return group;
}

// A chip's label keeps clear of the chip's rounded ends, shrinking a little when a
// translation is long ("コンピューター").
void FitChipLabel(platform::Toggle* chip, float inset = 14) {
    platform::Text* label =
        chip->GetTransform()->Find("Label")->GetGameObject()->GetComponent<platform::Text>();
    label->GetRect()->Stretch(inset, 4, inset, 4);
    label->bestFit = true;
}

platform::Toggle* Chip(platform::ToggleGroup* group, const std::string& name, const std::string& text,
                       bool localized, Vector2 size, Vector2 position, Vector2 anchor = {1, 0.5f}) {
    platform::Toggle* chip = MakeChip(group->GetTransform(), name, text, localized, group);
    chip->GetComponent<platform::RectTransform>()->Place(anchor, {anchor.x, 0.5f}, size, position);
    FitChipLabel(chip);
    return chip;
}

// A caption along the top of a row and one or two lines of three chips below it.
platform::ToggleGroup* StackedChipRow(platform::Transform* frame, const std::string& name,
                                      const std::string& labelKey, float topFromFrameTop, int lines) {
    platform::RectTransform* row = MakeRect(frame, name);
    row->Place({0.5f, 1}, {0.5f, 1}, {620, 52 + lines * 76.0f}, {0, -topFromFrameTop});
    platform::Text* label = MakeLocalizedLabel(row->GetTransform(), "Caption", labelKey, 30, colors::INK,
                                               platform::TextAnchor::MiddleLeft);
    label->GetRect()->Place({0, 1}, {0, 1}, {620, 48}, {0, 0});
    return row->GetGameObject()->AddComponent<platform::ToggleGroup>();
}

// Chip `column` of the `count` on a line, sized so that `perLine` chips fill the row's 620
// units; a line with fewer sits centred under a full one.
platform::Toggle* StackedChip(platform::ToggleGroup* group, const std::string& name, const std::string& text,
                              bool localized, int column, int line, int perLine = 3, int count = 3) {
    constexpr float ROW_WIDTH = 620, GAP = 10;
    float width = (ROW_WIDTH - (perLine - 1) * GAP) / perLine;
    float x = (column - (count - 1) / 2.0f) * (width + GAP);
    bool narrow = perLine > 3;  // four to a line: a smaller font and thinner padding
    platform::Toggle* chip = MakeChip(group->GetTransform(), name, text, localized, group, narrow ? 26 : 28);
    chip->GetComponent<platform::RectTransform>()->Place({0.5f, 1}, {0.5f, 1}, {width, 68},
                                                         {x, -52 - line * 76.0f});
    FitChipLabel(chip, narrow ? 10 : 14);
    return chip;
}

}  // namespace

MsgDialog* BuildMsgDialog(platform::Transform* parent) {
    DialogFrame d = MakeDialogFrame(parent, "MsgDialog", "", {640, 460});
    auto* dialog = d.root->AddComponent<MsgDialog>();
    platform::Transform* f = d.frame->GetTransform();
    dialog->title = d.title;
    dialog->content = BodyText(f, "Content", 56, 150, 56, 110);
    dialog->yes = DialogButton(f, "YesButton", TextKey("yes"), ButtonStyle::Primary, {240, 96}, {-140, 84});
    dialog->no = DialogButton(f, "NoButton", TextKey("no"), ButtonStyle::Secondary, {240, 96}, {140, 84});
    dialog->ok = DialogButton(f, "OkButton", TextKey("ok"), ButtonStyle::Primary, {280, 96}, {0, 84});
    OnClick(dialog->yes, [dialog] { dialog->OnYes(); });
    OnClick(dialog->no, [dialog] { dialog->OnNo(); });
    OnClick(dialog->ok, [dialog] { dialog->OnOK(); });
    d.root->SetActive(false);
    return dialog;
}

MsgText* BuildMsgText(platform::Transform* parent) {
    platform::RectTransform* root = MakeRect(parent, "MsgText");
    root->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {640, 100}, {0, 0});
    // Short canvases (landscape windows) scale it down like the dialog cards, so it stays a
    // modest strip in the middle of the screen instead of covering the side column and board.
    platform::LayoutRule::Add(root->GetGameObject(), [root] {
        constexpr float TOAST_DESIGN_HEIGHT = 720;
        float fit = FitScale(TOAST_DESIGN_HEIGHT);
        root->GetTransform()->localScale = {fit, fit, 1};
    });
    auto* toast = root->GetGameObject()->AddComponent<MsgText>();
    platform::Image* background = MakePanel(root->GetTransform(), "Background", "toast_bg");
    background->raycastTarget = false;
    background->GetRect()->Stretch();
    toast->background = background;
    toast->text = MakeLabel(root->GetTransform(), "Text", "", 32, colors::CREAM);
    toast->text->GetRect()->Stretch(40, 8, 40, 8);
    return toast;  // active: the toast hides itself when it starts
}

RateDialog* BuildRateDialog(platform::Transform* parent) {
    DialogFrame d = MakeDialogFrame(parent, "RateDialog", TextKey("rate_title"), {640, 640});
    auto* dialog = d.root->AddComponent<RateDialog>();
    platform::Transform* f = d.frame->GetTransform();
    platform::Image* stars = MakeImage(f, "Stars", "icon_rate");
    stars->preserveAspect = true;
    FromTop(stars->GetRect(), {110, 110}, 0, 160);
    platform::Text* body = MakeLocalizedLabel(f, "Content", TextKey("rate_message"), 30);
    body->GetRect()->Stretch(56, 250, 56, 228);
    body->lineSpacing = 1.15f;
    platform::Button* yes =
        DialogButton(f, "YesButton", TextKey("rate_now"), ButtonStyle::Primary, {520, 96}, {0, 196});
    // The half-width pair spans the "Rate now" button with a small gap, in a smaller font:
    // "Don't ask again" and its translations need the room.
    constexpr int PAIR_FONT = 28;
    platform::Button* no = DialogButton(f, "NoButton", TextKey("rate_later"), ButtonStyle::Secondary,
                                        {254, 88}, {-133, 84}, PAIR_FONT);
    platform::Button* never = DialogButton(f, "NeverButton", TextKey("rate_never"), ButtonStyle::Secondary,
                                           {254, 88}, {133, 84}, PAIR_FONT);
    OnClick(yes, [dialog] { dialog->OnYes(); });
    OnClick(no, [dialog] { dialog->OnNo(); });
    OnClick(never, [dialog] { dialog->OnNever(); });
    d.root->SetActive(false);
    return dialog;
}

GestureGuideDialog* BuildGestureGuideDialog(platform::Transform* parent) {
    DialogFrame d = MakeDialogFrame(parent, "GestureGuideDialog", TextKey("gesture_title"), {640, 640});
    auto* dialog = d.root->AddComponent<GestureGuideDialog>();
    platform::Transform* f = d.frame->GetTransform();
    struct Row {
        const char* name;
        const char* icon;
        const char* key;
    };
    const Row rows[] = {{"Tap", "icon_play", TextKey("gesture_tap")},
                        {"Pan", "icon_switch", TextKey("gesture_pan")},
                        {"Zoom", "icon_search", TextKey("gesture_zoom")}};
    float y = 170;
    for (const Row& row : rows) {
        platform::RectTransform* r = MakeRect(f, row.name);
        FromTop(r, {540, 100}, 0, y);
        platform::Image* icon = MakeImage(r->GetTransform(), "Icon", row.icon);
        icon->color = colors::TEAL;
        icon->GetRect()->Place({0, 0.5f}, {0, 0.5f}, {64, 64}, {0, 0});
        platform::Text* text = MakeLocalizedLabel(r->GetTransform(), "Label", row.key, 28, colors::INK,
                                                  platform::TextAnchor::MiddleLeft);
        text->GetRect()->Stretch(88, 0, 0, 0);
        y += 110;
    }
    platform::Button* ok =
        DialogButton(f, "OkButton", TextKey("got_it"), ButtonStyle::Primary, {300, 96}, {0, 84});
    OnClick(ok, [dialog] { dialog->OnOKButton(); });
    d.root->SetActive(false);
    return dialog;
}

OptionsDialog* BuildOptionsDialog(platform::Transform* parent, int boardSkinCount) {
    DialogFrame d = MakeDialogFrame(parent, "OptionsDialog", TextKey("options"), {710, 1170});
    auto* dialog = d.root->AddComponent<OptionsDialog>();
    platform::Transform* f = d.frame->GetTransform();

    // Name and picture.
    platform::RectTransform* profile = MakeRect(f, "Profile");
    FromTop(profile, {620, 104}, 0, 160);
    platform::Transform* p = profile->GetTransform();
    platform::RectTransform* avatarRect = MakeRect(p, "Avatar");
    avatarRect->Place({0, 0.5f}, {0, 0.5f}, {96, 96}, {0, 0});
    dialog->meAvatar = avatarRect->GetGameObject()->AddComponent<platform::RawImage>();
    dialog->meAvatar->texture = platform::Texture2D::Load("art/avatar_default.png");
    dialog->meName = MakeLabel(p, "Name", "", 34, colors::INK, platform::TextAnchor::MiddleLeft);
    dialog->meName->bold = true;
    dialog->meName->wrap = false;
    dialog->meName->GetRect()->Stretch(116, 0, 250, 0);
    dialog->fbButton = MakeButton(p, "FbButton", "icon_user", TextKey("sign_in"), ButtonStyle::Secondary, 26);
    dialog->fbButton->GetComponent<platform::RectTransform>()->Place({1, 0.5f}, {1, 0.5f}, {240, 80}, {0, 0});
    dialog->linkedWithFB = MakeLocalizedLabel(p, "LinkedWithFB", TextKey("signed_in"), 26, colors::TEAL,
                                              platform::TextAnchor::MiddleRight);
    dialog->linkedWithFB->GetRect()->Place({1, 0.5f}, {1, 0.5f}, {240, 80}, {0, 0});
    dialog->linkedWithFB->GetGameObject()->SetActive(false);

    // Stone skins and board pictures.
    platform::ToggleGroup* skins = ChipRow(f, "StoneSkin", TextKey("stone_skin"), 262);
    dialog->defaultSkin = Chip(skins, "DefaultSkin", TextKey("skin_classic"), true, {190, 68}, {-200, 0});
    dialog->westernSkin = Chip(skins, "WesternSkin", TextKey("skin_western"), true, {190, 68}, {0, 0});

    platform::ToggleGroup* boards = ChipRow(f, "BoardSkin", TextKey("board_picture"), 344);
    const char* boardKeys[] = {TextKey("board_wood"), TextKey("board_bamboo")};
    for (int i = 0; i < boardSkinCount; ++i) {
        std::string key = i < 2 ? boardKeys[i] : std::string(boardKeys[1]);
        float x = -(boardSkinCount - 1 - i) * 200.0f;
        platform::Toggle* chip = Chip(boards, "Board" + std::to_string(i), key, true, {190, 68}, {x, 0});
        dialog->boardSkin.push_back(chip);
        chip->onValueChanged.AddListener([dialog, i](bool on) {
            if (on) dialog->OnBoardSkin(i);
        });
    }

    // Switches.
    struct SwitchRow {
        const char* name;
        const char* icon;
        const char* key;
        platform::Toggle** field;
    };
    SwitchRow switches[] = {{"Music", "icon_music", TextKey("music"), &dialog->music},
                            {"Sound", "icon_sound", TextKey("sound"), &dialog->sound},
                            {"Vibrate", "icon_vibrate", TextKey("vibration"), &dialog->vibrate},
                            {"BlockedRule", "icon_rule", TextKey("blocked_rule"), &dialog->blockedRule}};
    float y = 430;
    for (SwitchRow& s : switches) {
        platform::Toggle* toggle = MakeToggleRow(f, s.name, s.icon, s.key);
        FromTop(toggle->GetTransform()->GetParent()->GetGameObject()->GetComponent<platform::RectTransform>(),
                {620, 76}, 0, y);
        *s.field = toggle;
        y += 78;
    }

    // Who moves first.
    platform::ToggleGroup* first = StackedChipRow(f, "FirstMove", TextKey("who_moves_first"), 712, 1);
    dialog->autoMove = StackedChip(first, "Auto", TextKey("first_auto"), true, 0, 0);
    dialog->ai = StackedChip(first, "AI", TextKey("first_computer"), true, 1, 0);
    dialog->me = StackedChip(first, "Me", TextKey("first_me"), true, 2, 0);

    // Languages, each written in its own script: four on the first line, three centred below.
    platform::ToggleGroup* langs = StackedChipRow(f, "Languages", TextKey("language"), 842, 2);
    struct Lang {
        LanguageType type;
        const char* name;
        void (OptionsDialog::*handler)(bool);
    };
    const Lang entries[] = {
        {LanguageType::en, "English", &OptionsDialog::OnLangEnChanged},
        {LanguageType::vi, "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t", &OptionsDialog::OnLangViChanged},
        {LanguageType::cn, "\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87",
         &OptionsDialog::OnLangCnChanged},
        {LanguageType::tw, "\xE7\xB9\x81\xE9\xAB\x94\xE4\xB8\xAD\xE6\x96\x87",
         &OptionsDialog::OnLangTwChanged},
        {LanguageType::jp, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", &OptionsDialog::OnLangJpChanged},
        {LanguageType::kr, "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", &OptionsDialog::OnLangKrChanged},
        {LanguageType::ru, "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9",
         &OptionsDialog::OnLangRuChanged}};
    constexpr int COUNT = static_cast<int>(std::size(entries)), FIRST_LINE = 4;
    for (int i = 0; i < COUNT; ++i) {
        const Lang& lang = entries[i];
        std::string code = LanguageCode(lang.type);
        bool first = i < FIRST_LINE;
        platform::Toggle* chip =
            StackedChip(langs, code, lang.name, false, first ? i : i - FIRST_LINE, first ? 0 : 1, FIRST_LINE,
                        first ? FIRST_LINE : COUNT - FIRST_LINE);
        chip->GetTransform()->Find("Label")->GetGameObject()->GetComponent<platform::Text>()->language = code;
        dialog->languages.push_back(chip);
        auto handler = lang.handler;
        chip->onValueChanged.AddListener([dialog, handler](bool on) { (dialog->*handler)(on); });
    }

    platform::Button* ok =
        DialogButton(f, "OkButton", TextKey("ok"), ButtonStyle::Primary, {280, 88}, {0, 62});

    OnClick(ok, [dialog] { dialog->OnOKButton(); });
    OnClick(dialog->fbButton, [dialog] { dialog->OnLoginFBButton(); });
    dialog->defaultSkin->onValueChanged.AddListener([dialog](bool v) { dialog->OnChessSkinChanged(v); });
    dialog->music->onValueChanged.AddListener([dialog](bool v) { dialog->OnMusicChanged(v); });
    dialog->sound->onValueChanged.AddListener([dialog](bool v) { dialog->OnSoundChanged(v); });
    dialog->vibrate->onValueChanged.AddListener([dialog](bool v) { dialog->OnVibrateChanged(v); });
    dialog->blockedRule->onValueChanged.AddListener([dialog](bool v) { dialog->OnBlockedRuleChanged(v); });
    dialog->autoMove->onValueChanged.AddListener([dialog](bool v) { dialog->OnAutoMoveChanged(v); });
    dialog->ai->onValueChanged.AddListener([dialog](bool v) { dialog->OnAIMoveChanged(v); });
    dialog->me->onValueChanged.AddListener([dialog](bool v) { dialog->OnMeMoveChanged(v); });
    d.root->SetActive(false);
    return dialog;
}

}  // namespace ui
