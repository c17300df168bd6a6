// Prints: connect plus guest sign-in round trip against a local gomoku-server (the real
// executable beside this one, on a free loopback port), and the client's resident memory at
// the menu before and after the connection is open.
//   connection_bench [--rounds N]
// Frames run back to back (no pacing), so the figures are the network and the endpoint's
// one-item-per-frame hand-over, not a display's frame rate.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/common/Measure.h"
#include "data/AppConfig.h"
#include "net/endpoint/AbstractHandler.h"
#include "net/endpoint/Websocket.h"
#include "online/GomokuOnline.h"
#include "online/messages/Messages.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "shell/SceneNames.h"

namespace {

using Clock = std::chrono::steady_clock;

// gomoku-server as a child process; its port is read from its "listening" log line.
struct ServerProcess {
    pid_t pid = -1;
    int port = 0;

    bool Start(const std::string& folder, const std::string& dataDir, const std::string& key,
               int wantedPort) {
        int out[2];
        if (pipe(out) != 0) return false;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], STDERR_FILENO);
            close(out[0]);
            std::string exe = folder + "/gomoku-server";
            execl(exe.c_str(), exe.c_str(), "--bind", "127.0.0.1", "--port",
                  std::to_string(wantedPort).c_str(), "--data-dir", dataDir.c_str(), "--key", key.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string seen;
        char buffer[512];
        auto until = Clock::now() + std::chrono::seconds(10);
        while (port == 0 && Clock::now() < until) {
            ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            seen.append(buffer, static_cast<size_t>(n));
            auto at = seen.find("\"event\":\"listening\"");
            auto p = at == std::string::npos ? at : seen.find("\"port\":\"", at);
            if (p != std::string::npos) port = std::atoi(seen.c_str() + p + 8);
        }
        close(out[0]);  // later log lines go nowhere
        return port > 0;
    }
    ~ServerProcess() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

// A loopback port nothing listens on yet (the server takes it later).
int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

class SignInWatcher : public Pexa::AbstractHandler {
public:
    void OnHandleMessage(Pexa::BaseMessage& message) override {
        if (message.As<Pexa::SignInResponse>()) ++answers;
    }
    int answers = 0;
};

bool RunUntil(const std::function<bool()>& done, double seconds = 5) {
    auto until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!done()) {
        if (Clock::now() > until) return false;
        platform::Runtime::RunFrame();
    }
    return true;
}

Pexa::SignInRequest GuestSignIn(int version) {
    Pexa::SignInRequest request;
    request.RequestCode = Pexa::SignInRequest::SIGN_TYPE_GUEST;
    request.Version = version;
    request.OS = 1;
    request.DeviceId = platform::SystemInfo::DeviceUniqueIdentifier();
    request.DeviceName = "connection-bench";
    request.Name = "Guest1";
    request.CountryCode = "VN";
    return request;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 50;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));

    std::string work =
        std::filesystem::temp_directory_path() / ("connection-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    platform::AppOptions options;
    options.dataDir = work + "/client";
    platform::Runtime::InitializeHeadless(options);

    AppConfig config = AppConfig::Get();
    config.adsEnabled = false;
    if (config.payloadKey.empty()) config.payloadKey = "Bench-Key-16-ch!";
    int port = FreePort();
    config.isDebug = true;
    config.debugServer = "ws://127.0.0.1:" + std::to_string(port) + "/gomoku";
    config.webServiceHost = "http://127.0.0.1:" + std::to_string(port);
    AppConfig::Override(&config);
    // The endpoint logs every connect and close; the figures are what this prints.
    platform::Debug::SetSink([](std::string_view, std::string_view) {});

    // The menu as the player first sees it while the server is down (connecting refused),
    // then the same menu once the server is up and the connection open.
    platform::SceneManager::LoadScene(FIRST_SCENE);
    for (int i = 0; i < 300; ++i) platform::Runtime::RunFrame();
    long offlineKb = bench::StatusKiB();

    ServerProcess server;
    if (!server.Start(platform::Application::ExecutableFolder(), work + "/server", config.payloadKey, port)) {
        std::fprintf(stderr, "connection_bench: gomoku-server did not start\n");
        return 1;
    }
    GomokuOnline* online = GomokuOnline::instance();
    auto* watcher = platform::GameObject::Create("Watcher")->AddComponent<SignInWatcher>();
    platform::GameObject::DontDestroyOnLoad(watcher->GetGameObject());
    std::vector<double> roundTrips;
    for (int r = 0; r < rounds; ++r) {
        if (online->IsConnected()) {
            online->Disconnect();
            if (!RunUntil([&] { return !online->IsConnected(); })) break;
        }
        int before = watcher->answers;
        auto start = Clock::now();
        online->ReConnect();
        if (!RunUntil([&] { return online->IsConnected(); })) break;
        online->SendData(GuestSignIn(online->Version()));
        if (!RunUntil([&] { return watcher->answers > before; })) break;
        roundTrips.push_back(bench::Ms(Clock::now() - start));
    }
    for (int i = 0; i < 300; ++i) platform::Runtime::RunFrame();
    long connectedKb = bench::StatusKiB();

    if (roundTrips.empty()) {
        std::fprintf(stderr, "connection_bench: no sign-in answered\n");
        return 1;
    }
    std::sort(roundTrips.begin(), roundTrips.end());
    auto at = [&](double q) {
        return roundTrips[std::min(roundTrips.size() - 1, size_t(q * roundTrips.size()))];
    };
    std::printf(
        "connect + sign-in round trip over %zu rounds: p50 %.2f ms, p90 %.2f ms, max %.2f ms (target < 20 "
        "ms)\n",
        roundTrips.size(), at(0.5), at(0.9), roundTrips.back());
    std::printf(
        "resident memory at the menu: offline %.1f MB, connected and signed in %.1f MB, +%.1f MB (target <= "
        "10 MB)\n",
        offlineKb / 1024.0, connectedKb / 1024.0, (connectedKb - offlineKb) / 1024.0);

    platform::Runtime::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    return 0;
}
