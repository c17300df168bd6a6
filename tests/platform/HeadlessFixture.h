#pragma once
// Each test gets a fresh headless runtime and an empty data folder of its own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/services/Application.h"

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "platform-test-XXXXXX").string();
        dataDir = mkdtemp(pattern.data());
        platform::AppOptions options;
        options.dataDir = dataDir;
        platform::Runtime::InitializeHeadless(options);
    }
    void TearDown() override {
        platform::Runtime::Shutdown();
        platform::Debug::SetSink(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    // Collects log lines instead of printing them.
    void CaptureLog() {
        platform::Debug::SetSink([this](std::string_view level, std::string_view line) {
            logLines.push_back(std::string(level) + ": " + std::string(line));
        });
    }
    std::string dataDir;
    std::vector<std::string> logLines;
};
