// Lookups, argument formatting, loading and relabelling of the language manager.
#include "data/LanguageManager.h"
#include "data/Localization.h"
#include "platform/services/Application.h"
#include "platform/ui/Text.h"
#include "tests/shell/ShellFixture.h"

namespace {

using platform::Settings;

class LocalizationTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        platform::Resources::SetAssetRoot(FIXTURES);
    }
    void TearDown() override {
        platform::Resources::SetAssetRoot("");
        ShellTest::TearDown();
    }
    platform::Text* Label(const std::string& name, const std::string& key) {
        auto* go = platform::GameObject::Create(name);
        auto* text = go->AddComponent<platform::Text>();
        go->AddComponent<Localization>()->key = key;
        return text;
    }
};

TEST_F(LocalizationTest, LookupsWithAndWithoutArguments) {
    LanguageManager* m = LanguageManager::instance();
    const std::pair<const char*, const char*> cases[] = {
        {"hello", "Hello"},
        {"greet|Ann|Bob", "Hi Ann, meet Bob"},
        {"greet|Ann", "Hi Ann, meet {1}"},  // a placeholder without its argument stays
        {"greet|", "Hi , meet {1}"},        // a key ending in '|': empty argument 0
        {"braces|x", "{0} is x"},
        {"hello|unused", "Hello"},
        {"missing", ""},
        {"missing|a|b", ""},
        {"", ""},
    };
    for (auto& [key, expected] : cases) EXPECT_EQ(m->GetStringByKey(key), expected) << key;
}

TEST_F(LocalizationTest, FormatHandlesEscapesAndOddPlaceholders) {
    EXPECT_EQ(LanguageManager::Format("{{{0}}}", {"a"}), "{a}");
    EXPECT_EQ(LanguageManager::Format("{x} {} {1", {"a"}), "{x} {} {1");
    EXPECT_EQ(LanguageManager::Format("}{", {}), "}{");
}

TEST_F(LocalizationTest, FirstLookupLoadsEnglishAndLeavesLangUnset) {
    LanguageManager* m = LanguageManager::instance();  // created on demand: no Start yet
    EXPECT_EQ(m->GetStringByKey("hello"), "Hello");
    EXPECT_EQ(m->LoadedLanguage(), "en");
    EXPECT_FALSE(Settings::HasKey("lang"));
}

TEST_F(LocalizationTest, StoredLanguageIsLoadedAtStart) {
    Settings::SetString("lang", "vi");
    EXPECT_EQ(LanguageManager::instance()->GetStringByKey("hello"), "Xin chào");
}

TEST_F(LocalizationTest, MissingOrBrokenFileKeepsTheCurrentTable) {
    LanguageManager* m = LanguageManager::instance();
    ASSERT_EQ(m->GetStringByKey("hello"), "Hello");
    EXPECT_FALSE(m->LoadLanguage("kr"));      // no such file
    EXPECT_FALSE(m->LoadLanguage("broken"));  // does not parse
    EXPECT_EQ(m->GetStringByKey("hello"), "Hello");
    EXPECT_EQ(m->LoadedLanguage(), "en");
}

TEST_F(LocalizationTest, ChangingLanguageRelabelsLiveLabelsAtOnceAndStoresTheCode) {
    platform::Text* a = Label("A", "hello");
    platform::Text* b = Label("B", "greet|1|2");
    platform::Runtime::RunFrame();
    EXPECT_EQ(a->GetText(), "Hello");
    EXPECT_EQ(b->GetText(), "Hi 1, meet 2");

    LanguageManager::instance()->OnLanguageChanged(LanguageType::vi);
    EXPECT_EQ(a->GetText(), "Xin chào");  // before any further frame
    EXPECT_EQ(b->GetText(), "Chào 1, đây là 2");
    EXPECT_EQ(Settings::GetString("lang"), "vi");
    Restart();
    EXPECT_EQ(Settings::GetString("lang"), "vi");  // written to disk
}

TEST_F(LocalizationTest, LabelsRegisterOnceAndLeaveWhenDestroyed) {
    platform::Text* a = Label("A", "hello");
    platform::Runtime::RunFrame();
    LanguageManager* m = LanguageManager::instance();
    Localization* label = a->GetComponent<Localization>();
    m->AddLocalization(label);
    EXPECT_EQ(m->localList.size(), 1u);

    platform::GameObject::Destroy(a->GetGameObject());
    platform::Runtime::RunFrame();
    EXPECT_TRUE(m->localList.empty());
    m->OnLanguageChanged(LanguageType::vi);  // must not touch the freed label
}

}  // namespace
