// Editing UTF-8 text: whole characters move and vanish together; limits count UTF-16
// units; the IME's pre-edit text is shown but not committed.
#include "UiFixture.h"

#include "platform/ui/InputField.h"

namespace presentation_test {
namespace {

class InputFieldTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        GameObject* go = MakeRect("Field", canvas->GetTransform(), {0, 0}, {0, 0}, {400, 60}, {0, 0});
        go->AddComponent<Image>();
        field = go->AddComponent<InputField>();
        field->targetGraphic = go->GetComponent<Image>();
        GameObject* label = MakeRect("Text", go->GetTransform(), {0, 0}, {0, 0}, {400, 60}, {0, 0});
        field->textComponent = label->AddComponent<Text>();
        GameObject* hint = MakeRect("Placeholder", go->GetTransform(), {0, 0}, {0, 0}, {400, 60}, {0, 0});
        field->placeholder = hint->AddComponent<Text>();
        field->onValueChanged.AddListener([this](const std::string& v) { changes.push_back(v); });
        field->onSubmit.AddListener([this](const std::string& v) { submitted.push_back(v); });
        field->onEndEdit.AddListener([this](const std::string& v) { ended.push_back(v); });
    }
    InputField* field = nullptr;
    std::vector<std::string> changes, submitted, ended;
};

TEST_F(InputFieldTest, EditsWholeCharactersOfMultiByteText) {
    Tap({100, 30});  // focuses
    ASSERT_TRUE(field->IsFocused());
    EXPECT_EQ(InputField::Focused(), field);
    field->InsertText("Xin chào ");
    field->InsertText("五子棋");
    field->InsertText("😀");
    EXPECT_EQ(field->GetText(), "Xin chào 五子棋😀");
    EXPECT_EQ(field->textComponent->GetText(), field->GetText());
    EXPECT_FALSE(field->placeholder->visible);
    field->KeyBackspace();  // the 4-byte emoji goes at once
    EXPECT_EQ(field->GetText(), "Xin chào 五子棋");
    field->KeyLeft();
    field->KeyLeft();
    EXPECT_EQ(field->Caret(), std::string("Xin chào 五").size());
    field->KeyBackspace();
    EXPECT_EQ(field->GetText(), "Xin chào 子棋");
    field->KeyHome();
    field->KeyDelete();
    field->KeyEnd();
    field->InsertText("!");
    EXPECT_EQ(field->GetText(), "in chào 子棋!");
    field->KeyHome();
    for (int i = 0; i < 7; ++i) field->KeyRight();  // across the two-byte à
    EXPECT_EQ(field->Caret(), std::string("in chào").size());
    EXPECT_EQ(changes.back(), field->GetText());
}

TEST_F(InputFieldTest, LimitCountsUtf16UnitsAndInputIsCleaned) {
    field->characterLimit = 5;
    field->ActivateInputField();
    field->InsertText("ab😀cd");  // a b 😀(2) c = 5 units; d is dropped
    EXPECT_EQ(field->GetText(), "ab😀c");
    field->InsertText("z");
    EXPECT_EQ(field->GetText(), "ab😀c");
    field->SetText("line\nbreak\ttab\xFF");  // control characters out, bad bytes become U+FFFD
    EXPECT_EQ(field->GetText(), "lineb");
    field->characterLimit = 0;
    field->SetText("ok\xC3");
    EXPECT_EQ(field->GetText(), "ok\xEF\xBF\xBD");
}

TEST_F(InputFieldTest, CompositionShowsWithoutCommittingAndEnterSubmits) {
    field->ActivateInputField();
    field->InsertText("ni ");
    field->SetComposition("にほ");
    EXPECT_EQ(field->GetText(), "ni ");
    EXPECT_EQ(field->textComponent->GetText(), "ni にほ");
    field->KeyBackspace();  // belongs to the IME while it composes
    field->KeyEnter();
    EXPECT_EQ(field->GetText(), "ni ");
    EXPECT_TRUE(submitted.empty());
    field->InsertText("日本");  // the IME commits
    EXPECT_EQ(field->Composition(), "");
    EXPECT_EQ(field->GetText(), "ni 日本");
    field->KeyEnter();
    EXPECT_EQ(submitted, std::vector<std::string>{"ni 日本"});
    EXPECT_EQ(ended, std::vector<std::string>{"ni 日本"});
    EXPECT_FALSE(field->IsFocused());
    field->InsertText("lost");  // not focused: ignored
    EXPECT_EQ(field->GetText(), "ni 日本");
}

TEST_F(InputFieldTest, TappingElsewhereEndsEditingAndDisabledFieldsStayShut) {
    Tap({100, 30});
    ASSERT_TRUE(field->IsFocused());
    Tap({600, 900});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended.size(), 1u);
    field->SetInteractable(false);
    Tap({100, 30});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_TRUE(field->placeholder->visible);
}

}  // namespace
}  // namespace presentation_test
