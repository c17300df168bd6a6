// Runtime::Main: the whole app from the command line to the exit status.
#include <csignal>
#include <cstdio>
#include <exception>

#include "platform/app/Runtime.h"
#include "platform/app/ScriptDriver.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/services/Settings.h"

namespace platform {
namespace {

constexpr int EXIT_USAGE = 2;

// Headless runs stop cleanly on SIGINT/SIGTERM (the window backend's SDL does this itself).
volatile std::sig_atomic_t stopRequested = 0;
void OnStopSignal(int) {
    stopRequested = 1;
}

int RunLoop(const AppOptions& options, const std::string& firstScene, ScriptDriver* script) {
    if (!SceneManager::LoadSceneNow(firstScene)) {
        std::fprintf(stderr, "gomoku: no scene named '%s'\n", firstScene.c_str());
        return 1;
    }
    Runtime::AttachScript(script);
    for (long long frame = 0; !Application::IsQuitting() && !stopRequested; ++frame) {
        if (options.frames >= 0 && frame >= options.frames) break;
        Runtime::RunFrame();
        if (script && Runtime::ScriptFinished()) break;
    }
    Runtime::AttachScript(nullptr);
    if (!options.screenshot.empty()) {
        std::string error;
        if (!Runtime::GetBackend()->SaveScreenshot(options.screenshot, error)) {
            std::fprintf(stderr, "gomoku: screenshot failed: %s\n", error.c_str());
            return 1;
        }
    }
    if (script && script->Failed()) {
        std::fprintf(stderr, "gomoku: script %s: %s\n", options.script.c_str(),
                     script->FailureMessage().c_str());
        return 1;
    }
    return Application::ExitCode();
}

}  // namespace

int Runtime::Main(int argc, char** argv, const std::string& defaultScene) {
    AppOptions options = AppOptions::Parse(argc, argv);
    if (options.help) {
        std::fputs(AppOptions::Usage().c_str(), stdout);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "gomoku: %s\n%s", options.error.c_str(), AppOptions::Usage().c_str());
        return EXIT_USAGE;
    }
    if (!options.dataDir.empty()) Application::SetPersistentDataPath(options.dataDir);

    ScriptDriver script;
    if (!options.script.empty()) {
        std::string error;
        if (!script.Load(options.script, error)) {
            std::fprintf(stderr, "gomoku: %s\n", error.c_str());
            return EXIT_USAGE;
        }
    }
    auto backend = options.headless ? CreateHeadlessBackend() : CreateSdlBackend();
    std::string error;
    if (!backend->Open(options, error)) {
        std::fprintf(stderr, "gomoku: %s%s\n", error.c_str(), options.headless ? "" : " (try --headless)");
        return 1;
    }
    if (options.headless) {
        std::signal(SIGINT, OnStopSignal);
        std::signal(SIGTERM, OnStopSignal);
    }
    Start(std::move(backend), options);
    Settings::Reload();

    std::string firstScene = !options.firstScene.empty() ? options.firstScene
                             : options.gallery           ? std::string("gallery")
                                                         : defaultScene;
    int status = 1;
    try {
        status = RunLoop(options, firstScene, options.script.empty() ? nullptr : &script);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("fatal: ") + e.what());
    }
    Shutdown();
    return status;
}

}  // namespace platform
