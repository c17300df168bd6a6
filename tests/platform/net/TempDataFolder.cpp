// These tests run no app, yet the clients log: the log goes to a data folder of this run,
// never to the player's own. One folder for the whole run, as the clients' threads may
// still log between tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/services/Application.h"

namespace {

class TempDataFolder : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "platform-net-test-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        platform::Application::SetPersistentDataPath(folder);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

private:
    std::string folder;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new TempDataFolder);

}  // namespace
