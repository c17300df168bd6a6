// Services: main-thread hand-off, data folder, resources, device id, links, randomness.
#include <filesystem>
#include <fstream>
#include <thread>

#include "HeadlessFixture.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/MainThread.h"

namespace {

using namespace platform;

// Exercises the services that the rest of the platform leans on, each test against the temporary
// data folder of the fixture. Posted work is checked by running a frame; files are written or read
// directly to see what a service stored or refused. Several services keep process-wide state, such
// as the data folder, the asset root and the environment, so tests that change the environment or
// the asset root put it back.
class Services : public HeadlessTest {};

TEST_F(Services, WorkPostedFromOtherThreadsRunsNextFrameInOrder) {
    std::vector<int> ran;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([t, &ran] {
            // The workers just post; the posted functions alone touch ran, on the main thread, so
            // it needs no lock.
            for (int i = 0; i < 100; ++i) MainThread::Post([t, i, &ran] { ran.push_back(t * 1000 + i); });
        });
    for (auto& w : workers) w.join();
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(MainThread::IsMainThread());
    bool onMain = true;
    std::thread([&onMain] { onMain = MainThread::IsMainThread(); }).join();
    EXPECT_FALSE(onMain);

    Runtime::RunFrame();
    ASSERT_EQ(ran.size(), 400u);
    for (int t = 0; t < 4; ++t) {  // each thread's posts keep their order
        // A value is thread x 1000 + index, so 2057 is post 57 of thread 2. How the threads mix is
        // left open; within one thread the values must rise.
        int last = -1;
        for (int v : ran)
            if (v / 1000 == t) {
                EXPECT_GT(v, last);
                last = v;
            }
    }
}

TEST_F(Services, DataFolderFlagWinsOverTheEnvironment) {
    EXPECT_EQ(Application::PersistentDataPath(), dataDir);
    const char* before = getenv("GOMOKU_DATA_DIR");
    // Copied, because the pointer from getenv may become invalid once setenv changes the variable.
    std::string saved = before ? before : "";
    std::string envDir = dataDir + "/from-env";
    setenv("GOMOKU_DATA_DIR", envDir.c_str(), 1);
    EXPECT_EQ(Application::PersistentDataPath(), dataDir);
    // An empty path takes the explicit choice away, which lets the environment variable count.
    Application::SetPersistentDataPath("");
    EXPECT_EQ(Application::PersistentDataPath(), envDir);
    EXPECT_TRUE(std::filesystem::is_directory(envDir));
    if (before)
        setenv("GOMOKU_DATA_DIR", saved.c_str(), 1);
    else
        unsetenv("GOMOKU_DATA_DIR");
    Application::SetPersistentDataPath(dataDir);
}

TEST_F(Services, ResourcesReadTheAssetFolderOnly) {
    std::string root = dataDir + "/assets";
    std::filesystem::create_directories(root + "/lang");
    std::ofstream(root + "/lang/en.json") << R"({"data":{}})";
    // This file really exists one level above the root, so the empty result for it below is not
    // due to a missing file.
    std::ofstream(dataDir + "/secret.txt") << "no";
    Resources::SetAssetRoot(root);
    EXPECT_EQ(Resources::LoadText("lang/en"), R"({"data":{}})");
    EXPECT_EQ(Resources::LoadText("lang/xx"), std::nullopt);
    EXPECT_EQ(Resources::LoadText("../secret"), std::nullopt);
    EXPECT_EQ(Resources::LoadText("/etc/hostname"), std::nullopt);
    EXPECT_EQ(Resources::AssetPath("lang/en.json"), root + "/lang/en.json");
    EXPECT_EQ(Resources::AssetPath("lang/none.json"), "");
    Resources::SetAssetRoot("");
    EXPECT_EQ(Resources::AssetPath(""), "");
}

TEST_F(Services, DeviceIdIsCreatedOnceAndKept) {
    std::string id = SystemInfo::DeviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(SystemInfo::DeviceUniqueIdentifier(), id);
    EXPECT_EQ(ReadWholeFile(dataDir + "/device_id"), id + "\n");
    // Another data folder is another installation.
    Application::SetPersistentDataPath(dataDir + "/other");
    std::string other = SystemInfo::DeviceUniqueIdentifier();
    EXPECT_NE(other, id);
    // A damaged id file gets a fresh id rather than a broken one.
    std::ofstream(dataDir + "/other/device_id") << "short";
    // Leaves the folder and returns before asking again, in case the id is remembered while the
    // folder stays the same.
    Application::SetPersistentDataPath(dataDir);
    Application::SetPersistentDataPath(dataDir + "/other");
    EXPECT_EQ(SystemInfo::DeviceUniqueIdentifier().size(), 32u);
    EXPECT_FALSE(SystemInfo::DeviceName().empty());
}

TEST_F(Services, LinksAreRecordedHeadlessAndOnlyWebOrMailSchemesPass) {
    CaptureLog();
    Application::OpenURL("https://example.org/gomoku");
    EXPECT_EQ(Application::LastOpenedURL(), "https://example.org/gomoku");
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("OpenURL: https://example.org/gomoku"), std::string::npos);
    Application::OpenURL("file:///etc/passwd");
    // A refused link still writes one line, so the log grows from one to two.
    ASSERT_EQ(logLines.size(), 2u);
    EXPECT_NE(logLines[1].find("refused"), std::string::npos);
}

TEST_F(Services, SeededRandomRepeatsAndStaysInRange) {
    Random::InitState(42);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) first.push_back(Random::Range(0, 6));
    Random::InitState(42);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::Range(0, 6), first[i]);
    // The upper bound is exclusive for whole numbers, so Range(0, 6) gives 0 to 5. Equal bounds
    // give that bound, and the float form may reach its upper end.
    for (int v : first) EXPECT_TRUE(v >= 0 && v < 6);
    EXPECT_EQ(Random::Range(5, 5), 5);
    float f = Random::Range(0.5f, 1.5f);
    EXPECT_TRUE(f >= 0.5f && f <= 1.5f);
}

TEST_F(Services, ScreenSizeComesFromTheBackend) {
    // The fixture has already started the runtime, so it is shut down before starting with another
    // size.
    Runtime::Shutdown();
    AppOptions options;
    options.width = 1080;
    options.height = 1920;
    Runtime::InitializeHeadless(options);
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 1920);
}

}  // namespace
