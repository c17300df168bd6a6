// The message box, the toast and the rating prompt.
#include "platform/ui/Button.h"
#include "shell/MsgDialog.h"
#include "shell/MsgText.h"
#include "shell/RateDialog.h"
#include "tests/shell/ShellFixture.h"

namespace {

using platform::GameObject;
using platform::Runtime;
using platform::Settings;

class DialogsTest : public ShellTest {
protected:
    platform::Button* ButtonUnder(GameObject* parent, const char* name) {
        auto* go = GameObject::Create(name, parent->GetTransform());
        go->AddComponent<platform::RectTransform>();
        return go->AddComponent<platform::Button>();
    }
    platform::Text* TextUnder(GameObject* parent, const char* name) {
        auto* go = GameObject::Create(name, parent->GetTransform());
        go->AddComponent<platform::RectTransform>();
        return go->AddComponent<platform::Text>();
    }
    MsgDialog* MakeDialog() {
        auto* go = GameObject::Create("MsgDialog");
        auto* d = go->AddComponent<MsgDialog>();
        d->title = TextUnder(go, "Title");
        d->content = TextUnder(go, "Content");
        d->yes = ButtonUnder(go, "Yes");
        d->no = ButtonUnder(go, "No");
        d->ok = ButtonUnder(go, "Ok");
        go->SetActive(false);
        return d;
    }
    MsgText* MakeToast() {
        auto* go = GameObject::Create("MsgText");
        auto* t = go->AddComponent<MsgText>();
        t->text = TextUnder(go, "Text");
        Runtime::RunFrame();  // Start hides it
        return t;
    }
};

TEST_F(DialogsTest, QuestionAndNoticeShowTheirButtonsAndAnswerOnce) {
    MsgDialog* d = MakeDialog();
    std::vector<bool> answers;
    d->Show("Leave?", "Notice", [&](bool v) { answers.push_back(v); });
    EXPECT_TRUE(d->GetGameObject()->ActiveSelf());
    EXPECT_EQ(d->content->GetText(), "Leave?");
    EXPECT_EQ(d->title->GetText(), "Notice");
    EXPECT_TRUE(d->yes->GetGameObject()->ActiveSelf() && d->no->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(d->ok->GetGameObject()->ActiveSelf());
    d->OnNo();
    EXPECT_FALSE(d->GetGameObject()->ActiveSelf());

    d->ShowMessageOnly("Done", "Notice", [&](bool v) { answers.push_back(v); });
    EXPECT_FALSE(d->yes->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(d->ok->GetGameObject()->ActiveSelf());
    d->OnOK();
    d->OnOK();  // a second press after closing answers nothing
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST_F(DialogsTest, SecondShowReplacesTheQuestionAndAnAnswerMayAskTheNext) {
    MsgDialog* d = MakeDialog();
    int first = 0, second = 0;
    d->Show("A", "", [&](bool) { ++first; });
    d->Show("B", "", [&](bool yes) {
        ++second;
        if (yes) d->Show("C", "", [](bool) {});
    });
    d->OnYes();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(d->GetGameObject()->ActiveSelf());  // the follow-up question stays open
    EXPECT_EQ(d->content->GetText(), "C");
}

TEST_F(DialogsTest, ToastWaitsThenFadesIn25Frames) {
    MsgText* toast = MakeToast();
    ASSERT_FALSE(toast->GetGameObject()->ActiveSelf());
    toast->Show("  Good luck!\n", 1);
    EXPECT_EQ(toast->text->GetText(), "Good luck!");
    Runtime::RunSeconds(0.99);
    EXPECT_EQ(toast->text->color.a, 1);
    int fadeFrames = 0;
    while (toast->GetGameObject()->ActiveSelf() && fadeFrames < 100) {
        Runtime::RunFrame();
        if (toast->text->color.a < 1) ++fadeFrames;
    }
    EXPECT_EQ(fadeFrames, 25);
    EXPECT_EQ(toast->text->color.a, 0);
}

TEST_F(DialogsTest, ToastShownAgainRestartsWithFullWaitingTime) {
    MsgText* toast = MakeToast();
    toast->Show("first", 1);
    Runtime::RunSeconds(1.2);  // fading
    ASSERT_LT(toast->text->color.a, 1);
    toast->Show("second", 1);
    EXPECT_EQ(toast->text->color.a, 1);
    Runtime::RunSeconds(0.9);
    EXPECT_EQ(toast->text->GetText(), "second");
    EXPECT_EQ(toast->text->color.a, 1);
    EXPECT_TRUE(toast->GetGameObject()->ActiveSelf());
    Runtime::RunSeconds(1);
    EXPECT_FALSE(toast->GetGameObject()->ActiveSelf());
}

TEST_F(DialogsTest, ToastShownBeforeItsFirstFrameStaysUp) {
    auto* go = GameObject::Create("MsgText");
    auto* toast = go->AddComponent<MsgText>();
    toast->Show("early", 1);
    Runtime::RunFrame();
    EXPECT_TRUE(go->ActiveSelf());
}

TEST_F(DialogsTest, RatingAnswersRecordNeverRatingAndRunTheCallback) {
    struct Case {
        void (RateDialog::*answer)();
        int neverRating;
    };
    const Case cases[] = {{&RateDialog::OnNo, 0}, {&RateDialog::OnYes, 1}, {&RateDialog::OnNever, 1}};
    for (const Case& c : cases) {
        Settings::DeleteKey(RateDialog::NEVER_RATING_KEY);
        auto* go = GameObject::Create("RateDialog");
        auto* rate = go->AddComponent<RateDialog>();
        int calls = 0;
        rate->callback = [&] { ++calls; };
        (rate->*c.answer)();
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(go->ActiveSelf());
        EXPECT_EQ(Settings::GetInt(RateDialog::NEVER_RATING_KEY, 0), c.neverRating);
    }
    // A desktop build has no store page: the answer is kept, nothing is opened.
    EXPECT_TRUE(platform::Application::LastOpenedURL().empty());
}

}  // namespace
