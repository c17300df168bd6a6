// The scene loader: 13-step fades, the pause before the load, and the single advert request.
#include "shell/ZervLoader.h"

#include "services/AdManager.h"
#include "tests/shell/FakeAdService.h"
#include "tests/shell/ShellFixture.h"

namespace {

using platform::Runtime;
using platform::SceneManager;

int menuBuilds = 0, gameBuilds = 0;
const bool stubs = (SceneManager::Register("menu", [](platform::LoadedScene&) { ++menuBuilds; }),
                    SceneManager::Register("game", [](platform::LoadedScene&) { ++gameBuilds; }), true);

class LoaderTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        menuBuilds = gameBuilds = 0;
    }
    // A loader as the first scene builds it; the panel starts at the given alpha.
    ZervLoader* MakeLoader(float alpha) {
        auto* go = platform::GameObject::Create("Loader");
        auto* loading = platform::GameObject::Create("Loading", go->GetTransform());
        auto image = [&](const char* name) {
            auto* o = platform::GameObject::Create(name, loading->GetTransform());
            o->AddComponent<platform::RectTransform>();
            auto* i = o->AddComponent<platform::Image>();
            i->color.a = alpha;
            return i;
        };
        auto* loader = go->AddComponent<ZervLoader>();
        loader->loadingObject = loading;
        loader->panel = image("Panel");
        loader->logo = image("Logo");
        auto* textObject = platform::GameObject::Create("Text", loading->GetTransform());
        loader->loadingText = textObject->AddComponent<platform::Text>();
        loader->loadingText->color.a = alpha;
        return loader;
    }
    // Frames until the panel reaches `target`, checking all three share each alpha.
    int FramesUntilAlpha(ZervLoader* loader, float target) {
        for (int frames = 1; frames <= 100; ++frames) {
            Runtime::RunFrame();
            float a = loader->panel->color.a;
            EXPECT_EQ(a, loader->logo->color.a);
            EXPECT_EQ(a, loader->loadingText->color.a);
            if (a == target) return frames;
        }
        return -1;
    }
};

TEST_F(LoaderTest, StartLoadsMenuAndFadesThePanelOutIn13Steps) {
    ZervLoader* loader = MakeLoader(1);
    EXPECT_EQ(ZervLoader::instance(), loader);
    Runtime::RunFrame();  // Start: asks for the menu, loaded at the end of the frame
    EXPECT_EQ(menuBuilds, 1);
    EXPECT_EQ(platform::Screen::sleepTimeout, platform::Screen::NEVER_SLEEP);
    EXPECT_EQ(FramesUntilAlpha(loader, 0), 13);
    EXPECT_FALSE(loader->loadingObject->ActiveSelf());
    EXPECT_EQ(ZervLoader::instance(), loader);  // survived the load
}

TEST_F(LoaderTest, ChangeOfSceneFadesInPausesLoadsAndFadesOut) {
    ZervLoader* loader = MakeLoader(0);
    Runtime::RunFrames(3);
    ASSERT_FALSE(loader->loadingObject->ActiveSelf());

    ZervLoader::LoadScene(Scene::game);
    EXPECT_TRUE(loader->loadingObject->ActiveSelf());
    EXPECT_EQ(FramesUntilAlpha(loader, 1), 13);
    Runtime::RunSeconds(0.45);
    EXPECT_EQ(gameBuilds, 0);  // still pausing
    Runtime::RunSeconds(0.1);
    Runtime::RunFrames(2);  // the asynchronous load lands at the end of the next frame
    EXPECT_EQ(gameBuilds, 1);
    EXPECT_LE(FramesUntilAlpha(loader, 0), 13);
    EXPECT_FALSE(loader->loadingObject->ActiveSelf());
}

TEST_F(LoaderTest, SecondRequestDuringAChangeIsIgnored) {
    ZervLoader* loader = MakeLoader(0);
    Runtime::RunFrames(3);
    ZervLoader::LoadScene(Scene::game);
    Runtime::RunFrames(5);
    ZervLoader::LoadScene(Scene::game);  // a second tap
    Runtime::RunSeconds(2);
    EXPECT_EQ(gameBuilds, 1);
    EXPECT_FALSE(loader->IsChangingScene());
    ZervLoader::LoadScene(Scene::menu);  // and the next change works again
    Runtime::RunSeconds(2);
    EXPECT_EQ(menuBuilds, 2);
}

TEST_F(LoaderTest, OpaquePanelReachesFullAlphaAfterOneWait) {
    ZervLoader* loader = MakeLoader(0);
    Runtime::RunFrames(3);
    loader->panel->color.a = 1;
    loader->LoadSceneA(Scene::game);
    EXPECT_EQ(FramesUntilAlpha(loader, 1), 1);
}

TEST_F(LoaderTest, AdvertIsRequestedOnceOnlyWhenAsked) {
    FakeAdCounts counts;
    Pexa::AdManager::UseServiceForNextStart(std::make_unique<FakeAdService>(&counts, 150));
    Pexa::AdManager::instance();
    Runtime::RunFrames(2);  // loaded events handed to the main thread
    ZervLoader* loader = MakeLoader(0);
    Runtime::RunFrames(3);

    for (bool canShowAd : {false, true}) {
        int before = counts.interstitialShows;
        loader->CanShowAd = canShowAd;
        ZervLoader::LoadScene(Scene::game);
        Runtime::RunSeconds(1.5);
        EXPECT_EQ(counts.interstitialShows - before, canShowAd ? 1 : 0);
        EXPECT_FALSE(loader->CanShowAd);
    }
}

TEST_F(LoaderTest, WithoutLoaderTheSceneLoadsAtOnce) {
    ASSERT_EQ(ZervLoader::instance(), nullptr);
    ZervLoader::LoadScene(Scene::game);
    Runtime::RunFrames(2);
    EXPECT_EQ(gameBuilds, 1);
}

}  // namespace
