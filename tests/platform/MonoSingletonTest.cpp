// MonoSingleton: who registers, what instance() finds or creates, and when it forgets.
#include "HeadlessFixture.h"
#include "platform/scene/MonoSingleton.h"

namespace Pexa {
// Checks who holds the place of the one AdManager. The first component added takes it, and
// instance() returns that one; if it is gone, instance() searches the loaded scenes, and if
// nothing is found it creates a named object and calls Init. The inits counter tells the two
// origins apart: 0 for a component added by hand, 1 for one that instance() made. The later tests
// follow the instance through scene loads, shutdown and restart.
class AdManager : public platform::MonoSingleton<AdManager> {
public:
    int inits = 0;
    void Init() override { ++inits; }
};
}  // namespace Pexa

namespace {

using namespace platform;
using Pexa::AdManager;

// Runs during static initialization, before any test. The scene builds nothing, so loading it just
// clears away what is not kept.
const bool sceneRegistered = [] {
    SceneManager::Register("singleton_empty", [](LoadedScene&) {});
    return true;
}();

class Singleton : public HeadlessTest {};

TEST_F(Singleton, FirstCreatedRegistersAndASecondStaysUnregistered) {
    auto* first = GameObject::Create("First")->AddComponent<AdManager>();
    auto* second = GameObject::Create("Second")->AddComponent<AdManager>();
    EXPECT_EQ(AdManager::instance(), first);
    EXPECT_FALSE(second->IsDestroyed());
    EXPECT_EQ(first->inits, 0);  // Init only for one that instance() creates
}

TEST_F(Singleton, DestroyedInstanceIsReplacedByOneFoundInTheScenes) {
    auto* first = GameObject::Create("First")->AddComponent<AdManager>();
    GameObject* hidden = GameObject::Create("Second");
    hidden->SetActive(false);
    auto* second = hidden->AddComponent<AdManager>();
    EXPECT_EQ(AdManager::instance(), first);
    // No frame runs between the destruction and the lookup, so instance() must already treat first
    // as gone and search again.
    GameObject::Destroy(first->GetGameObject());
    EXPECT_EQ(AdManager::instance(), second);  // inactive objects are searched too
}

TEST_F(Singleton, NoneAnywhereCreatesANamedObjectAndCallsInit) {
    AdManager* created = AdManager::instance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetGameObject()->GetName(), "Singleton of Pexa::AdManager");
    EXPECT_EQ(created->inits, 1);
    EXPECT_EQ(AdManager::instance(), created);
    EXPECT_EQ(created->inits, 1);
}

TEST_F(Singleton, CreatedObjectIsNotKeptAcrossLoads) {
    AdManager* created = AdManager::instance();
    // A weak reference, because the load destroys the object and the plain pointer may not be used
    // afterwards.
    WeakRef<AdManager> ref(created);
    SceneManager::LoadSceneNow("singleton_empty");
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_FALSE(AdManager::HasInstance());
    AdManager* again = AdManager::instance();
    EXPECT_EQ(again->inits, 1);
    EXPECT_EQ(again->GetGameObject()->GetScene()->GetName(), "singleton_empty");
}

TEST_F(Singleton, KeptObjectSurvivesLoadsAndQuitClearsTheInstance) {
    GameObject* loader = GameObject::Create("Loader");
    GameObject::DontDestroyOnLoad(loader);
    auto* kept = loader->AddComponent<AdManager>();
    SceneManager::LoadSceneNow("singleton_empty");
    EXPECT_EQ(AdManager::instance(), kept);
    Runtime::Shutdown();
    EXPECT_FALSE(AdManager::HasInstance());
    Runtime::InitializeHeadless({});
    // The count proves the origin: kept was added by hand and had 0, so 1 means that instance()
    // created another.
    EXPECT_EQ(AdManager::instance()->inits, 1);  // a fresh one after the restart
}

TEST_F(Singleton, LookupFromOnDestroyDuringQuitIsCleanedUpToo) {
    struct SavesOnDestroy : Component {
        void OnDestroy() override { AdManager::instance()->inits += 10; }
    };
    GameObject* loader = GameObject::Create("Loader");
    GameObject::DontDestroyOnLoad(loader);
    loader->AddComponent<SavesOnDestroy>();
    Runtime::Shutdown();  // the late singleton is created in the dying active scene and destroyed
    EXPECT_FALSE(AdManager::HasInstance());
    EXPECT_TRUE(SceneManager::GetActiveScene()->RootObjects().empty());
}

TEST(TypeNames, AreDemangledWithTheirNamespace) {
    EXPECT_EQ(DemangledTypeName(typeid(Pexa::AdManager).name()), "Pexa::AdManager");
    EXPECT_EQ(DemangledTypeName(typeid(int).name()), "int");
}

}  // namespace
