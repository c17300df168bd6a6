#pragma once
// The endpoint on a headless runtime, with one handler that records what reaches it and on
// which frame. Items can be put straight into the hand-over slots (as the network thread
// would) or come from a scripted peer on a loopback port.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "data/AppConfig.h"
#include "net/endpoint/AbstractHandler.h"
#include "net/endpoint/Websocket.h"
#include "online/messages/Messages.h"
#include "platform/core/Clock.h"
#include "platform/core/Time.h"
#include "tests/platform/HeadlessFixture.h"
#include "tests/support/FramePump.h"

namespace endpoint_test {

using namespace std::chrono_literals;

inline constexpr const char* KEY = "Endpoint-Key-16!";

// TurnResponse (key 767): ResponseCode 1, TurnX x, TurnY y, UserId user.
inline std::vector<std::uint8_t> TurnFrame(std::uint8_t x, std::uint8_t y, const std::string& user = "abc") {
    std::vector<std::uint8_t> frame{3, 2, 0, 0, 0, 0, 0, 1, x, y, static_cast<std::uint8_t>(user.size())};
    frame.insert(frame.end(), user.begin(), user.end());
    return frame;
}

class RecordingHandler : public Pexa::AbstractHandler {
public:
    struct Event {
        std::int64_t frame;
        std::string what;
    };
    void OnOpen() override { Record("open"); }
    void OnClose(const std::string& reason) override { Record("close:" + reason); }
    void OnHandleMessage(Pexa::BaseMessage& message) override {
        if (auto* turn = message.As<Pexa::TurnResponse>())
            Record("turn:" + std::to_string(turn->TurnX) + "," + std::to_string(turn->TurnY) + "," +
                   turn->UserId);
        else
            Record("msg:" + std::string(message.Descriptor().name));
        if (onMessage) onMessage(message);
    }
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const Event& e : events) n += e.what.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<std::string> Whats() const {
        std::vector<std::string> out;
        for (const Event& e : events) out.push_back(e.what);
        return out;
    }

    std::vector<Event> events;
    std::function<void(Pexa::BaseMessage&)> onMessage;

private:
    void Record(std::string what) { events.push_back({platform::Time::frameCount, std::move(what)}); }
};

// A text request's callback calls, in order.
struct Replies {
    std::vector<std::pair<std::string, std::string>> got;
    Pexa::EndPoint::RestCallback Callback() {
        return [this](const std::string& request, const std::string& reply) {
            got.emplace_back(request, reply);
        };
    }
};

class EndpointTest : public HeadlessTest {
protected:
    void TearDown() override {
        platform::Clock::SetShiftForTests(0);
        platform::Time::timeScale = 1;
        HeadlessTest::TearDown();
        AppConfig::Override(nullptr);
    }

    static AppConfig Config(const std::string& address = "ws://127.0.0.1:9/gomoku") {
        AppConfig config;
        config.isDebug = true;
        config.debugServer = address;
        config.liveServer = address;
        config.payloadKey = KEY;
        return config;
    }

    // The endpoint as the loader builds it, then a handler in a scene of its own.
    void Create(const AppConfig& config = Config()) {
        AppConfig::Override(&config);
        endpoint = platform::GameObject::Create("Online")->AddComponent<Pexa::Websocket>();
        handler = platform::GameObject::Create("Receiver")->AddComponent<RecordingHandler>();
    }

    template <class Fill>
    static void Put(Fill fill) {
        Pexa::EndPoint::Inbox& slots = Pexa::EndPoint::Slots();
        std::lock_guard lock(slots.lock);
        fill(slots);
    }

    // Network events come in wall time while headless frames race: run frames until the
    // condition holds or the wall-clock limit passes.
    static bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
        return test_support::RunFramesUntil(done, limit);
    }
    // Frames for a while, for checks that something does not happen.
    static void RunFor(std::chrono::milliseconds span) { test_support::RunFramesFor(span); }

    int LogCount(const std::string& part) const {
        int n = 0;
        for (const std::string& line : logLines) n += line.find(part) != std::string::npos;
        return n;
    }

    Pexa::Websocket* endpoint = nullptr;
    RecordingHandler* handler = nullptr;
};

}  // namespace endpoint_test
