#include "scenes/ui/OnlineDialogs.h"

#include <algorithm>

#include "platform/ui/ScrollRect.h"
#include "scenes/ui/Widgets.h"

namespace ui {

namespace {

using platform::Vector2;

constexpr Vector2 RANKING_TALL = {690, 1180};

void FromTop(platform::RectTransform* rect, Vector2 size, float x, float yFromTop) {
    rect->Place({0.5f, 1}, {0.5f, 0.5f}, size, {x, -yFromTop});
}

platform::RectTransform* RectOf(platform::Component* c) {
    return c->GetComponent<platform::RectTransform>();
}

platform::Button* DialogButton(platform::Transform* frame, const std::string& name, const std::string& key,
                               ButtonStyle style, Vector2 size, Vector2 fromBottom) {
    platform::Button* b = MakeButton(frame, name, "", key, style, 32);
    RectOf(b)->Place({0.5f, 0}, {0.5f, 0.5f}, size, fromBottom);
    return b;
}

// A checkbox with its caption; the whole row takes the press.
platform::Toggle* CheckRow(platform::Transform* parent, const std::string& name, const std::string& labelKey,
                           Vector2 size) {
    platform::Image* row = MakeImage(parent, name, "checkbox_off");
    row->color = platform::Color::Clear();
    row->sprite = nullptr;
    row->raycastTarget = true;
    row->GetRect()->sizeDelta = size;
    platform::Image* box = MakeImage(row->GetTransform(), "Box", "checkbox_off");
    box->GetRect()->Place({0, 0.5f}, {0, 0.5f}, {48, 48}, {0, 0});
    platform::Image* tick = MakeImage(box->GetTransform(), "Check", "checkbox_on");
    tick->GetRect()->Stretch();
    platform::Text* label = MakeLocalizedLabel(row->GetTransform(), "Label", labelKey, 26, colors::INK,
                                               platform::TextAnchor::MiddleLeft);
    label->GetRect()->Stretch(64, 0, 0, 0);
    auto* toggle = row->GetGameObject()->AddComponent<platform::Toggle>();
    toggle->targetGraphic = row;
    toggle->graphic = tick;
    return toggle;
}

// One line of the list, 90 units tall, spanning the content's width from its top edge.
platform::GameObject* BuildRow(platform::Transform* content, RankingDialog* dialog) {
    platform::Image* back = MakeImage(content, "Template", "panel");
    back->type = platform::Image::Type::Sliced;
    back->color = platform::Color::FromBytes(255, 255, 255, 150);
    back->raycastTarget = false;
    platform::RectTransform* r = back->GetRect();
    r->anchorMin = {0, 1};
    r->anchorMax = {1, 1};
    r->pivot = {0.5f, 1};
    r->sizeDelta = {-16, RankingDialog::ROW_HEIGHT - 8};
    r->SetAnchoredPosition({0, 0});
    platform::Transform* t = back->GetTransform();
    auto* row = back->GetGameObject()->AddComponent<RankingRow>();
    row->parent = dialog;

    row->rank = MakeLabel(t, "Rank", "", 34, colors::TEAL);
    row->rank->bold = true;
    row->rank->wrap = false;
    row->rank->GetRect()->Place({0, 0.5f}, {0.5f, 0.5f}, {80, 70}, {50, 0});
    row->rankImage = MakeImage(t, "Medal", "medal_1");
    row->rankImage->preserveAspect = true;
    row->rankImage->GetRect()->Place({0, 0.5f}, {0.5f, 0.5f}, {64, 64}, {50, 0});

    row->country = MakeImage(t, "Flag", "flag_neutral");
    row->country->GetRect()->Place({0, 0.5f}, {0.5f, 0.5f}, {48, 36}, {124, 0});
    row->avatar = MakeImage(t, "Avatar", "avatar_friend");
    row->avatar->GetRect()->Place({0, 0.5f}, {0.5f, 0.5f}, {68, 68}, {196, 0});

    row->userName = MakeLabel(t, "Name", "", 30, colors::INK, platform::TextAnchor::MiddleLeft);
    row->userName->wrap = false;
    row->userName->richText = false;  // names are shown exactly as the players chose them
    row->userName->GetRect()->Stretch(244, 0, 124, 0);
    row->win = MakeLabel(t, "Wins", "", 32, colors::INK, platform::TextAnchor::MiddleRight);
    row->win->bold = true;
    row->win->wrap = false;
    row->win->GetRect()->Place({1, 0.5f}, {1, 0.5f}, {110, 70}, {-20, 0});
    return back->GetGameObject();
}

}  // namespace

InviteJoinRoomDialog* BuildInviteJoinRoomDialog(platform::Transform* parent) {
    DialogFrame d = MakeDialogFrame(parent, "InviteJoinRoomDialog", TextKey("invitation"), {640, 560});
    auto* dialog = d.root->AddComponent<InviteJoinRoomDialog>();
    platform::Transform* f = d.frame->GetTransform();
    platform::Image* picture = MakeImage(f, "Picture", "avatar_friend");
    FromTop(picture->GetRect(), {120, 120}, 0, 170);
    dialog->message = MakeLabel(f, "Message", "", 32);
    dialog->message->richText = false;  // the inviter's name is shown as it is
    dialog->message->lineSpacing = 1.15f;
    dialog->message->GetRect()->Stretch(56, 250, 56, 240);
    dialog->dontShow = CheckRow(f, "DontShow", TextKey("dont_show_invites"), {528, 60});
    RectOf(dialog->dontShow)->Place({0.5f, 0}, {0.5f, 0.5f}, {528, 60}, {0, 186});
    dialog->yes = DialogButton(f, "YesButton", TextKey("yes"), ButtonStyle::Primary, {240, 96}, {-140, 84});
    dialog->no = DialogButton(f, "NoButton", TextKey("no"), ButtonStyle::Secondary, {240, 96}, {140, 84});
    OnClick(dialog->yes, [dialog] { dialog->OnYes(); });
    OnClick(dialog->no, [dialog] { dialog->OnNo(); });
    d.root->SetActive(false);
    return dialog;
}

InviteJoinRoomMessageDialog* BuildRoomNotAvailableDialog(platform::Transform* parent) {
    DialogFrame d = MakeDialogFrame(parent, "RoomNotAvailableDialog", TextKey("message"), {640, 420});
    auto* dialog = d.root->AddComponent<InviteJoinRoomMessageDialog>();
    platform::Transform* f = d.frame->GetTransform();
    platform::Text* body = MakeLocalizedLabel(f, "Content", TextKey("room_not_available"), 32);
    body->lineSpacing = 1.15f;
    body->GetRect()->Stretch(56, 150, 56, 110);
    platform::Button* ok =
        DialogButton(f, "OkButton", TextKey("ok"), ButtonStyle::Primary, {280, 96}, {0, 84});
    OnClick(ok, [dialog] { dialog->OnOKButton(); });
    d.root->SetActive(false);
    return dialog;
}

RankingDialog* BuildRankingDialog(platform::Transform* parent) {
    DialogFrame d = MakeDialogFrame(parent, "RankingDialog", TextKey("ranking"), RANKING_TALL);
    auto* dialog = d.root->AddComponent<RankingDialog>();
    platform::Transform* f = d.frame->GetTransform();

    platform::RectTransform* tabs = MakeRect(f, "Tabs");
    const char* tabKeys[3] = {TextKey("ranking_7_days"), TextKey("ranking_30_days"),
                              TextKey("ranking_365_days")};
    for (int i = 0; i < 3; ++i) {
        platform::Image* tab = MakePanel(tabs->GetTransform(), "Tab" + std::to_string(i + 1), "tab_on");
        tab->raycastTarget = true;
        tab->color = i == 0 ? RankingDialog::TAB_CHECKED : RankingDialog::TAB_UNCHECKED;
        platform::Text* label = MakeLocalizedLabel(tab->GetTransform(), "Label", tabKeys[i], 28);
        label->bold = true;
        label->wrap = false;
        label->GetRect()->Stretch(8, 4, 8, 4);
        auto* button = tab->GetGameObject()->AddComponent<platform::Button>();
        button->targetGraphic = tab;
        dialog->tabs[i] = tab;
    }
    OnClick(dialog->tabs[0]->GetComponent<platform::Button>(), [dialog] { dialog->OnTab1(); });
    OnClick(dialog->tabs[1]->GetComponent<platform::Button>(), [dialog] { dialog->OnTab2(); });
    OnClick(dialog->tabs[2]->GetComponent<platform::Button>(), [dialog] { dialog->OnTab3(); });

    platform::RectTransform* header = MakeRect(f, "Header");
    platform::Transform* h = header->GetTransform();
    MakeLabel(h, "Place", "#", 24, colors::TEAL)
        ->GetRect()
        ->Place({0, 0.5f}, {0.5f, 0.5f}, {80, 44}, {50, 0});
    platform::Text* player = MakeLocalizedLabel(h, "Player", TextKey("ranking_player"), 24, colors::TEAL,
                                                platform::TextAnchor::MiddleLeft);
    player->GetRect()->Stretch(104, 0, 140, 0);
    platform::Text* wins = MakeLocalizedLabel(h, "Wins", TextKey("ranking_wins"), 24, colors::TEAL,
                                              platform::TextAnchor::MiddleRight);
    wins->GetRect()->Place({1, 0.5f}, {1, 0.5f}, {160, 44}, {-28, 0});

    // The list well: rows scroll inside it; the loading and empty notices sit in its middle.
    platform::Image* list = MakePanel(f, "List", "scroll_bg");
    list->raycastTarget = true;  // catches drags between rows
    auto* scroll = list->GetGameObject()->AddComponent<platform::ScrollRect>();
    platform::RectTransform* content = MakeRect(list->GetTransform(), "Content");
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->sizeDelta = {0, 0};
    content->SetAnchoredPosition({0, -8});
    scroll->content = content;
    dialog->parent = content;
    platform::GameObject* templateRow = BuildRow(content->GetTransform(), dialog);
    templateRow->SetPrefabFactory([dialog](platform::Transform* p) { return BuildRow(p, dialog); });
    dialog->row = templateRow->GetComponent<RankingRow>();
    templateRow->SetActive(false);

    platform::Text* loading =
        MakeLocalizedLabel(list->GetTransform(), "Loading", TextKey("loading"), 30, colors::TEAL);
    loading->GetRect()->Stretch(24, 0, 24, 0);
    dialog->loading = loading->GetGameObject();
    platform::Text* empty =
        MakeLocalizedLabel(list->GetTransform(), "NoData", TextKey("ranking_no_data"), 30, colors::INK);
    empty->lineSpacing = 1.15f;
    empty->GetRect()->Stretch(48, 0, 48, 0);
    dialog->noData = empty->GetGameObject();
    dialog->noData->SetActive(false);

    platform::RectTransform* paging = MakeRect(f, "Paging");
    dialog->previous =
        MakeButton(paging->GetTransform(), "PreviousButton", "icon_previous", "", ButtonStyle::Round);
    dialog->pageText = MakeLabel(paging->GetTransform(), "Page", "", 30, colors::INK);
    dialog->pageText->bold = true;
    dialog->pageText->GetRect()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {180, 60}, {0, 0});
    dialog->next = MakeButton(paging->GetTransform(), "NextButton", "icon_next", "", ButtonStyle::Round);
    OnClick(dialog->previous, [dialog] { dialog->OnPreviousButton(); });
    OnClick(dialog->next, [dialog] { dialog->OnNextButton(); });
    for (platform::GameObject* g : {dialog->previous->GetGameObject(), dialog->next->GetGameObject(),
                                    dialog->pageText->GetGameObject()})
        g->SetActive(false);

    platform::Button* ok = MakeButton(f, "OkButton", "", TextKey("ok"), ButtonStyle::Primary, 32);
    OnClick(ok, [dialog] { dialog->OnOK(); });

    // Portrait: a tall card. Short canvases (landscape) would shrink that card to a third, so
    // they get a wide, low one instead: the title beside the tabs, paging beside OK, and
    // fewer rows in view (the list scrolls), at about twice the size. After the frame's own
    // fit (on the same object, so also when the banner comes), again after every turn.
    platform::RectTransform* card = d.frame;
    platform::Text* title = d.title;
    FollowScreenAndBanner(d.root, [=] {
        constexpr float LOW_HEIGHT = 700, LOW_MAX_WIDTH = 1040, MARGIN = 40;
        const float banner = BannerReserve();
        const bool low = FitScale(RANKING_TALL.y + MARGIN) < 0.6f;
        // The low card's scale follows from its height, so it can be as wide as the canvas
        // allows at that scale: room for the title beside the tabs and for long names.
        const float lowWidth =
            std::min(LOW_MAX_WIDTH, (platform::Canvas::REFERENCE_WIDTH - 20) / FitScale(LOW_HEIGHT + MARGIN));
        const Vector2 size = low ? Vector2{lowWidth, LOW_HEIGHT} : RANKING_TALL;
        card->sizeDelta = size;
        const float fit = FitScale(size.y + MARGIN, banner);
        card->GetTransform()->localScale = {fit, fit, 1};
        const float inner = size.x - 78;  // the list's width inside the rim
        if (low) {
            title->alignment = platform::TextAnchor::MiddleLeft;
            title->GetRect()->Place({0, 1}, {0, 1}, {inner - 468, 72}, {39, -34});
        } else {
            title->alignment = platform::TextAnchor::MiddleCenter;
            title->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {size.x - 80, 64}, {0, -36});
        }

        const float tabWidth = low ? 150 : 196, tabStep = low ? 156 : 208;
        if (low)
            tabs->Place({1, 1}, {1, 1}, {3 * tabStep, 76}, {-39, -32});
        else
            FromTop(tabs, {inner, 76}, 0, 140);
        for (int i = 0; i < 3; ++i)
            dialog->tabs[i]->GetRect()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {tabWidth, 72},
                                              {(i - 1) * tabStep, 0});

        const float headerTop = low ? 128 : 208;
        FromTop(header, {inner, 44}, 0, headerTop);
        list->GetRect()->Stretch(39, low ? 130 : 250, 39, headerTop + 28);

        if (low)
            paging->Place({0, 0}, {0, 0.5f}, {400, 96}, {39, 68});
        else
            paging->Place({0.5f, 0}, {0.5f, 0.5f}, {560, 96}, {0, 190});
        const float pageStep = low ? 140 : 170;
        RectOf(dialog->previous)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {88, 88}, {-pageStep, 0});
        RectOf(dialog->next)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {88, 88}, {pageStep, 0});
        RectOf(ok)->Place({0.5f, 0}, {0.5f, 0.5f}, {low ? 240.0f : 280.0f, 96},
                          {low ? inner / 2 - 120 : 0.0f, low ? 68.0f : 84.0f});
    });

    dialog->medal1 = LoadArt("medal_1");
    dialog->medal2 = LoadArt("medal_2");
    dialog->medal3 = LoadArt("medal_3");
    d.root->SetActive(false);
    return dialog;
}

}  // namespace ui
