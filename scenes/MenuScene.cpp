// The "menu" scene: the main page, the about page that slides in over it, the options,
// policy and rating dialogs, menu music and the banner-aware bottom row.
//
// Object paths:
//   Menu                                   UIMenu, LanguageManager, AudioManager, MusicManager,
//                                          HomeScreen, HomeReceiver (online status, invitations)
//   Canvas/Background
//   Canvas/Main                            main page (StackEffect)
//   Canvas/Main/Logo
//   Canvas/Main/SinglePlayerButton         Canvas/Main/TwoPlayersButton
//   Canvas/Main/OnlineButton/{Icon, Label} Icon: online / offline status picture; Label: status
//   Canvas/Main/RankingButton/{Icon, Label} usable only while signed in
//   Canvas/Main/BottomBar/{RecordsButton, OptionsButton, PolicyButton, AboutButton}
//   Canvas/About                           about page (StackEffect, AboutUI)
//   Canvas/Records                         records page (StackEffect, RecordsUI)
//   Canvas/Records/Card/{Title, List/Empty, List/Content/Template (hidden)}   Canvas/Records/BackButton
//   Canvas/Records/Card/List/Content/RowN/{Result, Opponent, Details, Date, Analysed, PsqButton,
//                                          SgfButton, CopyButton}   (the pool of rows: record i in
//                                          Row(i % pool size); at the list's top Row0 shows the newest)
//                                          (landscape: Canvas/Records/Card/BackButton)
//   Canvas/About/Card/{Title, Logo, Version, RateButton, MoreGamesButton, FanPageButton,
//                      PromoAButton, PromoBButton, PromoCButton, Copyright}
//   Canvas/About/BackButton
//   Canvas/Dialogs/PolicyDialog/Frame/{Title, AndroidPolicy, iOSPolicy, CloseButton}
//   Canvas/Dialogs/OptionsDialog/...       see scenes/ui/CommonDialogs.h
//   Canvas/Dialogs/RateDialog/...          Canvas/Dialogs/MsgDialog/...   Canvas/Dialogs/MsgText
//   Canvas/Dialogs/{InviteJoinRoomDialog, RoomNotAvailableDialog, RankingDialog}/...
//                                          see scenes/ui/OnlineDialogs.h
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/AppConfig.h"
#include "data/LanguageManager.h"
#include "data/Localization.h"
#include "online/HomeReceiver.h"
#include "online/HomeScreen.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/LayoutRule.h"
#include "scenes/ui/CommonDialogs.h"
#include "scenes/ui/OnlineDialogs.h"
#include "scenes/ui/RecordsPage.h"
#include "scenes/ui/Widgets.h"
#include "shell/AboutUI.h"
#include "shell/AudioManager.h"
#include "shell/MusicManager.h"
#include "shell/PolicyDialog.h"
#include "shell/SceneNames.h"
#include "shell/StackEffect.h"
#include "shell/UIMenu.h"
#include "shell/ZERVCopyrights.h"

namespace {

using platform::Canvas;
using platform::Vector2;
using ui::TextKey;

platform::RectTransform* FromTop(platform::RectTransform* rect, Vector2 size, float yFromTop, float x = 0) {
    rect->Place({0.5f, 1}, {0.5f, 0.5f}, size, {x, -yFromTop});
    return rect;
}

platform::RectTransform* RectOf(platform::Component* c) {
    return c->GetComponent<platform::RectTransform>();
}

// Height the pages are laid out for; shorter canvases show them scaled down, centred.
constexpr float PAGE_DESIGN_HEIGHT = 1280;

// fullWidth: on a short canvas the page keeps the canvas's width instead of its portrait
// shape (lists that should use the width of a landscape screen). The page's place follows
// the screen and the banner: stretched over what the banner leaves free when the design
// fits, else scaled down and centred there.
// The design a page is laid out for on this screen.
struct PageShape {
    float designHeight = PAGE_DESIGN_HEIGHT;
    bool fullWidth = false;
};

StackEffect* MakePage(platform::Transform* canvas, const std::string& name, float left,
                      std::function<PageShape()> shapeNow) {
    platform::RectTransform* page = ui::MakeLayer(canvas, name, false);
    auto* stack = page->GetGameObject()->AddComponent<StackEffect>();
    // Where the left edge rests with the stack's shifts taken out; the stack moves pages by
    // whole shifts, which a new layout keeps.
    auto restLeft = std::make_shared<std::optional<float>>();
    ui::FollowScreenAndBanner(page->GetGameObject(), [page, stack, left, shapeNow, restLeft] {
        const PageShape shape = shapeNow();
        const float shift = restLeft->has_value() ? stack->left - **restLeft : 0;
        const float sliding = restLeft->has_value() ? page->GetOffsetMin().x - stack->left : 0;
        const float banner = ui::BannerReserve();
        const float fit = ui::FitScale(shape.designHeight, banner);
        if (fit < 1) {
            float width = shape.fullWidth ? Canvas::REFERENCE_WIDTH / fit : Canvas::REFERENCE_WIDTH;
            page->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {width, shape.designHeight}, {left, banner / 2});
            page->GetTransform()->localScale = {fit, fit, 1};
        } else {
            page->Stretch(0, banner, 0, 0);
            page->SetAnchoredPosition({left, page->GetAnchoredPosition().y});
            page->GetTransform()->localScale = {1, 1, 1};
        }
        *restLeft = page->GetOffsetMin().x;
        stack->left = **restLeft + shift;
        const platform::Vector2 p = page->GetAnchoredPosition();
        page->SetAnchoredPosition({p.x + shift + sliding, p.y});
    });
    return stack;
}

// A wide screen (landscape phones) shows the main page side by side: the logo on the left,
// the buttons on the right, at a larger scale than the portrait page would get.
constexpr float WIDE_ASPECT = 1.5f;
constexpr float WIDE_MAIN_DESIGN_HEIGHT = 680;
bool WideMainPage() {
    const Vector2 canvas = Canvas::ScreenCanvasSize();
    return canvas.y > 0 && canvas.x / canvas.y >= WIDE_ASPECT;
}

// The online and ranking buttons start unusable: the online screen enables them once signed in.
void WireOnlineButtons(HomeScreen* home, platform::Button* online, platform::Button* ranking) {
    home->onlineButton = online;
    home->rankingButton = ranking;
    home->img = online->GetTransform()->Find("Icon")->GetGameObject()->GetComponent<platform::Image>();
    home->online = ui::LoadArt("icon_online");
    home->offline = ui::LoadArt("icon_offline");
    home->playOnlineText =
        online->GetTransform()->Find("Label")->GetGameObject()->GetComponent<platform::Text>();
    home->rankingText =
        ranking->GetTransform()->Find("Label")->GetGameObject()->GetComponent<platform::Text>();
    // The status texts are longer than a caption: they wrap inside the button.
    home->playOnlineText->GetRect()->Stretch(92, 6, 22, 6);
    for (platform::Button* b : {online, ranking}) {
        // An opaque, darker button while unusable: the grey status caption must stay readable,
        // which it is not on the half-transparent default.
        b->colors.disabledColor = platform::Color::FromBytes(100, 100, 100, 255);
        b->SetInteractable(false);
        b->GetTransform()->Find("Label")->GetGameObject()->GetComponent<platform::Text>()->color =
            HomeScreen::DISCONNECTED_COLOR;
    }
    // Over each button, last child: takes the taps the disabled button ignores.
    auto catcher = [home](platform::Button* over) {
        platform::RectTransform* rect = ui::MakeRect(over->GetTransform(), "UnavailableCatcher");
        auto* area = rect->GetGameObject()->AddComponent<platform::Image>();
        area->color = platform::Color(0, 0, 0, 0);
        area->raycastTarget = true;
        rect->Stretch();
        auto* button = area->GetGameObject()->AddComponent<platform::Button>();
        button->targetGraphic = area;
        ui::OnClick(button, [home] { home->OnUnavailableTap(); });
        return button;
    };
    home->onlineCatcher = catcher(online);
    home->rankingCatcher = catcher(ranking);
}

void BuildMainPage(UIMenu* menu, HomeScreen* home, platform::Transform* canvas) {
    StackEffect* page = MakePage(canvas, "Main", 0, [] {
        return WideMainPage() ? PageShape{WIDE_MAIN_DESIGN_HEIGHT, true} : PageShape{};
    });
    menu->MAIN = page;
    platform::Transform* t = page->GetTransform();

    platform::Image* logo = ui::MakeImage(t, "Logo", "logo");
    logo->preserveAspect = true;

    struct Entry {
        const char* name;
        const char* icon;
        const char* key;
        ui::ButtonStyle style;
    };
    const Entry entries[] = {
        {"SinglePlayerButton", "icon_single", TextKey("single_player"), ui::ButtonStyle::Primary},
        {"TwoPlayersButton", "icon_two_players", TextKey("two_players"), ui::ButtonStyle::Primary},
        {"OnlineButton", "icon_online", TextKey("play_online"), ui::ButtonStyle::Secondary},
        {"RankingButton", "icon_ranking", TextKey("ranking"), ui::ButtonStyle::Secondary},
    };
    std::array<platform::Button*, 4> buttons{};
    for (int i = 0; i < 4; ++i)
        buttons[i] =
            ui::MakeButton(t, entries[i].name, entries[i].icon, entries[i].key, entries[i].style, 38);
    ui::OnClick(buttons[0], [menu] { menu->OnSinglePlay(); });
    ui::OnClick(buttons[1], [menu] { menu->On1vs1Play(); });
    ui::OnClick(buttons[2], [menu] { menu->OnPlayOnline(); });
    ui::OnClick(buttons[3], [menu] { menu->OnLeaderboard(); });
    WireOnlineButtons(home, buttons[2], buttons[3]);

    platform::RectTransform* bar = ui::MakeRect(t, "BottomBar");
    const Entry corner[] = {{"RecordsButton", "icon_records", "", ui::ButtonStyle::Round},
                            {"OptionsButton", "icon_settings", "", ui::ButtonStyle::Round},
                            {"PolicyButton", "icon_policy", "", ui::ButtonStyle::Round},
                            {"AboutButton", "icon_about", "", ui::ButtonStyle::Round}};
    constexpr int CORNERS = 4;
    constexpr float CORNER_STEP = 150;
    platform::Button* round[CORNERS];
    for (int i = 0; i < CORNERS; ++i) {
        round[i] = ui::MakeButton(bar->GetTransform(), corner[i].name, corner[i].icon, "", corner[i].style);
        float x = (i - (CORNERS - 1) / 2.0f) * CORNER_STEP;
        RectOf(round[i])->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {112, 112}, {x, 0});
    }
    ui::OnClick(round[0], [menu] { menu->OnRecords(); });
    ui::OnClick(round[1], [menu] { menu->OnOptionButton(); });
    ui::OnClick(round[2], [menu] { menu->OnPolicyButton(); });
    ui::OnClick(round[3], [menu] { menu->OnAbout(); });

    // After the page's own rule: its width is known.
    platform::RectTransform* pageRect = page->GetComponent<platform::RectTransform>();
    platform::LayoutRule::Add(t->GetGameObject(), [logo, buttons, bar, pageRect] {
        if (!WideMainPage()) {
            FromTop(logo->GetRect(), {520, 260}, 230);
            for (int i = 0; i < 4; ++i) FromTop(RectOf(buttons[i]), {560, 112}, 520 + 132.0f * i);
            bar->Place({0.5f, 0}, {0.5f, 0.5f}, {560, 112}, {0, 100});
            return;
        }
        // The buttons' column keeps a margin from the right edge; the logo is centred in
        // what is left of the width.
        constexpr float MARGIN = 48, COLUMN = 560;
        const float width = pageRect->sizeDelta.x;
        const float columnX = width / 2 - MARGIN - COLUMN / 2;
        const float logoSpace = width - COLUMN - 2 * MARGIN;
        const float logoWidth = std::min(560.0f, logoSpace - MARGIN);
        logo->GetRect()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {logoWidth, logoWidth / 2},
                               {-width / 2 + logoSpace / 2, 40});
        for (int i = 0; i < 4; ++i) FromTop(RectOf(buttons[i]), {COLUMN, 100}, 84 + 118.0f * i, columnX);
        bar->Place({0.5f, 0}, {0.5f, 0.5f}, {COLUMN, 112}, {columnX, 86});
    });
}

// A wide screen shows the about page's card side by side as well: the title, logo, version
// and notice on the left, the buttons on the right.
void BuildAboutPage(UIMenu* menu, platform::Transform* canvas) {
    StackEffect* page = MakePage(canvas, "About", UIMenu::PAGE_SHIFT, [] {
        return WideMainPage() ? PageShape{WIDE_MAIN_DESIGN_HEIGHT, true} : PageShape{};
    });
    menu->about = page;
    auto* about = page->GetGameObject()->AddComponent<AboutUI>();
    platform::Transform* t = page->GetTransform();

    platform::Image* card = ui::MakePanel(t, "Card", "dialog_frame");
    platform::Transform* c = card->GetTransform();
    platform::Text* title = ui::MakeLocalizedLabel(c, "Title", TextKey("about"), 42, ui::colors::TEAL);
    title->bold = true;
    platform::Image* logo = ui::MakeImage(c, "Logo", "logo");
    logo->preserveAspect = true;
    platform::Text* version = ui::MakeLabel(c, "Version", "", 26, ui::colors::INK);
    version->GetGameObject()->AddComponent<Localization>()->key =
        std::string(TextKey("version")) + "|" + AppConfig::Get().clientVersion;
    version->bestFit = true;

    struct Entry {
        const char* name;
        const char* icon;
        const char* key;
        void (AboutUI::*handler)();
        ui::ButtonStyle style;
    };
    const Entry entries[] = {
        {"RateButton", "icon_rate", TextKey("rate_us"), &AboutUI::OnRate, ui::ButtonStyle::Primary},
        {"MoreGamesButton", "icon_play", TextKey("more_games"), &AboutUI::OnMoreGame,
         ui::ButtonStyle::Secondary},
        {"FanPageButton", "icon_share", TextKey("fan_page"), &AboutUI::OnFBPage, ui::ButtonStyle::Secondary},
        {"PromoAButton", "icon_star", TextKey("promo_reversi"), &AboutUI::OnPromoA,
         ui::ButtonStyle::Secondary},
        {"PromoBButton", "icon_star", TextKey("promo_xiangqi"), &AboutUI::OnPromoB,
         ui::ButtonStyle::Secondary},
        {"PromoCButton", "icon_star", TextKey("promo_sudoku"), &AboutUI::OnPromoC,
         ui::ButtonStyle::Secondary},
    };
    std::vector<platform::RectTransform*> buttons;
    for (const Entry& e : entries) {
        platform::Button* b = ui::MakeButton(c, e.name, e.icon, e.key, e.style, 32);
        auto handler = e.handler;
        ui::OnClick(b, [about, handler] { (about->*handler)(); });
        buttons.push_back(RectOf(b));
    }
    platform::Text* notice = ui::MakeLabel(c, "Copyright", "", 22, ui::colors::INK);
    notice->GetGameObject()->AddComponent<ZERVCopyrights>();
    // Relabelled when the language changes while the menu is up.
    notice->GetGameObject()->AddComponent<Localization>()->key = TextKey("copyright_notice");
    notice->bestFit = true;

    platform::Button* back = ui::MakeButton(t, "BackButton", "icon_back", "", ui::ButtonStyle::Round);
    ui::OnClick(back, [menu] { menu->OnBackButton(); });

    platform::RectTransform* cardRect = card->GetRect();
    platform::RectTransform* backRect = RectOf(back);
    platform::LayoutRule::Add(t->GetGameObject(), [=] {
        if (!WideMainPage()) {
            cardRect->Stretch(30, 180, 30, 60);
            FromTop(title->GetRect(), {600, 64}, 70);
            FromTop(logo->GetRect(), {360, 180}, 200);
            FromTop(version->GetRect(), {600, 40}, 302);
            // The first button's top keeps a clear gap below the version line.
            for (size_t i = 0; i < buttons.size(); ++i) FromTop(buttons[i], {540, 84}, 386 + 94.0f * i);
            notice->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {600, 40}, {0, 44});
            backRect->Place({0.5f, 0}, {0.5f, 0.5f}, {112, 112}, {0, 100});
            return;
        }
        cardRect->Stretch(30, 24, 30, 24);
        auto left = [](platform::RectTransform* r, Vector2 size, float yFromTop) {
            r->Place({0.27f, 1}, {0.5f, 0.5f}, size, {0, -yFromTop});
        };
        left(title->GetRect(), {520, 64}, 110);
        left(logo->GetRect(), {440, 220}, 270);
        left(version->GetRect(), {520, 40}, 410);
        notice->GetRect()->Place({0.27f, 0}, {0.5f, 0}, {560, 40}, {0, 40});
        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i]->Place({0.74f, 1}, {0.5f, 0.5f}, {520, 84}, {0, -88 - 94.0f * i});
        backRect->Place({0, 1}, {0.5f, 0.5f}, {96, 96}, {100, -84});
    });
}

void BuildRecordsPage(UIMenu* menu, platform::Transform* canvas) {
    // Landscape: a low page as wide as the screen, rather than the portrait page at a third.
    auto lowNow = [] { return ui::FitScale(PAGE_DESIGN_HEIGHT) < 0.6f; };
    StackEffect* page = MakePage(canvas, "Records", UIMenu::PAGE_SHIFT, [lowNow] {
        return lowNow() ? PageShape{ui::RECORDS_LOW_DESIGN_HEIGHT, true} : PageShape{};
    });
    menu->records = page;
    platform::Transform* t = page->GetTransform();
    // The two arrangements differ in more than size: a turn between them builds the page's
    // contents again (the list is read afresh; its scroll position starts at the top).
    auto builtLow = std::make_shared<std::optional<bool>>();
    platform::LayoutRule::Add(page->GetGameObject(), [menu, t, lowNow, builtLow] {
        const bool low = lowNow();
        if (builtLow->has_value() && **builtLow == low) return;
        const bool rebuilding = builtLow->has_value();
        if (rebuilding) {
            if (menu->recordsUI) platform::GameObject::Destroy(menu->recordsUI);
            const std::vector<platform::Transform*> children = t->Children();
            for (platform::Transform* child : children) platform::GameObject::Destroy(child->GetGameObject());
        }
        *builtLow = low;
        menu->recordsUI = ui::BuildRecordsPage(t, low, [menu] { menu->OnBackButton(); });
        if (rebuilding) menu->recordsUI->Refresh();
    });
}

platform::GameObject* BuildPolicyDialog(platform::Transform* parent) {
    ui::DialogFrame d = ui::MakeDialogFrame(parent, "PolicyDialog", TextKey("privacy_policy"), {690, 1150});
    auto* policy = d.root->AddComponent<PolicyDialog>();
    platform::Transform* f = d.frame->GetTransform();
    auto body = [f](const std::string& name, const std::string& key) {
        platform::Text* text =
            ui::MakeLocalizedLabel(f, name, key, 25, ui::colors::INK, platform::TextAnchor::UpperLeft);
        text->GetRect()->Stretch(56, 160, 56, 116);
        text->lineSpacing = 1.2f;
        return text;
    };
    policy->AndroidPolicy = body("AndroidPolicy", TextKey("policy_android"));
    policy->iOSPolicy = body("iOSPolicy", TextKey("policy_ios"));
    platform::Button* close =
        ui::MakeButton(f, "CloseButton", "", TextKey("ok"), ui::ButtonStyle::Primary, 32);
    RectOf(close)->Place({0.5f, 0}, {0.5f, 0.5f}, {300, 96}, {0, 84});
    ui::OnClick(close, [policy] { policy->OnExitButton(); });
    // A wide screen gets a wide card, so the text is read at a larger scale; after the
    // frame's own fit, again after every turn.
    platform::RectTransform* frame = d.frame;
    platform::Text* title = d.title;
    ui::FollowScreenAndBanner(d.root, [frame, title] {
        constexpr Vector2 TALL = {690, 1150}, WIDE = {1240, 880};
        constexpr float MARGIN = 40;
        const Vector2 size = WideMainPage() ? WIDE : TALL;
        frame->sizeDelta = size;
        const float fit = std::min(ui::FitScale(size.y + MARGIN, ui::BannerReserve()),
                                   (Canvas::ScreenCanvasSize().x - 20) / size.x);
        frame->GetTransform()->localScale = {fit, fit, 1};
        title->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {size.x - 80, 64}, {0, -36});
    });
    d.root->SetActive(false);
    return d.root;
}

void BuildMenuScene(platform::LoadedScene&) {
    // Services first: components built below find them when they wake.
    platform::GameObject* root = platform::GameObject::Create("Menu");
    root->AddComponent<LanguageManager>();
    root->AddComponent<AudioManager>()->CreateDefaultSources();
    auto* music = root->AddComponent<MusicManager>();
    music->bgMusic = root->AddComponent<platform::AudioSource>();
    music->bgMusic->clip = platform::AudioClip::Load("sound/music_loop.wav");
    music->bgMusic->loop = true;
    music->bgMusic->playOnAwake = true;
    auto* menu = root->AddComponent<UIMenu>();
    // Wired below; it wakes with the scene, after this builder has returned.
    auto* home = root->AddComponent<HomeScreen>();
    RegisterOnlineScriptProperties();

    platform::Canvas* canvas = ui::MakeCanvas("Canvas");
    platform::Transform* c = canvas->GetTransform();
    ui::MakeImage(c, "Background", "menu_bg")->GetRect()->Stretch();
    BuildMainPage(menu, home, c);
    BuildAboutPage(menu, c);
    BuildRecordsPage(menu, c);

    // Each dialog's own layer clears the banner (see ui::MakeDialogFrame).
    platform::Transform* dialogs = ui::MakeLayer(c, "Dialogs", false)->GetTransform();
    menu->PolicyDialog = BuildPolicyDialog(dialogs);
    menu->optionDialog = ui::BuildOptionsDialog(dialogs);
    menu->rateDialog = ui::BuildRateDialog(dialogs);
    menu->rankingDialog = ui::BuildRankingDialog(dialogs)->GetGameObject();
    home->inviteDialog = ui::BuildInviteJoinRoomDialog(dialogs);
    home->roomNotAvailableDialog = ui::BuildRoomNotAvailableDialog(dialogs)->GetGameObject();
    ui::BuildMsgDialog(dialogs);
    ui::BuildMsgText(dialogs);
    // The receiver finds the screen when it wakes, and registers with the endpoint.
    root->AddComponent<HomeReceiver>();
}

const bool registered = (platform::SceneManager::Register(SceneName(Scene::menu), BuildMenuScene), true);

}  // namespace
