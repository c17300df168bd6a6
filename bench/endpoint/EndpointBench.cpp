// The endpoint's per-frame step on the main thread: with nothing pending, and while a burst
// of 10,000 received items drains one per frame (binary frames, then the same frames as
// Base64 text). The slots are filled directly, as the network thread would; no network.
// Prints the median, the slowest 1 % and the slowest step of each.
//
//   build/release/bin/endpoint_bench [burst]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/Base64.h"
#include "net/endpoint/EndPoint.h"
#include "online/messages/Catalogue.h"
#include "platform/app/Runtime.h"
#include "platform/scene/GameObject.h"

namespace {

using Clock = std::chrono::steady_clock;

// The frame loop's call, without the rest of the frame around it.
class SteppedEndPoint : public Pexa::EndPoint {
public:
    using EndPoint::Update;
};

struct CountingHandler : Pexa::IMessageHandler {
    void OnOpen() override {}
    void OnClose(const std::string&) override {}
    void OnHandleMessage(Pexa::BaseMessage&) override { ++messages; }
    long messages = 0;
};

// A TurnResponse as the server relays it: code, x, y and a 24-character user id.
std::vector<std::uint8_t> TurnFrame(int i) {
    std::vector<std::uint8_t> frame{
        3, 2, 0, 0, 0, 0, 0, 1, static_cast<std::uint8_t>(i % 15), static_cast<std::uint8_t>(i / 15 % 15),
        24};
    for (int c = 0; c < 24; ++c) frame.push_back(static_cast<std::uint8_t>('a' + (i + c) % 26));
    return frame;
}

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void Print(const char* name, std::vector<double> micros, const char* what = "steps") {
    std::sort(micros.begin(), micros.end());
    double sum = 0;
    for (double m : micros) sum += m;
    std::printf("%-46s mean %7.3f   median %7.3f   p99 %7.3f   max %7.3f us   (%zu %s)\n", name,
                sum / micros.size(), micros[micros.size() / 2], micros[micros.size() * 99 / 100],
                micros.back(), micros.size(), what);
}

// Times every step until the slots are empty; checks that each handled exactly one item.
template <class Fill>
void Burst(const char* name, SteppedEndPoint& endpoint, CountingHandler& handler, int burst, Fill fill) {
    {
        Pexa::EndPoint::Inbox& slots = Pexa::EndPoint::Slots();
        std::lock_guard lock(slots.lock);
        for (int i = 0; i < burst; ++i) fill(slots, i);
    }
    std::vector<double> micros;
    micros.reserve(burst);
    long before = handler.messages;
    for (int i = 0; i < burst; ++i) {
        auto start = Clock::now();
        endpoint.Update();
        micros.push_back(Micros(Clock::now() - start));
        if (handler.messages != before + i + 1) {
            std::printf("%s: step %d handled %ld items, not one\n", name, i, handler.messages - before - i);
            std::exit(1);
        }
    }
    Print(name, std::move(micros));
}

}  // namespace

int main(int argc, char** argv) {
    int burst = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10'000;
    platform::Runtime::InitializeHeadless();
    Pexa::RegisterIncomingMessages();
    auto* endpoint = platform::GameObject::Create("Online")->AddComponent<SteppedEndPoint>();
    endpoint->IsDebug = false;
    CountingHandler handler;
    endpoint->AddMessageHandler(&handler);

    // Nothing pending: the cost every frame pays. Timed in batches, since one step is far
    // below the clock's resolution.
    const int batches = 2000, perBatch = 500;
    std::vector<double> idle;
    idle.reserve(batches);
    for (int b = 0; b < batches; ++b) {
        auto start = Clock::now();
        for (int i = 0; i < perBatch; ++i) endpoint->Update();
        idle.push_back(Micros(Clock::now() - start) / perBatch);
    }
    Print("idle step (mean of each batch of 500 steps)", std::move(idle), "batches");

    Burst("burst of binary frames", *endpoint, handler, burst,
          [](Pexa::EndPoint::Inbox& s, int i) { s.staticMessages.push_back(TurnFrame(i)); });
    Burst("burst of Base64 text frames", *endpoint, handler, burst, [](Pexa::EndPoint::Inbox& s, int i) {
        s.staticRestMessages.push_back(Pexa::Base64::Encode(TurnFrame(i)));
    });

    // The same drain while the network thread keeps adding under the same lock.
    {
        std::atomic<bool> go{false};
        std::thread producer([&] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < burst; ++i) {
                std::vector<std::uint8_t> frame = TurnFrame(i);
                Pexa::EndPoint::Inbox& slots = Pexa::EndPoint::Slots();
                std::lock_guard lock(slots.lock);
                slots.staticMessages.push_back(std::move(frame));
            }
        });
        std::vector<double> micros;
        micros.reserve(burst);
        long target = handler.messages + burst;
        go = true;
        while (handler.messages < target) {
            long before = handler.messages;
            auto start = Clock::now();
            endpoint->Update();
            if (handler.messages != before) micros.push_back(Micros(Clock::now() - start));
        }
        producer.join();
        Print("burst of binary frames, network thread adding", std::move(micros));
    }

    endpoint->RemoveMessageHandler(&handler);
    platform::Runtime::Shutdown();
    return 0;
}
